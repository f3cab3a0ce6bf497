/*
 * Keeps grid selections as a sorted vector of bookmarks, comparing through the link's dataset only
 * while the link is active. Find's binary search serves both lookups and the insertion point used
 * when a row is selected, so the order always matches CompareBookmarks.
 */
#include "vcl/db/TBookmarkList.h"

#include "vcl/db/TDataLink.h"
#include "vcl/db/TDataSet.h"
#include "vcl/rtl/TList.h"

TDataSet* TBookmarkList::ActiveDataSet() const
{
    return link_.Active() ? link_.DataSet() : nullptr;
}

const TBookmark& TBookmarkList::Items(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
    return list_[static_cast<std::size_t>(prmIndex)];
}

// Example: for the list A, C, E and the target D, the middle C is less, so low becomes 2; then E
// is greater, so high becomes 1; the loop stops and D would go in at 2, before E.
bool TBookmarkList::Find(const TBookmark& prmBookmark, int& prmIndex) const
{
    TDataSet* dataSet = ActiveDataSet();
    int low = 0;
    int high = Count() - 1;
    // Without an active dataset, nothing is compared: Find reports not found with index 0.
    while (dataSet != nullptr && low <= high)
    {
        const int middle = (low + high) / 2;
        const int compare = dataSet->CompareBookmarks(list_[static_cast<std::size_t>(middle)], prmBookmark);
        if (compare == 0)
        {
            prmIndex = middle;
            return true;
        }
        if (compare < 0)
        {
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }
    prmIndex = low;
    return false;
}

int TBookmarkList::IndexOf(const TBookmark& prmBookmark) const
{
    int index = -1;
    return Find(prmBookmark, index) ? index : -1;
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr)
    {
        return false;
    }
    // An empty bookmark means the dataset has no current record, and such a row never counts as
    // selected.
    const TBookmark current = dataSet->GetBookmark();
    return !current.empty() && IndexOf(current) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool prmSelected)
{
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr)
    {
        return;
    }
    const TBookmark current = dataSet->GetBookmark();
    if (current.empty())
    {
        return;
    }
    int index = 0;
    const bool found = Find(current, index);
    // Selecting a row already selected, or unselecting one that is not, leaves the list unchanged.
    if (prmSelected && !found)
    {
        list_.insert(list_.begin() + index, current);
    }
    else if (!prmSelected && found)
    {
        list_.erase(list_.begin() + index);
    }
}

bool TBookmarkList::Refresh()
{
    TDataSet* dataSet = ActiveDataSet();
    const std::size_t before = list_.size();
    std::vector<TBookmark> kept;
    for (const TBookmark& bookmark : list_)
    {
        // Without an active dataset, no bookmark is kept, so Refresh empties the list and reports
        // a change if it held any.
        if (dataSet != nullptr && dataSet->BookmarkValid(bookmark))
        {
            kept.push_back(bookmark);
        }
    }
    list_ = std::move(kept);
    return list_.size() != before;
}
