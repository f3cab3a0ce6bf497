/*
 * Holds the field definitions tied to one dataset, which is used in error messages and asked to
 * refresh the definitions. Add refuses a name that is already present.
 */
#include "vcl/db/TFieldDefs.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TDataSet.h"
#include "vcl/rtl/Format.h"

// Without a factory from the dataset, the collection creates plain TFieldDef items.
TFieldDefs::TFieldDefs(TDataSet* prmDataSet, TItemFactory prmItemFactory)
    : TCollection(prmItemFactory ? std::move(prmItemFactory)
                                 : [](TCollection* prmCollection) -> TCollectionItem*
                  { return new TFieldDef(prmCollection); }),
      dataSet_(prmDataSet)
{
}

TFieldDef* TFieldDefs::Items(int prmIndex) const
{
    return static_cast<TFieldDef*>(TCollection::Items(prmIndex));
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    return static_cast<TFieldDef*>(TCollection::Add());
}

TFieldDef* TFieldDefs::Add(const String& prmName, TFieldType prmDataType, int prmSize, bool prmRequired)
{
    // The comparison uses AnsiSameText, so adding "NAME" after "Name" counts as a duplicate.
    if (IndexOf(prmName) >= 0)
    {
        DatabaseError(Format(DBText::DuplicateFieldName, {prmName}), dataSet_);
    }
    TFieldDef* def = AddFieldDef();
    def->Name = prmName;
    def->DataType = prmDataType;
    def->Size = prmSize;
    def->Required = prmRequired;
    return def;
}

int TFieldDefs::IndexOf(const String& prmName) const
{
    for (int i = 0; i < Count(); ++i)
    {
        if (AnsiSameText(Items(i)->Name, prmName))
        {
            return i;
        }
    }
    return -1;
}

TFieldDef* TFieldDefs::Find(const String& prmName) const
{
    TFieldDef* def = FindDef(prmName);
    if (def == nullptr)
    {
        DatabaseError(Format(DBText::FieldNotFound, {prmName}), dataSet_);
    }
    return def;
}

void TFieldDefs::Update()
{
    // A collection without a dataset has nothing to ask, so Update does nothing.
    if (dataSet_ != nullptr)
    {
        dataSet_->InitFieldDefs();
    }
}
