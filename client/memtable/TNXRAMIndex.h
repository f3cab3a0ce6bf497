#pragma once
// A list of a table's records with a key to sort them by. The key is described by the virtual
// operations, so the base index (record ids) and the user indexes (one field) share the sort.
#include "memtable/TNXList.h"

class TNXRAMTable;

class TNXRAMIndex : public TObject
{
    VCL_CLASS(TNXRAMIndex, TObject)

    explicit TNXRAMIndex(TNXRAMTable* prmTable) : table_(prmTable) {}

    virtual int KeySize() const = 0;
    virtual int KeyOffset() const = 0;
    // -1 when the key has no has-value byte.
    virtual int FlagOffset() const = 0;
    virtual TNXRAMFieldType KeyType() const = 0;

    TNXRAMTable* Table() const { return table_; }
    TNXList& List() { return list_; }
    const TNXList& List() const { return list_; }
    int Count() const { return list_.Count(); }
    TNXRecordPtr Items(int prmIndex) const { return list_.Items(prmIndex); }

    // Appends; the position of the record in the list.
    int Add(TNXRecordPtr prmRecord) { return list_.Add(prmRecord); }
    void AddAndSort(TNXRecordPtr prmRecord);
    void Remove(TNXRecordPtr prmRecord) { list_.Remove(prmRecord); }
    void Clear() { list_.Clear(); }
    // Sorts the list ascending on the key, nulls last.
    virtual void Sort();

private:
    TNXRAMTable* table_;
    TNXList list_;
};
