#pragma once
// A date and time field (native form: milliseconds as a double, see TimeStamp.h).
#include "vcl/db/TField.h"

class TDateTimeField : public TField
{
    VCL_CLASS(TDateTimeField, TField)

    explicit TDateTimeField(TComponent* prmOwner);

    int DataSize() const override { return 8; }
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime prmValue) override;
    double AsFloat() const override { return AsDateTime(); }
    void SetAsFloat(double prmValue) override { SetAsDateTime(prmValue); }
    String AsString() const override { return GetText(false); }
    // Empty clears; otherwise the text in the display settings' form.
    void SetAsString(const String& prmValue) override;
    System::Variant Value() const override;
    void SetValue(const System::Variant& prmValue) override;

protected:
    TDateTimeField(TComponent* prmOwner, TFieldType prmDataType);
    String GetText(bool prmDisplayText) const override;
    // What the field keeps of a value, and its text forms.
    virtual TDateTime Keep(TDateTime prmValue) const { return prmValue; }
    virtual String FormatValue(TDateTime prmValue) const;
    virtual TDateTime ParseText(const String& prmText) const;
};
