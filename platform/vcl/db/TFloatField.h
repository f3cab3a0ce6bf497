#pragma once
// A floating-point field (native form: a double). Its text has Precision significant digits.
#include "vcl/db/TField.h"

class TFloatField : public TField
{
    VCL_CLASS(TFloatField, TField)

    explicit TFloatField(TComponent* prmOwner);

    int DataSize() const override { return 8; }
    int Precision = 15;
    bool Currency() const { return currency_; }
    String AsString() const override;
    // An empty text clears the field.
    void SetAsString(const String& prmValue) override;
    int AsInteger() const override;
    void SetAsInteger(int prmValue) override;
    double AsFloat() const override;
    void SetAsFloat(double prmValue) override;
    System::Variant Value() const override;
    void SetValue(const System::Variant& prmValue) override;

protected:
    TFloatField(TComponent* prmOwner, TFieldType prmDataType, bool prmCurrency);
    String GetText(bool prmDisplayText) const override;

private:
    bool currency_;
};
