#include "framework/KVTypedValueText.h"

#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <cmath>

using System::Variant;

namespace
{
// Numbers are always written and read with the point, never with the display settings.
const TFormatSettings& PointSettings()
{
    static const TFormatSettings settings = []
    {
        TFormatSettings s;
        s.DecimalSeparator = L'.';
        s.ThousandSeparator = L',';
        return s;
    }();
    return settings;
}

String DoubleText(double prmValue)
{
    // The general format with 15 significant digits drops trailing zeros: it is the shortest text
    // of at most 15 digits, and it reads back the same double whenever 15 digits can.
    String text = FloatToStrF(prmValue, ffGeneral, 15, 0, PointSettings());
    double back = 0;
    if (!TryStrToFloat(text, back, PointSettings()) && std::isfinite(prmValue) && std::fabs(prmValue) > 1)
    {
        // Next to the largest double, 15 digits round up past it: a setting stored so could never be
        // read again. The text is taken just below instead.
        text = FloatToStrF(prmValue * (1 - 1e-14), ffGeneral, 15, 0, PointSettings());
    }
    return text;
}
} // namespace

String VariantToTypedValueText(const Variant& Value)
{
    switch (Value.VarType())
    {
    case System::varEmpty:
        return L"v_empty";
    case System::varNull:
        return L"v_null";
    case System::varSmallint:
    case System::varInteger:
        return L"i_" + IntToStr(Value.AsInteger());
    case System::varSingle:
    case System::varDouble:
    case System::varCurrency:
        return L"f_" + DoubleText(Value.AsDouble());
    case System::varDate:
        return L"d_" + DoubleText(Value.AsDate());
    case System::varOleStr:
    case System::varString:
        return L"s_" + Value.AsString();
    case System::varBoolean:
        return Value.AsBoolean() ? L"b_-1" : L"b_0";
    default:
        throw Exception(L"Unsupported variant type!");
    }
}

Variant TypedValueTextToVariant(const String& Text)
{
    if (Text.empty())
    {
        return Variant();
    }
    const String rest = Text.size() > 2 ? Text.substr(2) : String();
    switch (Text[0])
    {
    case L'b':
        return Variant(rest == L"-1");
    case L'd':
        return Variant::Date(StrToFloat(rest, PointSettings()));
    case L'f':
        return Variant(StrToFloat(rest, PointSettings()));
    case L'i':
        return Variant(StrToInt(rest));
    case L's':
        return Variant::AnsiText(rest);
    case L'w':
        return Variant(rest);
    case L'v':
        if (rest == L"empty")
        {
            return Variant();
        }
        if (rest == L"null")
        {
            return Variant::Null();
        }
        break;
    default:
        break;
    }
    throw Exception(L"Bad type format!");
}
