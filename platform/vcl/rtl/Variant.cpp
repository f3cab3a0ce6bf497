/*
 * Holds a type tag with a double in number_, a 64-bit integer in int64_ for Int64 and Currency,
 * and text_ for the string types. The factories fill the fields each type reads. The As methods
 * read numbers through NumberValue, treat Empty as zero, false or empty text, parse text, and
 * raise EConvertError through CannotConvert for anything else. Equality compares Empty and Null by
 * tag, texts as text, Int64 pairs exactly, and everything else as numbers.
 */
#include "vcl/rtl/Variant.h"

#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <cmath>
#include <limits>

namespace System
{

Variant Variant::Null()
{
    return Variant(varNull, 0);
}

Variant Variant::Currency(double prmValue)
{
    // Currency keeps four decimal places: 1.23456 becomes 12346 in int64_ and 1.2346 in number_.
    Variant v(varCurrency, 0);
    v.int64_ = std::llround(prmValue * 10000.0);
    v.number_ = static_cast<double>(v.int64_) / 10000.0;
    return v;
}

Variant Variant::Date(TDateTime prmValue)
{
    return Variant(varDate, prmValue);
}

Variant Variant::AnsiText(String prmValue)
{
    Variant v(varString, 0);
    v.text_ = std::move(prmValue);
    return v;
}

Variant Variant::Byte(std::uint8_t prmValue)
{
    return Variant(varByte, prmValue);
}

Variant Variant::Word(std::uint16_t prmValue)
{
    return Variant(varWord, prmValue);
}

Variant Variant::Int64(std::int64_t prmValue)
{
    // number_ holds the nearest double for numeric readers, while int64_ keeps the exact value for
    // AsInteger, AsString and equality.
    Variant v(varInt64, static_cast<double>(prmValue));
    v.int64_ = prmValue;
    return v;
}

bool Variant::IsNumeric() const
{
    switch (type_)
    {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varByte:
    case varWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::NumberValue(double& prmValue) const
{
    // Booleans and dates count as numbers here, although IsNumeric excludes them.
    if (IsNumeric() || type_ == varBoolean || type_ == varDate)
    {
        prmValue = number_;
        return true;
    }
    return false;
}

void Variant::CannotConvert(const wchar_t* prmTarget) const
{
    throw EConvertError(L"Could not convert variant of type (" + VarTypeName(type_) + L") into type (" +
                        prmTarget + L")");
}

double Variant::AsDouble() const
{
    double value = 0;
    if (NumberValue(value))
    {
        return value;
    }
    if (type_ == varEmpty)
    {
        return 0;
    }
    // Text is parsed with the current FormatSettings, so its decimal separator applies.
    if (IsText() && TryStrToFloat(text_, value, FormatSettings()))
    {
        return value;
    }
    CannotConvert(L"Double");
}

int Variant::AsInteger() const
{
    if (type_ == varInt64)
    {
        // Int64 is range-checked on the exact value, not on the rounded double.
        if (int64_ < std::numeric_limits<int>::min() || int64_ > std::numeric_limits<int>::max())
        {
            CannotConvert(L"Integer");
        }
        return static_cast<int>(int64_);
    }
    if (IsText())
    {
        int value = 0;
        // Whole-number text is read directly; other text, such as a decimal, goes through AsDouble
        // and rounding.
        if (TryStrToInt(text_, value))
        {
            return value;
        }
    }
    double value = 0;
    try
    {
        // A conversion failure is raised again, naming Integer as the target.
        value = AsDouble();
    }
    catch (const EConvertError&)
    {
        CannotConvert(L"Integer");
    }
    // Under the default rounding mode, ties go to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Checked before the cast, since converting an out-of-range double to int is undefined.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    {
        CannotConvert(L"Integer");
    }
    return static_cast<int>(rounded);
}

bool Variant::AsBoolean() const
{
    double value = 0;
    if (NumberValue(value))
    {
        return value != 0;
    }
    if (type_ == varEmpty)
    {
        return false;
    }
    if (IsText())
    {
        // True and False are matched ignoring case; other text is read as a number, and nonzero
        // means true.
        if (AnsiSameText(text_, L"True"))
        {
            return true;
        }
        if (AnsiSameText(text_, L"False"))
        {
            return false;
        }
        if (TryStrToFloat(text_, value, FormatSettings()))
        {
            return value != 0;
        }
    }
    CannotConvert(L"Boolean");
}

TDateTime Variant::AsDate() const
{
    double value = 0;
    if (NumberValue(value))
    {
        return value;
    }
    if (type_ == varEmpty)
    {
        return 0;
    }
    if (IsText())
    {
        TDateTime date = 0;
        // Text is read as a date and time with the current FormatSettings.
        if (TryStrToDateTime(text_, date, FormatSettings()))
        {
            return date;
        }
    }
    CannotConvert(L"Date");
}

String Variant::AsString() const
{
    switch (type_)
    {
    case varEmpty:
        return String();
    case varNull:
        CannotConvert(L"OleStr");
    case varOleStr:
    case varString:
        return text_;
    case varBoolean:
        return number_ != 0 ? L"True" : L"False";
    case varDate:
        return DateTimeToStr(number_);
    case varInt64:
        return IntToStr(int64_);
    case varSmallint:
    case varInteger:
    case varByte:
    case varWord:
        return IntToStr(static_cast<std::int64_t>(number_));
    case varSingle:
        // Single is written with 7 significant digits; Double and Currency fall to FloatToStr
        // below.
        return FloatToStrF(number_, ffGeneral, 7, 0);
    default:
        return FloatToStr(number_);
    }
}

bool operator==(const Variant& prmLeft, const Variant& prmRight)
{
    // Empty and Null equal only a value with the same tag: Null equals Null, but Null equals
    // neither Empty nor 0.
    if (prmLeft.IsEmpty() || prmRight.IsEmpty() || prmLeft.IsNull() || prmRight.IsNull())
    {
        return prmLeft.type_ == prmRight.type_;
    }
    if (prmLeft.IsText() && prmRight.IsText())
    {
        return prmLeft.text_ == prmRight.text_;
    }
    // Two Int64 values compare exactly, which their doubles cannot do beyond 2 to the 53rd.
    if (prmLeft.type_ == varInt64 && prmRight.type_ == varInt64)
    {
        return prmLeft.int64_ == prmRight.int64_;
    }
    double left = 0;
    double right = 0;
    // Text is parsed with TFormatSettings::Invariant here rather than FormatSettings(), so the
    // result does not follow FormatSettings().
    const TFormatSettings c = TFormatSettings::Invariant();
    const bool leftNumber =
        prmLeft.IsText() ? TryStrToFloat(prmLeft.text_, left, c) : prmLeft.NumberValue(left);
    const bool rightNumber =
        prmRight.IsText() ? TryStrToFloat(prmRight.text_, right, c) : prmRight.NumberValue(right);
    // Text that is not a number, or a type with no number, makes the values unequal.
    return leftNumber && rightNumber && left == right;
}

String VarTypeName(TVarType prmType)
{
    switch (prmType)
    {
    case varEmpty:
        return L"Empty";
    case varNull:
        return L"Null";
    case varSmallint:
        return L"Smallint";
    case varInteger:
        return L"Integer";
    case varSingle:
        return L"Single";
    case varDouble:
        return L"Double";
    case varCurrency:
        return L"Currency";
    case varDate:
        return L"Date";
    case varOleStr:
        return L"OleStr";
    case varBoolean:
        return L"Boolean";
    case varByte:
        return L"Byte";
    case varWord:
        return L"Word";
    case varInt64:
        return L"Int64";
    case varString:
        return L"String";
    }
    // Used for values outside the listed tags.
    return L"Unknown";
}
} // namespace System
