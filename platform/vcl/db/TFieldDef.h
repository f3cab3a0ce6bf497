#pragma once
// The description of one field that a dataset offers: name, type, size and number. Datasets may
// use a class of their own, derived from this one.
#include "vcl/db/DBTypes.h"
#include "vcl/rtl/TCollectionItem.h"

class TComponent;

class TFieldDef : public TCollectionItem
{
    VCL_CLASS(TFieldDef, TCollectionItem)

    explicit TFieldDef(TCollection* prmCollection);

    String Name;
    TFieldType DataType = ftUnknown;
    // Characters of a text field; 0 for the other types.
    int Size = 0;
    bool Required = false;
    // Digits after the decimal point of a number shown from this definition.
    int Precision = 0;
    // 1-based; the position in the collection + 1 unless set.
    int FieldNo() const { return fieldNo_ > 0 ? fieldNo_ : Index() + 1; }
    void SetFieldNo(int prmFieldNo) { fieldNo_ = prmFieldNo; }
    // The dataset of the collection; nullptr for a collection of its own.
    TDataSet* DataSet() const;

    // A field of the class of DataType, owned by prmOwner and bound to the dataset.
    virtual TField* CreateField(TComponent* prmOwner);

    void Assign(const TPersistent& prmSource) override;

private:
    int fieldNo_ = 0;
};

// A field object of the class that shows prmType; DatabaseError for ftUnknown.
TField* CreateFieldOfType(TFieldType prmType, TComponent* prmOwner, const String& prmName);
