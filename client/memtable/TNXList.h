#pragma once
// A plain list of record pointers; it owns nothing. Index errors raise EListError.
#include "memtable/NXRAMTypes.h"
#include "vcl/rtl/TObject.h"

#include <vector>

class TNXList : public TObject
{
    VCL_CLASS(TNXList, TObject)

    int Count() const { return static_cast<int>(items_.size()); }
    TNXRecordPtr Items(int prmIndex) const;
    void Put(int prmIndex, TNXRecordPtr prmItem);
    int Add(TNXRecordPtr prmItem);
    void Insert(int prmIndex, TNXRecordPtr prmItem);
    void Delete(int prmIndex);
    // Index of the item removed, or -1.
    int Remove(TNXRecordPtr prmItem);
    int IndexOf(TNXRecordPtr prmItem) const;
    void Exchange(int prmIndex1, int prmIndex2);
    void Clear() { items_.clear(); }
    // Drops nil entries.
    void Pack();

private:
    void Check(int prmIndex) const;

    std::vector<TNXRecordPtr> items_;
};
