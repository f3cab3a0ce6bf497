#pragma once
// Every record of a table, sorted ascending on one field once Sort has run. It belongs to its
// index definition.
#include "memtable/TNXRAMIndex.h"

class TNXRAMIndexDef;

class TNXRAMUserIndex : public TNXRAMIndex
{
    VCL_CLASS(TNXRAMUserIndex, TNXRAMIndex)

    TNXRAMUserIndex(TNXRAMTable* prmTable, TNXRAMIndexDef* prmIndexDef);

    TNXRAMIndexDef* IndexDef() const { return indexDef_; }
    int KeySize() const override;
    int KeyOffset() const override;
    int FlagOffset() const override;
    TNXRAMFieldType KeyType() const override;
    // Without a field the list keeps its order. Afterwards the cursors filtering on the field
    // rebuild their lists.
    void Sort() override;

private:
    TNXRAMIndexDef* indexDef_;
};
