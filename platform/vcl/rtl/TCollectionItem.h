#pragma once
// One item of a TCollection. It knows its collection and its place in it.
#include "vcl/rtl/TPersistent.h"

class TCollection;

class TCollectionItem : public TPersistent
{
    VCL_CLASS(TCollectionItem, TPersistent)

    explicit TCollectionItem(TCollection* prmCollection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return collection_; }
    // Moves the item to another collection, or out of any with nullptr.
    void SetCollection(TCollection* prmCollection);
    int Index() const;
    void SetIndex(int prmIndex);
    // Unique in its collection, given in order of creation.
    int ID() const { return id_; }

private:
    friend class TCollection;

    TCollection* collection_ = nullptr;
    int id_ = 0;
};
