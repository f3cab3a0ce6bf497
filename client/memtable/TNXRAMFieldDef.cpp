/*
 * Keeps one field definition's name, type and byte size in line with its table. Every change
 * except a rename first asks the owning collection whether the table is still empty, and the table
 * is reached only through that collection. Outside loading, a type change sets the byte size from
 * a fixed size per type; while the table loads, type and size are stored as given. Destruction
 * reports the removal to the table.
 */
#include "memtable/TNXRAMFieldDef.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMTable_CMP.h"
#include "memtable/TNXRAMFieldDefs.h"

namespace
{
// Text gives 0 because its size comes later through SetByteSize. Any type value outside the listed
// cases falls out of the switch and raises ERTEInvalidFieldType.
int SizeOfType(TNXRAMFieldType prmType)
{
    switch (prmType)
    {
    case nxrftBoolean:
        return 1;
    case nxrftCurrency:
    case nxrftDateTime:
    case nxrftFloat:
        return 8;
    case nxrftDuration:
    case nxrftInteger:
        return 4;
    case nxrftSmallint:
    case nxrftWord:
        return 2;
    case nxrftString:
        return 0;
    }
    throw ERTEInvalidFieldType(L"You chose an invalid field type.");
}
} // namespace

TNXRAMFieldDef::TNXRAMFieldDef(TCollection* prmCollection) : TCollectionItem(prmCollection) {}

TNXRAMFieldDef::~TNXRAMFieldDef()
{
    // A definition in a collection without a table has nobody to notify.
    if (TNXRAMTable* table = Table())
    {
        table->FieldDefRemoved(this);
    }
}

TNXRAMTable* TNXRAMFieldDef::Table() const
{
    const auto* defs = dynamic_cast<const TNXRAMFieldDefs*>(Collection());
    return defs == nullptr ? nullptr : defs->Table();
}

void TNXRAMFieldDef::CheckChangesAllowed() const
{
    // Without a TNXRAMFieldDefs collection there is no table to check, so the change passes.
    if (const auto* defs = dynamic_cast<const TNXRAMFieldDefs*>(Collection()))
    {
        defs->CheckChangesAllowed();
    }
}

void TNXRAMFieldDef::SetName(const String& prmName)
{
    // A new name leaves the record layout as it is.
    name_ = prmName;
}

void TNXRAMFieldDef::SetDataType(TNXRAMFieldType prmDataType)
{
    if (prmDataType == dataType_)
    {
        return;
    }
    CheckChangesAllowed();
    const TNXRAMTable* table = Table();
    // While loading, the byte size is left alone, and SetByteSize accepts a size for any type
    // then.
    if (table != nullptr && table->IsLoading())
    {
        dataType_ = prmDataType;
        return;
    }
    // Checked before anything is stored, so a refused type leaves the definition as it was.
    const int size = SizeOfType(prmDataType);
    dataType_ = prmDataType;
    byteSize_ = size;
}

void TNXRAMFieldDef::SetByteSize(int prmByteSize)
{
    CheckChangesAllowed();
    const TNXRAMTable* table = Table();
    // A field without a table counts as not loading. For example, an nxrftInteger field raises
    // here even when prmByteSize is 4.
    if (dataType_ != nxrftString && (table == nullptr || !table->IsLoading()))
    {
        throw ERTENoByteSizeChangesAllowed(L"Can't change the ByteSize of fields other than nxrftString.");
    }
    if (prmByteSize < 0)
    {
        throw ERAMTableError(L"A field's ByteSize cannot be negative.");
    }
    byteSize_ = prmByteSize;
}

String TNXRAMFieldDef::DisplayName() const
{
    return name_.empty() ? ClassName() : name_;
}

void TNXRAMFieldDef::Assign(const TPersistent& prmSource)
{
    const auto* source = dynamic_cast<const TNXRAMFieldDef*>(&prmSource);
    // Any other source goes to the base class.
    if (source == nullptr)
    {
        TCollectionItem::Assign(prmSource);
        return;
    }
    CheckChangesAllowed();
    // A copy takes the values as they are: the size does not follow the type here.
    name_ = source->name_;
    dataType_ = source->dataType_;
    byteSize_ = source->byteSize_;
    SortDescending = source->SortDescending;
}
