#pragma once
// A 32-bit integer field (native form: 4 bytes). Values outside the field's range are refused.
#include "vcl/db/TField.h"

class TIntegerField : public TField
{
    VCL_CLASS(TIntegerField, TField)

    explicit TIntegerField(TComponent* prmOwner);

    int DataSize() const override;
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
    TIntegerField(TComponent* prmOwner, TFieldType prmDataType, int prmMinValue, int prmMaxValue);

private:
    int minValue_;
    int maxValue_;
};
