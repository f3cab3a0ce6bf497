/*
 * Owns a list of items made by a factory; items join and leave through InsertItem and RemoveItem,
 * each reporting the change through Update. Clear relies on each item's destructor taking it off
 * the list, and every joining item gets the next id.
 */
#include "vcl/rtl/TCollection.h"

#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <algorithm>

TCollection::TCollection(TItemFactory prmItemFactory) : factory_(std::move(prmItemFactory))
{
    // An empty factory would leave Add nothing to call, so construction fails at once.
    if (!factory_)
    {
        throw Exception(L"A collection needs an item class");
    }
}

TCollection::~TCollection()
{
    Clear();
}

TCollectionItem* TCollection::Items(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
    return items_[static_cast<std::size_t>(prmIndex)];
}

TCollectionItem* TCollection::Add()
{
    // The item's constructor joins it to this collection.
    TCollectionItem* item = factory_(this);
    // Joins the item here when its constructor did not.
    if (item->Collection() != this)
    {
        item->SetCollection(this);
    }
    return item;
}

TCollectionItem* TCollection::Insert(int prmIndex)
{
    if (prmIndex < 0 || prmIndex > Count())
    {
        RaiseListIndexError(prmIndex);
    }
    TCollectionItem* item = Add();
    // Add appended the item, so prmIndex equal to the old count is now the valid last position.
    MoveItem(item, prmIndex);
    return item;
}

void TCollection::Delete(int prmIndex)
{
    delete Items(prmIndex);
}

void TCollection::Clear()
{
    while (!items_.empty())
    {
        // Each destructor takes its item out of items_, shortening the list for the next pass.
        delete items_.back();
    }
}

TCollectionItem* TCollection::FindItemID(int prmID) const
{
    for (TCollectionItem* item : items_)
    {
        if (item->id_ == prmID)
        {
            return item;
        }
    }
    return nullptr;
}

void TCollection::InsertItem(TCollectionItem* prmItem)
{
    items_.push_back(prmItem);
    prmItem->collection_ = this;
    // Ids grow by one per join and are not handed out again here.
    prmItem->id_ = nextId_++;
    Update(prmItem);
}

void TCollection::RemoveItem(TCollectionItem* prmItem)
{
    items_.erase(std::remove(items_.begin(), items_.end(), prmItem), items_.end());
    prmItem->collection_ = nullptr;
    Update(prmItem);
}

void TCollection::MoveItem(TCollectionItem* prmItem, int prmIndex)
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
    // Removing first, then inserting at prmIndex, puts the item exactly there whatever its old
    // position.
    items_.erase(std::remove(items_.begin(), items_.end(), prmItem), items_.end());
    items_.insert(items_.begin() + prmIndex, prmItem);
    Update(nullptr);
}
