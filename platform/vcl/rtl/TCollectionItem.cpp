/*
 * Keeps an item's membership in step with a collection: construction joins a given collection,
 * destruction leaves it, and SetCollection moves between collections through the collection's
 * private InsertItem and RemoveItem. Index is found by a linear scan, and SetIndex hands
 * reordering to the collection.
 */
#include "vcl/rtl/TCollectionItem.h"

#include "vcl/rtl/TCollection.h"

TCollectionItem::TCollectionItem(TCollection* prmCollection)
{
    SetCollection(prmCollection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* prmCollection)
{
    // Passing the current collection, or nullptr while detached, changes nothing.
    if (prmCollection == collection_)
    {
        return;
    }
    if (collection_ != nullptr)
    {
        collection_->RemoveItem(this);
    }
    if (prmCollection != nullptr)
    {
        prmCollection->InsertItem(this);
    }
}

int TCollectionItem::Index() const
{
    if (collection_ == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < collection_->Count(); ++i)
    {
        if (collection_->Items(i) == this)
        {
            return i;
        }
    }
    return -1;
}

void TCollectionItem::SetIndex(int prmIndex)
{
    if (collection_ != nullptr)
    {
        collection_->MoveItem(this, prmIndex);
    }
}
