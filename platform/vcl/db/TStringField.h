#pragma once
// A text field. Size counts bytes of UTF-8: the native form is the text cut at a character
// boundary within Size bytes and zero-terminated (Size + 1 bytes).
#include "vcl/db/TField.h"

class TStringField : public TField
{
    VCL_CLASS(TStringField, TField)

    explicit TStringField(TComponent* prmOwner);

    int DataSize() const override { return Size() + 1; }
    String AsString() const override;
    void SetAsString(const String& prmValue) override;
    int AsInteger() const override;
    void SetAsInteger(int prmValue) override;
    double AsFloat() const override;
    void SetAsFloat(double prmValue) override;
    // "T" or "Y" at the start, either case, is true.
    bool AsBoolean() const override;
    void SetAsBoolean(bool prmValue) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime prmValue) override;
    System::Variant Value() const override;
};
