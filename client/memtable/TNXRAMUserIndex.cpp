/*
 * Describes a user index's key by the field of its definition: size and type from the field,
 * offsets from the table's record layout. They are read at each sort, so they follow the field's
 * current definition.
 */
#include "memtable/TNXRAMUserIndex.h"

#include "memtable/NXRAMTable_CMP.h"
#include "memtable/TNXRAMIndexDef.h"

TNXRAMUserIndex::TNXRAMUserIndex(TNXRAMTable* prmTable, TNXRAMIndexDef* prmIndexDef)
    : TNXRAMIndex(prmTable), indexDef_(prmIndexDef)
{
}

int TNXRAMUserIndex::KeySize() const
{
    return indexDef_->FieldDef()->ByteSize();
}

int TNXRAMUserIndex::KeyOffset() const
{
    return Table()->DataOffset(*indexDef_->FieldDef());
}

int TNXRAMUserIndex::FlagOffset() const
{
    return Table()->FlagOffset(*indexDef_->FieldDef());
}

TNXRAMFieldType TNXRAMUserIndex::KeyType() const
{
    return indexDef_->FieldDef()->DataType();
}

void TNXRAMUserIndex::Sort()
{
    // Without a field there is no key to describe, so the index neither sorts nor tells the table.
    if (indexDef_->FieldDef() == nullptr)
    {
        return;
    }
    TNXRAMIndex::Sort();
    Table()->IndexSorted(*this);
}
