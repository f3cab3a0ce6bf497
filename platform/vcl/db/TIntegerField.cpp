/*
 * Stores integers in 4 or 2 bytes of the record and converts them to and from text, floats and
 * variants. The protected constructor gives a subclass its own type and range. Every setter ends
 * in SetAsInteger, which checks the range before writing. AsInteger reads the bytes back with the
 * sign rule of the type.
 */
#include "vcl/db/TIntegerField.h"

#include "vcl/rtl/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

TIntegerField::TIntegerField(TComponent* prmOwner)
    : TIntegerField(prmOwner, ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max())
{
}

TIntegerField::TIntegerField(TComponent* prmOwner, TFieldType prmDataType, int prmMinValue, int prmMaxValue)
    : TField(prmOwner, prmDataType), minValue_(prmMinValue), maxValue_(prmMaxValue)
{
    Alignment = taRightJustify;
}

int TIntegerField::DataSize() const
{
    // Only ftInteger uses 4 bytes; the smallint and word types of the subclasses use 2.
    return DataType() == ftInteger ? 4 : 2;
}

int TIntegerField::AsInteger() const
{
    // Smallint and word fields keep 2 bytes of their own sign.
    std::uint8_t buffer[4] = {};
    // A null field reads as 0.
    if (!GetData(buffer))
    {
        return 0;
    }
    switch (DataType())
    {
    case ftSmallint:
    {
        std::int16_t value = 0;
        std::memcpy(&value, buffer, sizeof(value));
        return value;
    }
    case ftWord:
    {
        std::uint16_t value = 0;
        std::memcpy(&value, buffer, sizeof(value));
        // The two bytes are read unsigned, so a stored 65535 stays 65535 instead of becoming -1.
        return value;
    }
    default:
    {
        std::int32_t value = 0;
        std::memcpy(&value, buffer, sizeof(value));
        return value;
    }
    }
}

void TIntegerField::SetAsInteger(int prmValue)
{
    // For example, a smallint field refuses 40000, which is above 32767, with a range error that
    // names the value and both bounds.
    if (prmValue < minValue_ || prmValue > maxValue_)
    {
        RangeError(IntToStr(prmValue), IntToStr(minValue_), IntToStr(maxValue_));
    }
    std::uint8_t buffer[4] = {};
    // After the range check, each cast keeps the value exactly in the bytes of its type.
    if (DataType() == ftSmallint)
    {
        const auto value = static_cast<std::int16_t>(prmValue);
        std::memcpy(buffer, &value, sizeof(value));
    }
    else if (DataType() == ftWord)
    {
        const auto value = static_cast<std::uint16_t>(prmValue);
        std::memcpy(buffer, &value, sizeof(value));
    }
    else
    {
        const auto value = static_cast<std::int32_t>(prmValue);
        std::memcpy(buffer, &value, sizeof(value));
    }
    SetData(buffer);
}

String TIntegerField::AsString() const
{
    return IsNull() ? String() : IntToStr(AsInteger());
}

void TIntegerField::SetAsString(const String& prmValue)
{
    if (prmValue.empty())
    {
        Clear();
        return;
    }
    SetAsInteger(StrToInt(prmValue));
}

double TIntegerField::AsFloat() const
{
    return AsInteger();
}

void TIntegerField::SetAsFloat(double prmValue)
{
    // Rounding comes first, so 32767.4 becomes 32767 and passes a smallint's range, while 32767.6
    // becomes 32768 and does not.
    const double rounded = std::nearbyint(prmValue);
    // The test is negated so that a NaN, which fails every comparison, also takes the range error.
    if (!(rounded >= minValue_ && rounded <= maxValue_))
    {
        RangeError(FloatToStr(prmValue), IntToStr(minValue_), IntToStr(maxValue_));
    }
    SetAsInteger(static_cast<int>(rounded));
}

System::Variant TIntegerField::Value() const
{
    return IsNull() ? System::Variant::Null() : System::Variant(AsInteger());
}

void TIntegerField::SetValue(const System::Variant& prmValue)
{
    if (prmValue.IsNull() || prmValue.IsEmpty())
    {
        Clear();
        return;
    }
    SetAsInteger(prmValue.AsInteger());
}
