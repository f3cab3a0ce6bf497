/*
 * Forwards master data-source events to the detail dataset through the two callbacks given at
 * construction. Reports are made only while DetailListens finds the detail active and not being
 * destroyed.
 */
#include "memtable/TNXMemoryDatasetMasterDataLink.h"

#include "vcl/db/TDataSet.h"
#include "vcl/db/TDataSource.h"

TNXMemoryDatasetMasterDataLink::TNXMemoryDatasetMasterDataLink(TDataSet& prmDetail,
                                                               std::function<void()> prmOnMasterChange,
                                                               std::function<void()> prmOnMasterDisable)
    : detail_(prmDetail), onMasterChange_(std::move(prmOnMasterChange)),
      onMasterDisable_(std::move(prmOnMasterDisable))
{
}

bool TNXMemoryDatasetMasterDataLink::DetailListens() const
{
    return detail_.Active() && !detail_.IsDestroying();
}

void TNXMemoryDatasetMasterDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    // The base class handling runs before the check, so it happens even when the detail does not
    // listen.
    if (!DetailListens())
    {
        return;
    }
    if (Active())
    {
        onMasterChange_();
    }
    else
    {
        onMasterDisable_();
    }
}

void TNXMemoryDatasetMasterDataLink::CheckBrowseMode()
{
    if (DetailListens())
    {
        detail_.CheckBrowseMode();
    }
}

void TNXMemoryDatasetMasterDataLink::RecordChanged(TField* prmField)
{
    // While the master's data source is in set-key state, record changes are not reported.
    if (!DetailListens() || DataSource()->State() == dsSetKey)
    {
        return;
    }
    // A null field stands for a change of the whole record; otherwise only a change of the linked
    // field is reported.
    if (prmField == nullptr || prmField == Field())
    {
        onMasterChange_();
    }
}
