/*
 * Stores raw pointers in a vector with bounds-checked access. A bad index raises EListError
 * through RaiseListIndexError, which TComponent and TStringList also call for the same message.
 */
#include "vcl/rtl/TList.h"

#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

void RaiseListIndexError(int prmIndex)
{
    throw EListError(L"List index out of bounds (" + std::to_wstring(prmIndex) + L")");
}

void TList::Check(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
}

void* TList::Get(int prmIndex) const
{
    Check(prmIndex);
    return items_[static_cast<std::size_t>(prmIndex)];
}

void TList::Put(int prmIndex, void* prmItem)
{
    Check(prmIndex);
    items_[static_cast<std::size_t>(prmIndex)] = prmItem;
}

int TList::Add(void* prmItem)
{
    items_.push_back(prmItem);
    return Count() - 1;
}

void TList::Insert(int prmIndex, void* prmItem)
{
    // Count itself is a valid place, so Insert(Count(), p) appends.
    if (prmIndex < 0 || prmIndex > Count())
    {
        RaiseListIndexError(prmIndex);
    }
    items_.insert(items_.begin() + prmIndex, prmItem);
}

void TList::Delete(int prmIndex)
{
    Check(prmIndex);
    items_.erase(items_.begin() + prmIndex);
}

int TList::Remove(void* prmItem)
{
    // Only the first occurrence is removed.
    const int index = IndexOf(prmItem);
    if (index >= 0)
    {
        Delete(index);
    }
    return index;
}

void* TList::Extract(void* prmItem)
{
    // Returns the item itself when it was in the list, and nullptr otherwise.
    return Remove(prmItem) >= 0 ? prmItem : nullptr;
}

int TList::IndexOf(void* prmItem) const
{
    const auto found = std::find(items_.begin(), items_.end(), prmItem);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TList::Exchange(int prmIndex1, int prmIndex2)
{
    Check(prmIndex1);
    Check(prmIndex2);
    std::swap(items_[static_cast<std::size_t>(prmIndex1)], items_[static_cast<std::size_t>(prmIndex2)]);
}

void TList::Move(int prmCurIndex, int prmNewIndex)
{
    // Both indexes must name existing items; the item is taken out and put back at the new index,
    // so Move(0, 2) on [a, b, c] gives [b, c, a].
    Check(prmCurIndex);
    Check(prmNewIndex);
    void* item = items_[static_cast<std::size_t>(prmCurIndex)];
    items_.erase(items_.begin() + prmCurIndex);
    items_.insert(items_.begin() + prmNewIndex, item);
}

void TList::Sort(const TListSortCompare& prmCompare)
{
    // The three-way compare is turned into the less-than test that std::stable_sort needs.
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return prmCompare(a, b) < 0; });
}
