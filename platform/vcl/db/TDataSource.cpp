/*
 * Connects one dataset to the data links that show it. SetDataSet moves this source from one
 * dataset's source list to another's, after refusing a circle. UpdateState keeps state_ equal to
 * the dataset's state, or dsInactive while the source is disabled, has no dataset or the dataset
 * is opening, and tells the links and then OnStateChange. DataEvent passes the dataset's events to
 * the links before the source's own handlers. Link lists are walked over a copy, so a link removed
 * by an earlier link's handler is not called.
 */
#include "vcl/db/TDataSource.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TDataLink.h"
#include "vcl/db/TDataSet.h"
#include "vcl/rtl/TList.h"

#include <algorithm>

TDataSource::TDataSource(TComponent* prmOwner) : TComponent(prmOwner) {}

TDataSource::~TDataSource()
{
    // The loop ends only once each link's SetDataSource(nullptr) has taken it out of links_. The
    // dataset is left afterwards.
    while (!links_.empty())
    {
        links_.back()->SetDataSource(nullptr);
    }
    SetDataSet(nullptr);
}

TDataLink* TDataSource::DataLinks(int prmIndex) const
{
    // A negative index, or one at or past DataLinkCount(), raises the list index error.
    if (prmIndex < 0 || prmIndex >= DataLinkCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return links_[static_cast<std::size_t>(prmIndex)];
}

void TDataSource::SetDataSet(TDataSet* prmDataSet)
{
    if (prmDataSet == dataSet_)
    {
        return;
    }
    // Example: if prmDataSet's GetDataSource() is this source, or is a source whose dataset's
    // GetDataSource() is this source, the link would make a circle and is refused.
    if (IsLinkedTo(prmDataSet))
    {
        DatabaseError(DBText::CircularDataLink, this);
    }
    if (dataSet_ != nullptr)
    {
        // The old dataset's ring is then sized from the links of its remaining sources. With no
        // source left it drops to 1. Any remaining source will do, because UpdateBufferCount walks
        // every source of the dataset.
        auto& sources = dataSet_->dataSources_;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
        // The ring of the old dataset no longer serves these links.
        TDataSet* old = dataSet_;
        dataSet_ = nullptr;
        if (!old->dataSources_.empty())
        {
            old->dataSources_.front()->UpdateBufferCount();
        }
        else
        {
            old->SetBufferCount(1);
        }
    }
    dataSet_ = prmDataSet;
    if (dataSet_ != nullptr)
    {
        dataSet_->dataSources_.push_back(this);
        // The new dataset's ring now grows to fit this source's links if they need more rows.
        UpdateBufferCount();
    }
    // Follows the new dataset's state (or dsInactive without one) and tells the links when it
    // changed.
    UpdateState();
}

bool TDataSource::IsLinkedTo(const TDataSet* prmDataSet) const
{
    // The bound keeps a circle made elsewhere from hanging here.
    const TDataSet* dataSet = prmDataSet;
    // Walks the chain of masters: dataset, its source, that source's dataset, and so on.
    for (int depth = 0; dataSet != nullptr && depth < 1000; ++depth)
    {
        const TDataSource* source = dataSet->GetDataSource();
        if (source == this)
        {
            return true;
        }
        dataSet = source != nullptr ? source->DataSet() : nullptr;
    }
    // A non-null dataset here means the chain ran 1000 steps without ending, and that chain counts
    // as linked.
    return dataSet != nullptr;
}

void TDataSource::SetEnabled(bool prmEnabled)
{
    enabled_ = prmEnabled;
    UpdateState();
}

void TDataSource::UpdateState()
{
    // A dataset that is still opening has no rows to show yet.
    TDataSetState state = enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive;
    // An opening dataset is shown as inactive, so the links hear of it only once it is open.
    if (state == dsOpening)
    {
        state = dsInactive;
    }
    // An unchanged state tells nobody. For example, SetEnabled(true) on an enabled source raises
    // no event.
    if (state == state_)
    {
        return;
    }
    state_ = state;
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
    {
        // Only links still in links_ are told.
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
        {
            link->UpdateState();
        }
    }
    if (OnStateChange)
    {
        OnStateChange(this);
    }
}

void TDataSource::DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo)
{
    // deUpdateState is handled even while inactive, because it is how the source learns the
    // dataset became active.
    if (prmEvent == deUpdateState)
    {
        UpdateState();
        return;
    }
    // An inactive source, whether disabled, without a dataset or with a closed one, passes on no
    // other event.
    if (state_ == dsInactive)
    {
        return;
    }
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
    {
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
        {
            link->DataEvent(prmEvent, prmInfo);
        }
    }
    switch (prmEvent)
    {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
        {
            // Only deFieldChange carries a field, in prmInfo. The other events report nullptr,
            // meaning the whole record or rows changed.
            OnDataChange(this, prmEvent == deFieldChange ? reinterpret_cast<TField*>(prmInfo) : nullptr);
        }
        break;
    case deUpdateRecord:
        if (OnUpdateData)
        {
            OnUpdateData(this);
        }
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* prmLink)
{
    links_.push_back(prmLink);
    // Each new or removed link can change how many rows the dataset must hold.
    UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* prmLink)
{
    links_.erase(std::remove(links_.begin(), links_.end(), prmLink), links_.end());
    UpdateBufferCount();
}

void TDataSource::UpdateBufferCount()
{
    if (dataSet_ == nullptr)
    {
        return;
    }
    // The ring never drops below one buffer, even when no source has a link.
    int count = 1;
    for (const TDataSource* source : dataSet_->dataSources_)
    {
        for (const TDataLink* link : source->links_)
        {
            count = std::max(count, link->BufferCount());
        }
    }
    dataSet_->SetBufferCount(count);
}
