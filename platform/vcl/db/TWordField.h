#pragma once
// An unsigned 16-bit integer field (native form: 2 bytes).
#include "vcl/db/TIntegerField.h"

class TWordField : public TIntegerField
{
    VCL_CLASS(TWordField, TIntegerField)

    explicit TWordField(TComponent* prmOwner) : TIntegerField(prmOwner, ftWord, 0, 65535) {}
};
