#pragma once
// A signed 16-bit integer field (native form: 2 bytes).
#include "vcl/db/TIntegerField.h"

class TSmallintField : public TIntegerField
{
    VCL_CLASS(TSmallintField, TIntegerField)

    explicit TSmallintField(TComponent* prmOwner) : TIntegerField(prmOwner, ftSmallint, -32768, 32767) {}
};
