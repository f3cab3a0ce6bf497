/*
 * Binds an index definition to one field of its table and fills its user index from the table's
 * base index. The user index is made with the definition, and destruction reports the removal to
 * the table. Assign copies only the field, through SetFieldName, so the copy is refilled and
 * sorted too.
 */
#include "memtable/TNXRAMIndexDef.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMTable_CMP.h"
#include "memtable/TNXRAMIndexDefs.h"

TNXRAMIndexDef::TNXRAMIndexDef(TCollection* prmCollection) : TCollectionItem(prmCollection)
{
    // Table() is read during construction, so the user index gets the table of the given
    // collection, or nullptr.
    index_ = std::make_unique<TNXRAMUserIndex>(Table(), this);
}

TNXRAMIndexDef::~TNXRAMIndexDef()
{
    if (TNXRAMTable* table = Table())
    {
        table->IndexDefRemoved(this);
    }
}

TNXRAMTable* TNXRAMIndexDef::Table() const
{
    const auto* defs = dynamic_cast<const TNXRAMIndexDefs*>(Collection());
    return defs == nullptr ? nullptr : defs->Table();
}

String TNXRAMIndexDef::FieldName() const
{
    return fieldDef_ == nullptr ? String() : fieldDef_->Name();
}

void TNXRAMIndexDef::SetFieldName(const String& prmFieldName)
{
    TNXRAMTable* table = Table();
    TNXRAMFieldDef* found = nullptr;
    if (table != nullptr)
    {
        // The first field with an exactly equal name wins. A table without fields, or no table at
        // all, ends in the exception below.
        for (int i = 0; i < table->FieldDefs()->Count() && found == nullptr; ++i)
        {
            if (table->FieldDefs()->Items(i)->Name() == prmFieldName)
            {
                found = table->FieldDefs()->Items(i);
            }
        }
    }
    if (found == nullptr)
    {
        throw ERTEFieldDoesNotExist(ClassName() +
                                    L":\rCannot create an index on this field: field does not exist.");
    }
    // The field is bound only after the lookup succeeds, so a failed lookup keeps the previous
    // field and list.
    fieldDef_ = found;
    // Every record belongs to every user index, also one defined after the records.
    index_->Clear();
    // table cannot be nullptr here, because a match needs a table.
    const TNXRAMBaseIndex& base = table->BaseIndex();
    for (int i = 0; i < base.Count(); ++i)
    {
        index_->Add(base.Items(i));
    }
    index_->Sort();
}

String TNXRAMIndexDef::DisplayName() const
{
    return fieldDef_ == nullptr ? ClassName() : fieldDef_->Name();
}

void TNXRAMIndexDef::Assign(const TPersistent& prmSource)
{
    const auto* source = dynamic_cast<const TNXRAMIndexDef*>(&prmSource);
    if (source == nullptr)
    {
        TCollectionItem::Assign(prmSource);
        return;
    }
    // A source without a field leaves this definition unchanged.
    if (source->fieldDef_ != nullptr)
    {
        SetFieldName(source->FieldName());
    }
}
