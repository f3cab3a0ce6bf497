/*
 * Holds a table's index definitions. Adding one by field name binds it at once and takes it out
 * again when the field is missing, so no unbound definition from that call stays behind. Replacing
 * the whole set needs an empty table.
 */
#include "memtable/TNXRAMIndexDefs.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMTable_CMP.h"

TNXRAMIndexDefs::TNXRAMIndexDefs(TNXRAMTable* prmTable)
    : TCollection([](TCollection* prmCollection) -> TCollectionItem*
                  { return new TNXRAMIndexDef(prmCollection); }),
      table_(prmTable)
{
}

TNXRAMIndexDef* TNXRAMIndexDefs::Items(int prmIndex) const
{
    return static_cast<TNXRAMIndexDef*>(TCollection::Items(prmIndex));
}

TNXRAMIndexDef* TNXRAMIndexDefs::Add()
{
    return static_cast<TNXRAMIndexDef*>(TCollection::Add());
}

TNXRAMIndexDef* TNXRAMIndexDefs::Add(const String& prmFieldName)
{
    TNXRAMIndexDef* def = Add();
    try
    {
        def->SetFieldName(prmFieldName);
    }
    catch (...)
    {
        // Add() has already put the definition in the collection; it is deleted there before the
        // error goes on.
        delete def;
        throw;
    }
    return def;
}

void TNXRAMIndexDefs::Assign(const TPersistent& prmSource)
{
    const auto* source = dynamic_cast<const TNXRAMIndexDefs*>(&prmSource);
    if (source == nullptr)
    {
        TCollection::Assign(prmSource);
        return;
    }
    if (source == this)
    {
        return;
    }
    if (table_ != nullptr && table_->RecordCount() != 0)
    {
        throw ERTENoIndexDefChangesAllowed(table_->ClassName() +
                                           L":\rNo modifications to index definitions " +
                                           L"are allowed:\r '" + table_->Name() + L"' is not empty.");
    }
    // Clearing destroys each definition, and each destructor reports itself to the table.
    Clear();
    for (int i = 0; i < source->Count(); ++i)
    {
        // Each copy is bound again by its field name, looked up in this table's fields.
        Add()->Assign(*source->Items(i));
    }
}
