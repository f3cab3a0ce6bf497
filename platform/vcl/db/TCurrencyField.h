#pragma once
// A money amount (native form: a double), shown with two decimals.
#include "vcl/db/TFloatField.h"

class TCurrencyField : public TFloatField
{
    VCL_CLASS(TCurrencyField, TFloatField)

    explicit TCurrencyField(TComponent* prmOwner) : TFloatField(prmOwner, ftCurrency, true) {}
};
