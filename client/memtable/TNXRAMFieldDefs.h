#pragma once
// The field definitions of an in-memory table. Adding, removing and assigning them runs the
// table's emptiness check first.
#include "memtable/TNXRAMFieldDef.h"
#include "vcl/rtl/TCollection.h"

class TNXRAMFieldDefs : public TCollection
{
    VCL_CLASS(TNXRAMFieldDefs, TCollection)

    // prmTable nullptr gives a collection of its own, without checks (a source for Assign).
    explicit TNXRAMFieldDefs(TNXRAMTable* prmTable);

    TNXRAMTable* Table() const { return table_; }
    TNXRAMFieldDef* Items(int prmIndex) const;
    TNXRAMFieldDef* Add();
    // Adds a field with its type and, for a text field, its size.
    TNXRAMFieldDef* Add(const String& prmName, TNXRAMFieldType prmDataType, int prmByteSize = 0);
    void Delete(int prmIndex);
    void Clear();
    void Assign(const TPersistent& prmSource) override;

    // Raises ERTENoFieldDefChangesAllowed while the table holds records.
    void CheckChangesAllowed() const;

private:
    TNXRAMTable* table_;
};
