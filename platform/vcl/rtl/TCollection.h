#pragma once
// An owning list of items of one class. The items are made by the factory given at construction,
// the platform's "item class".
#include "vcl/rtl/TCollectionItem.h"

#include <functional>
#include <vector>

class TCollection : public TPersistent
{
    VCL_CLASS(TCollection, TPersistent)

    using TItemFactory = std::function<TCollectionItem*(TCollection* prmCollection)>;

    explicit TCollection(TItemFactory prmItemFactory);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int prmIndex) const;
    TCollectionItem* Add();
    TCollectionItem* Insert(int prmIndex);
    void Delete(int prmIndex);
    void Clear();
    TCollectionItem* FindItemID(int prmID) const;

protected:
    // Told when an item joins or leaves, or the list changes.
    virtual void Update(TCollectionItem* /*prmItem*/) {}

private:
    friend class TCollectionItem;

    void InsertItem(TCollectionItem* prmItem);
    void RemoveItem(TCollectionItem* prmItem);
    void MoveItem(TCollectionItem* prmItem, int prmIndex);

    TItemFactory factory_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
};
