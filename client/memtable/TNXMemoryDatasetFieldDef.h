#pragma once
// A field definition of a memory dataset: where its data sit in a record buffer and which table
// field it shows.
#include "vcl/db/TFieldDef.h"

class TNXRAMFieldDef;

class TNXMemoryDatasetFieldDef : public TFieldDef
{
    VCL_CLASS(TNXMemoryDatasetFieldDef, TFieldDef)

    explicit TNXMemoryDatasetFieldDef(TCollection* prmCollection) : TFieldDef(prmCollection) {}

    // Position of the data area, right after the field's state byte.
    int Offset = 0;
    TNXRAMFieldDef* RAMFieldDef = nullptr;
};
