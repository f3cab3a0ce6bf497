#pragma once
// A Boolean field (native form: a 16-bit word, all bits set for true). Its texts are the two
// parts of DisplayValues, "True;False" unless set.
#include "vcl/db/TField.h"

class TBooleanField : public TField
{
    VCL_CLASS(TBooleanField, TField)

    explicit TBooleanField(TComponent* prmOwner);

    int DataSize() const override { return 2; }
    const String& DisplayValues() const { return displayValues_; }
    // "true text;false text"; without ";" the false text is empty.
    void SetDisplayValues(const String& prmDisplayValues);
    bool AsBoolean() const override;
    void SetAsBoolean(bool prmValue) override;
    String AsString() const override;
    // Empty clears; otherwise the text must begin one of the two texts, ignoring case.
    void SetAsString(const String& prmValue) override;
    System::Variant Value() const override;
    void SetValue(const System::Variant& prmValue) override;

private:
    String displayValues_;
    String trueText_;
    String falseText_;
};
