#pragma once
// The field definitions of a dataset. The dataset chooses the item class.
#include "vcl/db/TFieldDef.h"
#include "vcl/rtl/TCollection.h"

class TFieldDefs : public TCollection
{
    VCL_CLASS(TFieldDefs, TCollection)

    // prmItemFactory nullptr gives TFieldDef items.
    TFieldDefs(TDataSet* prmDataSet, TItemFactory prmItemFactory = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    TFieldDef* Items(int prmIndex) const;
    TFieldDef* AddFieldDef();
    TFieldDef* Add(const String& prmName, TFieldType prmDataType, int prmSize = 0, bool prmRequired = false);
    // Ignoring case; -1 or nullptr when there is none.
    int IndexOf(const String& prmName) const;
    TFieldDef* FindDef(const String& prmName) const
    {
        return IndexOf(prmName) < 0 ? nullptr : Items(IndexOf(prmName));
    }
    // DatabaseError "Field '...' not found" when there is none.
    TFieldDef* Find(const String& prmName) const;
    // Asks the dataset for its definitions again.
    void Update();

private:
    TDataSet* dataSet_;
};
