/*
 * Stores a boolean as a 16-bit integer, -1 for true and 0 for false. It converts the value to and
 * from text through the two halves of DisplayValues, and to and from Variants, where Null or Empty
 * clears the field.
 */
#include "vcl/db/TBooleanField.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/rtl/Format.h"

#include <cstdint>

TBooleanField::TBooleanField(TComponent* prmOwner) : TField(prmOwner, ftBoolean)
{
    SetDisplayValues(L"True;False");
}

void TBooleanField::SetDisplayValues(const String& prmDisplayValues)
{
    displayValues_ = prmDisplayValues;
    const std::size_t separator = prmDisplayValues.find(L';');
    trueText_ = prmDisplayValues.substr(0, separator);
    // Without a ';' the false text is empty, and an empty false text never matches a non-empty
    // input in SetAsString.
    falseText_ = separator == String::npos ? String() : prmDisplayValues.substr(separator + 1);
}

bool TBooleanField::AsBoolean() const
{
    std::int16_t value = 0;
    // A null field reads as false, because GetData fails and the short-circuit skips the
    // comparison.
    return GetData(&value) && value != 0;
}

void TBooleanField::SetAsBoolean(bool prmValue)
{
    const std::int16_t value = prmValue ? -1 : 0;
    SetData(&value);
}

String TBooleanField::AsString() const
{
    std::int16_t value = 0;
    if (!GetData(&value))
    {
        return String();
    }
    return value != 0 ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const String& prmValue)
{
    if (prmValue.empty())
    {
        Clear();
        return;
    }
    // Matching is by case-insensitive prefix, and the false text is tried first. With
    // "True;False", "f" sets false and "tr" sets true. With "Yes;Yep", "Ye" sets false.
    if (AnsiSameText(falseText_.substr(0, prmValue.size()), prmValue))
    {
        SetAsBoolean(false);
    }
    else if (AnsiSameText(trueText_.substr(0, prmValue.size()), prmValue))
    {
        SetAsBoolean(true);
    }
    else
    {
        DatabaseError(Format(DBText::InvalidBoolValue, {prmValue, DisplayName()}));
    }
}

System::Variant TBooleanField::Value() const
{
    return IsNull() ? System::Variant::Null() : System::Variant(AsBoolean());
}

void TBooleanField::SetValue(const System::Variant& prmValue)
{
    if (prmValue.IsNull() || prmValue.IsEmpty())
    {
        Clear();
        return;
    }
    SetAsBoolean(prmValue.AsBoolean());
}
