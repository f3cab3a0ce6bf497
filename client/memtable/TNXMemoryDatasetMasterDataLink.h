#pragma once
// The link of a memory dataset to its master's data source: it reports a new master record and
// the master's activation, and passes the master's check-browse-mode request on to the detail.
// Nothing is reported while the detail is closed or being destroyed.
#include "vcl/db/TFieldDataLink.h"

#include <functional>

class TNXMemoryDatasetMasterDataLink : public TFieldDataLink
{
    VCL_CLASS(TNXMemoryDatasetMasterDataLink, TFieldDataLink)

    TNXMemoryDatasetMasterDataLink(TDataSet& prmDetail, std::function<void()> prmOnMasterChange,
                                   std::function<void()> prmOnMasterDisable);

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    // The master's fields may be others now: handled as a new activation.
    void LayoutChanged() override { ActiveChanged(); }
    void RecordChanged(TField* prmField) override;

private:
    bool DetailListens() const;

    TDataSet& detail_;
    std::function<void()> onMasterChange_;
    std::function<void()> onMasterDisable_;
};
