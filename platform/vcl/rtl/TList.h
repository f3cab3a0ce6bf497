#pragma once
// A list of untyped pointers that owns nothing. Index errors raise EListError.
#include "vcl/rtl/TObject.h"

#include <functional>
#include <vector>

class TList : public TObject
{
    VCL_CLASS(TList, TObject)

    using TListSortCompare = std::function<int(void*, void*)>;

    int Count() const { return static_cast<int>(items_.size()); }
    void* Get(int prmIndex) const;
    void Put(int prmIndex, void* prmItem);
    void* operator[](int prmIndex) const { return Get(prmIndex); }

    int Add(void* prmItem);
    void Insert(int prmIndex, void* prmItem);
    void Delete(int prmIndex);
    // Index of the item removed, or -1.
    int Remove(void* prmItem);
    void* Extract(void* prmItem);
    int IndexOf(void* prmItem) const;
    void Exchange(int prmIndex1, int prmIndex2);
    void Move(int prmCurIndex, int prmNewIndex);
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    void Clear() { items_.clear(); }
    // A stable sort, so equal items keep their order.
    void Sort(const TListSortCompare& prmCompare);

private:
    void Check(int prmIndex) const;

    std::vector<void*> items_;
};

// The text of the list-index error, shared by the lists of the layer.
[[noreturn]] void RaiseListIndexError(int prmIndex);
