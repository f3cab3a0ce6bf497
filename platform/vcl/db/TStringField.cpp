/*
 * Keeps text in the record as UTF-8 bounded by Size and converts every other type through that
 * text. Numbers and dates use the platform's text conversions, and booleans are stored as "T" or
 * "F".
 */
#include "vcl/db/TStringField.h"

#include "vcl/db/BoundedText.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"

#include <vector>

TStringField::TStringField(TComponent* prmOwner) : TField(prmOwner, ftString)
{
    // A new text field holds up to 20 bytes until CreateField sets the size from its definition.
    SetSize(20);
}

String TStringField::AsString() const
{
    // The buffer is DataSize, which is Size + 1 bytes, so the terminator fits after Size bytes of
    // text.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()), 0);
    if (!GetData(buffer.data()))
    {
        return String();
    }
    return GetBoundedText(buffer.data(), static_cast<std::size_t>(Size()));
}

void TStringField::SetAsString(const String& prmValue)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()), 0);
    // Text longer than Size bytes is cut; unlike the numeric fields, empty text is stored rather
    // than cleared.
    PutBoundedText(buffer.data(), static_cast<std::size_t>(Size()), prmValue);
    SetData(buffer.data());
}

int TStringField::AsInteger() const
{
    return StrToInt(AsString());
}

void TStringField::SetAsInteger(int prmValue)
{
    SetAsString(IntToStr(prmValue));
}

double TStringField::AsFloat() const
{
    return StrToFloat(AsString());
}

void TStringField::SetAsFloat(double prmValue)
{
    SetAsString(FloatToStr(prmValue));
}

bool TStringField::AsBoolean() const
{
    const String text = AsString();
    // For example, "yes", "True" and "t" are true, while "1", "false" and "" are false.
    return !text.empty() && (text[0] == L'T' || text[0] == L't' || text[0] == L'Y' || text[0] == L'y');
}

void TStringField::SetAsBoolean(bool prmValue)
{
    SetAsString(prmValue ? L"T" : L"F");
}

TDateTime TStringField::AsDateTime() const
{
    return StrToDateTime(AsString());
}

void TStringField::SetAsDateTime(TDateTime prmValue)
{
    SetAsString(DateTimeToStr(prmValue));
}

System::Variant TStringField::Value() const
{
    if (IsNull())
    {
        return System::Variant::Null();
    }
    return System::Variant(AsString());
}
