/*
 * Implements the record-pointer list over a vector. Items, Put, Delete and Exchange check the
 * index first and raise the list index error when it is out of range. Insert also accepts Count as
 * a position, which appends.
 */
#include "memtable/TNXList.h"

#include "vcl/rtl/TList.h"

#include <algorithm>
#include <utility>

void TNXList::Check(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
}

TNXRecordPtr TNXList::Items(int prmIndex) const
{
    Check(prmIndex);
    return items_[static_cast<std::size_t>(prmIndex)];
}

void TNXList::Put(int prmIndex, TNXRecordPtr prmItem)
{
    Check(prmIndex);
    items_[static_cast<std::size_t>(prmIndex)] = prmItem;
}

int TNXList::Add(TNXRecordPtr prmItem)
{
    items_.push_back(prmItem);
    // The new item's position is the old count, e.g. 2 after adding to a two-item list.
    return Count() - 1;
}

void TNXList::Insert(int prmIndex, TNXRecordPtr prmItem)
{
    if (prmIndex < 0 || prmIndex > Count())
    {
        RaiseListIndexError(prmIndex);
    }
    items_.insert(items_.begin() + prmIndex, prmItem);
}

void TNXList::Delete(int prmIndex)
{
    Check(prmIndex);
    items_.erase(items_.begin() + prmIndex);
}

int TNXList::Remove(TNXRecordPtr prmItem)
{
    // Only the first match is removed; a duplicate pointer later in the list stays.
    const int index = IndexOf(prmItem);
    if (index >= 0)
    {
        Delete(index);
    }
    return index;
}

int TNXList::IndexOf(TNXRecordPtr prmItem) const
{
    const auto found = std::find(items_.begin(), items_.end(), prmItem);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TNXList::Exchange(int prmIndex1, int prmIndex2)
{
    Check(prmIndex1);
    Check(prmIndex2);
    std::swap(items_[static_cast<std::size_t>(prmIndex1)], items_[static_cast<std::size_t>(prmIndex2)]);
}

void TNXList::Pack()
{
    // Removes every null entry and keeps the rest in their order.
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}
