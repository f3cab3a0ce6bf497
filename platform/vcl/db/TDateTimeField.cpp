/*
 * Stores date-time values in the dataset's record as a double of milliseconds, converting with
 * DateTimeToMSecs and MSecsToDateTime. Subclasses narrow what is stored through Keep and change
 * the text forms through FormatValue and ParseText. Empty text, Null and empty variants clear the
 * field.
 */
#include "vcl/db/TDateTimeField.h"

#include "vcl/db/TimeStamp.h"
#include "vcl/rtl/DateTimeText.h"

TDateTimeField::TDateTimeField(TComponent* prmOwner) : TDateTimeField(prmOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* prmOwner, TFieldType prmDataType) : TField(prmOwner, prmDataType)
{
}

TDateTime TDateTimeField::AsDateTime() const
{
    double msecs = 0;
    // A field with no value reads as 0.
    return GetData(&msecs) ? MSecsToDateTime(msecs) : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime prmValue)
{
    // Keep runs before conversion, so a date field stores midnight of the given day.
    const double msecs = DateTimeToMSecs(Keep(prmValue));
    SetData(&msecs);
}

void TDateTimeField::SetAsString(const String& prmValue)
{
    if (prmValue.empty())
    {
        Clear();
        return;
    }
    SetAsDateTime(ParseText(prmValue));
}

String TDateTimeField::GetText(bool /*prmDisplayText*/) const
{
    // A null field gives empty text, so both Text and DisplayText are empty.
    return IsNull() ? String() : FormatValue(AsDateTime());
}

String TDateTimeField::FormatValue(TDateTime prmValue) const
{
    return DateTimeToStr(prmValue);
}

TDateTime TDateTimeField::ParseText(const String& prmText) const
{
    return StrToDateTime(prmText);
}

System::Variant TDateTimeField::Value() const
{
    return IsNull() ? System::Variant::Null() : System::Variant::Date(AsDateTime());
}

void TDateTimeField::SetValue(const System::Variant& prmValue)
{
    if (prmValue.IsNull() || prmValue.IsEmpty())
    {
        Clear();
        return;
    }
    SetAsDateTime(prmValue.AsDate());
}
