/*
 * Holds one table's field definitions and refuses structural changes once the table has records.
 * The item factory, Delete, Clear and Assign each run CheckChangesAllowed before the collection is
 * touched. A collection built without a table skips the check.
 */
#include "memtable/TNXRAMFieldDefs.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMTable_CMP.h"

TNXRAMFieldDefs::TNXRAMFieldDefs(TNXRAMTable* prmTable)
    : TCollection(
          [this](TCollection* prmCollection) -> TCollectionItem*
          {
              // Every way of adding a definition goes through here, so the check runs before it exists.
              CheckChangesAllowed();
              return new TNXRAMFieldDef(prmCollection);
          }),
      table_(prmTable)
{
}

void TNXRAMFieldDefs::CheckChangesAllowed() const
{
    // With no table, or an empty one, every change passes; a single record is enough to refuse.
    if (table_ != nullptr && table_->RecordCount() != 0)
    {
        throw ERTENoFieldDefChangesAllowed(table_->ClassName() +
                                           L":\rNo modifications to field definitions " +
                                           L"are allowed:\r '" + table_->Name() + L"' is not empty.");
    }
}

TNXRAMFieldDef* TNXRAMFieldDefs::Items(int prmIndex) const
{
    return static_cast<TNXRAMFieldDef*>(TCollection::Items(prmIndex));
}

TNXRAMFieldDef* TNXRAMFieldDefs::Add()
{
    return static_cast<TNXRAMFieldDef*>(TCollection::Add());
}

TNXRAMFieldDef* TNXRAMFieldDefs::Add(const String& prmName, TNXRAMFieldType prmDataType, int prmByteSize)
{
    TNXRAMFieldDef* def = Add();
    def->SetName(prmName);
    def->SetDataType(prmDataType);
    // Other types already got their size from SetDataType, and outside loading SetByteSize would
    // raise for them.
    if (prmDataType == nxrftString)
    {
        def->SetByteSize(prmByteSize);
    }
    return def;
}

void TNXRAMFieldDefs::Delete(int prmIndex)
{
    CheckChangesAllowed();
    TCollection::Delete(prmIndex);
}

void TNXRAMFieldDefs::Clear()
{
    CheckChangesAllowed();
    TCollection::Clear();
}

void TNXRAMFieldDefs::Assign(const TPersistent& prmSource)
{
    const auto* source = dynamic_cast<const TNXRAMFieldDefs*>(&prmSource);
    if (source == nullptr)
    {
        TCollection::Assign(prmSource);
        return;
    }
    // Assigning to itself would clear the source before copying it, so it does nothing.
    if (source == this)
    {
        return;
    }
    CheckChangesAllowed();
    // The base Clear is used because the check has just run.
    TCollection::Clear();
    for (int i = 0; i < source->Count(); ++i)
    {
        // Each copy is made by the factory and TNXRAMFieldDef::Assign, which takes name, type,
        // size and sort direction as they are.
        Add()->Assign(*source->Items(i));
    }
}
