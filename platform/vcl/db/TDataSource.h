#pragma once
// The joint between a dataset and the controls (data links) that show it. It passes the dataset's
// events on to its links while it is enabled, follows the dataset's state, and sizes the dataset's
// buffer ring to the largest need of the links of all its dataset's sources.
#include "vcl/db/DBTypes.h"
#include "vcl/rtl/TComponent.h"

#include <vector>

class TDataLink;

class TDataSource : public TComponent
{
    VCL_CLASS(TDataSource, TComponent)

    explicit TDataSource(TComponent* prmOwner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    // A dataset that reads from this source itself, directly or through its masters, is
    // refused with the circular-link error.
    void SetDataSet(TDataSet* prmDataSet);
    // Whether prmDataSet reads from this source, directly or through a chain of masters.
    bool IsLinkedTo(const TDataSet* prmDataSet) const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool prmEnabled);
    // The dataset's state, dsInactive while disabled or without a dataset.
    TDataSetState State() const { return state_; }
    int DataLinkCount() const { return static_cast<int>(links_.size()); }
    TDataLink* DataLinks(int prmIndex) const;

    // A field's value or the current record changed (nullptr field: the whole record or rows).
    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnStateChange;
    // The controls are asked to write their pending values.
    TDataSourceNotifyEvent OnUpdateData;

private:
    friend class TDataLink;
    friend class TDataSet;

    void DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo);
    void UpdateState();
    void AddDataLink(TDataLink* prmLink);
    void RemoveDataLink(TDataLink* prmLink);
    // The dataset's ring: as many rows as the most demanding link of any of its sources.
    void UpdateBufferCount();

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<TDataLink*> links_;
};
