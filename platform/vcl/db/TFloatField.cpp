/*
 * Stores a double in the record and converts it to and from integers, text and variants. The
 * protected constructor lets a subclass mark the field as currency. A currency field shows two
 * decimals in its text and gives a currency variant.
 */
#include "vcl/db/TFloatField.h"

#include "vcl/rtl/NumberText.h"

#include <cmath>

TFloatField::TFloatField(TComponent* prmOwner) : TFloatField(prmOwner, ftFloat, false) {}

TFloatField::TFloatField(TComponent* prmOwner, TFieldType prmDataType, bool prmCurrency)
    : TField(prmOwner, prmDataType), currency_(prmCurrency)
{
    Alignment = taRightJustify;
}

double TFloatField::AsFloat() const
{
    double value = 0;
    // A null field reads as 0; only IsNull tells it apart from a stored 0.
    return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloat(double prmValue)
{
    SetData(&prmValue);
}

int TFloatField::AsInteger() const
{
    // Rounds to the nearest integer in the current rounding mode, by default half to even: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(AsFloat()));
}

void TFloatField::SetAsInteger(int prmValue)
{
    SetAsFloat(prmValue);
}

String TFloatField::AsString() const
{
    return IsNull() ? String() : FloatToStr(AsFloat());
}

void TFloatField::SetAsString(const String& prmValue)
{
    // Empty text stores null rather than 0.
    if (prmValue.empty())
    {
        Clear();
        return;
    }
    SetAsFloat(StrToFloat(prmValue));
}

String TFloatField::GetText(bool prmDisplayText) const
{
    if (IsNull())
    {
        return String();
    }
    if (currency_)
    {
        // Two decimals; grouped for display, plain for editing.
        return FloatToStrF(AsFloat(), prmDisplayText ? ffNumber : ffFixed, Precision, 2);
    }
    // Other float text uses the general format with Precision significant digits and no fixed
    // decimals.
    return FloatToStrF(AsFloat(), ffGeneral, Precision, 0);
}

System::Variant TFloatField::Value() const
{
    if (IsNull())
    {
        return System::Variant::Null();
    }
    return currency_ ? System::Variant::Currency(AsFloat()) : System::Variant(AsFloat());
}

void TFloatField::SetValue(const System::Variant& prmValue)
{
    if (prmValue.IsNull() || prmValue.IsEmpty())
    {
        Clear();
        return;
    }
    SetAsFloat(prmValue.AsDouble());
}
