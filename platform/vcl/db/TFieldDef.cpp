/*
 * Builds field objects from field definitions. CreateFieldOfType picks the field class for a type
 * and names the field. CreateField then copies the definition's size and required flag and binds
 * the field to the dataset that owns the definitions collection. DataSet reaches that dataset
 * through the collection the item belongs to.
 */
#include "vcl/db/TFieldDef.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TBooleanField.h"
#include "vcl/db/TCurrencyField.h"
#include "vcl/db/TDataSet.h"
#include "vcl/db/TDateField.h"
#include "vcl/db/TFieldDefs.h"
#include "vcl/db/TMemoField.h"
#include "vcl/db/TSmallintField.h"
#include "vcl/db/TStringField.h"
#include "vcl/db/TTimeField.h"
#include "vcl/db/TWordField.h"
#include "vcl/rtl/Format.h"

TFieldDef::TFieldDef(TCollection* prmCollection) : TCollectionItem(prmCollection) {}

TDataSet* TFieldDef::DataSet() const
{
    const auto* defs = dynamic_cast<const TFieldDefs*>(Collection());
    return defs == nullptr ? nullptr : defs->DataSet();
}

TField* TFieldDef::CreateField(TComponent* prmOwner)
{
    TField* field = CreateFieldOfType(DataType, prmOwner, Name);
    // Until the field is returned, nothing else holds it, so any exception while setting it up
    // deletes it before rethrowing.
    try
    {
        // Only text fields take a size from the definition; the other classes have fixed native
        // sizes.
        if (DataType == ftString)
        {
            field->SetSize(Size);
        }
        field->Required = Required;
        field->SetDataSet(DataSet());
    }
    catch (...)
    {
        delete field;
        throw;
    }
    return field;
}

void TFieldDef::Assign(const TPersistent& prmSource)
{
    const auto* source = dynamic_cast<const TFieldDef*>(&prmSource);
    // Any other kind of source falls back to the base class's Assign.
    if (source == nullptr)
    {
        TCollectionItem::Assign(prmSource);
        return;
    }
    Name = source->Name;
    DataType = source->DataType;
    Size = source->Size;
    Required = source->Required;
    Precision = source->Precision;
    // The stored number is copied, not FieldNo(), so an unset 0 stays unset and the copy's
    // FieldNo() follows its own position.
    fieldNo_ = source->fieldNo_;
}

TField* CreateFieldOfType(TFieldType prmType, TComponent* prmOwner, const String& prmName)
{
    TField* field = nullptr;
    switch (prmType)
    {
    case ftString:
        field = new TStringField(prmOwner);
        break;
    case ftSmallint:
        field = new TSmallintField(prmOwner);
        break;
    case ftInteger:
        field = new TIntegerField(prmOwner);
        break;
    case ftWord:
        field = new TWordField(prmOwner);
        break;
    case ftBoolean:
        field = new TBooleanField(prmOwner);
        break;
    case ftFloat:
        field = new TFloatField(prmOwner);
        break;
    case ftCurrency:
        field = new TCurrencyField(prmOwner);
        break;
    case ftDate:
        field = new TDateField(prmOwner);
        break;
    case ftTime:
        field = new TTimeField(prmOwner);
        break;
    case ftDateTime:
        field = new TDateTimeField(prmOwner);
        break;
    case ftMemo:
        field = new TMemoField(prmOwner);
        break;
    // ftUnknown reports an error naming the field instead of creating one.
    case ftUnknown:
        DatabaseError(Format(DBText::UnknownFieldType, {prmName}));
    }
    field->SetFieldName(prmName);
    return field;
}
