#pragma once
// The selected rows of a grid: bookmarks of its link's dataset, kept in the dataset's
// CompareBookmarks order so that a row is found by binary search.
#include "vcl/db/DBTypes.h"

#include <vector>

class TDataLink;

class TBookmarkList
{
public:
    explicit TBookmarkList(TDataLink& prmLink) : link_(prmLink) {}

    int Count() const { return static_cast<int>(list_.size()); }
    const TBookmark& Items(int prmIndex) const;
    // Whether the dataset's current row is in the list; false without an active dataset.
    bool CurrentRowSelected() const;
    // Adds or removes the current row.
    void SetCurrentRowSelected(bool prmSelected);
    void Clear() { list_.clear(); }
    // Where prmBookmark is, or where it would go; true when it is there.
    bool Find(const TBookmark& prmBookmark, int& prmIndex) const;
    // -1 when it is not there.
    int IndexOf(const TBookmark& prmBookmark) const;
    // Drops the bookmarks the dataset no longer knows; whether any went.
    bool Refresh();

private:
    TDataSet* ActiveDataSet() const;

    TDataLink& link_;
    std::vector<TBookmark> list_;
};
