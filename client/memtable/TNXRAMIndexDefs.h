#pragma once
// The index definitions of an in-memory table. Assigning the whole collection requires an empty
// table; single definitions can be added at any time.
#include "memtable/TNXRAMIndexDef.h"
#include "vcl/rtl/TCollection.h"

class TNXRAMIndexDefs : public TCollection
{
    VCL_CLASS(TNXRAMIndexDefs, TCollection)

    explicit TNXRAMIndexDefs(TNXRAMTable* prmTable);

    TNXRAMTable* Table() const { return table_; }
    TNXRAMIndexDef* Items(int prmIndex) const;
    TNXRAMIndexDef* Add();
    TNXRAMIndexDef* Add(const String& prmFieldName);
    void Assign(const TPersistent& prmSource) override;

private:
    TNXRAMTable* table_;
};
