/*
 * Connects a link to a data source and mirrors that source's dataset. SetDataSource moves the link
 * from the old source's list to the new one, then resyncs the cached active and editing flags
 * through UpdateState. The source hands the dataset's events to DataEvent, which unpacks the
 * integer payload and calls the matching protected virtual. The row accessors read the dataset's
 * ring counters directly; while the link is inactive they answer 0 or do nothing.
 */
#include "vcl/db/TDataLink.h"

#include "vcl/db/TDataSet.h"
#include "vcl/db/TDataSource.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    if (dataSource_ != nullptr)
    {
        dataSource_->RemoveDataLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* prmDataSource)
{
    if (prmDataSource == dataSource_)
    {
        return;
    }
    if (dataSource_ != nullptr)
    {
        dataSource_->RemoveDataLink(this);
    }
    dataSource_ = prmDataSource;
    if (dataSource_ != nullptr)
    {
        dataSource_->AddDataLink(this);
    }
    // Runs even when the new source is nullptr, so detaching reports the link as inactive and not
    // editing.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const
{
    return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetBufferCount(int prmBufferCount)
{
    // Values below 1 become 1. The source is then told, so it can rework the dataset's own buffer
    // count from its links.
    bufferCount_ = std::max(1, prmBufferCount);
    if (dataSource_ != nullptr)
    {
        dataSource_->UpdateBufferCount();
    }
}

int TDataLink::ActiveRecord() const
{
    const TDataSet* dataSet = DataSet();
    // While inactive this answers 0 instead of touching the dataset's ring.
    return active_ && dataSet != nullptr ? dataSet->activeRecord_ : 0;
}

void TDataLink::SetActiveRecord(int prmIndex)
{
    TDataSet* dataSet = DataSet();
    // Out-of-range indices are ignored, so only rows already in the ring can become current.
    if (active_ && dataSet != nullptr && prmIndex >= 0 && prmIndex < dataSet->recordCount_)
    {
        dataSet->activeRecord_ = prmIndex;
    }
}

int TDataLink::MoveBy(int prmDistance)
{
    return active_ ? DataSet()->MoveBy(prmDistance) : 0;
}

int TDataLink::RecordCount() const
{
    const TDataSet* dataSet = DataSet();
    // Capped by this link's buffer count, so a link showing 3 rows of a 10-row ring reports 3.
    return active_ && dataSet != nullptr ? std::min(dataSet->recordCount_, bufferCount_) : 0;
}

bool TDataLink::Edit()
{
    if (!ReadOnly && active_ && !editing_)
    {
        DataSet()->Edit();
    }
    // Returns editing_ as it stands after the call; in the code shown, that flag changes only in
    // UpdateState.
    return editing_;
}

void TDataLink::UpdateState()
{
    const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    const bool active = state != dsInactive;
    // Callbacks fire only on a real change. On a switch from dsEdit to dsInactive, ActiveChanged
    // runs before EditingChanged.
    if (active != active_)
    {
        active_ = active;
        ActiveChanged();
    }
    // Unlike the dataset's own edit check, dsSetKey also counts as editing here.
    const bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
    if (editing != editing_)
    {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo)
{
    switch (prmEvent)
    {
    case deFieldChange:
        // prmInfo carries a field pointer for field changes and focus requests, and a signed row
        // distance for scrolls; other events ignore it.
        RecordChanged(reinterpret_cast<TField*>(prmInfo));
        break;
    case deRecordChange:
        RecordChanged(nullptr);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(static_cast<int>(prmInfo));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateData();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField*>(prmInfo));
        break;
    // deUpdateState and any other event have no virtual here; they fall through unhandled.
    default:
        break;
    }
}
