/*
 * Implements DXValue's setters, its text form and its equality. Each setter changes the kind and
 * marks the value set; the fields of other kinds keep whatever they held. AsText, Equals and
 * GetObjectP choose a field from the kind. Booleans and all four integer kinds share the one
 * signed 64-bit field, and unsigned values are stored there by reinterpretation.
 */
#include "deducta/DXValue.h"

#include "deducta/DXObjectType.h"

// Assigning a fresh value of the same kind resets set_ and every field, including a string or
// object ref left from before.
void DXValue::Clear()
{
    *this = DXValue(kind_);
}

// BOOL and the integer kinds fall to the default and give the shared 64-bit field. An object value
// gives the object itself, so a null object gives null.
void* DXValue::GetObjectP()
{
    switch (kind_)
    {
    case CPPOBJECTP:
        return object_.pointer;
    case REAL:
        return &real_;
    case DATE:
        return &date_;
    case DATETIME:
        return &dateTime_;
    case STRINGI:
        return &text_;
    default:
        return &integer_;
    }
}

void DXValue::SetBool(bool prmValue)
{
    kind_ = BOOL;
    integer_ = prmValue ? 1 : 0;
    set_ = true;
}

void DXValue::SetInteger(Kind prmKind, int64_t prmValue)
{
    kind_ = prmKind;
    integer_ = prmValue;
    set_ = true;
}

void DXValue::SetUnsigned(Kind prmKind, uint64_t prmValue)
{
    kind_ = prmKind;
    // Reinterpreted: 18446744073709551615 is stored as -1, and GetUnsigned turns it back.
    integer_ = static_cast<int64_t>(prmValue);
    set_ = true;
}

void DXValue::SetReal(double prmValue)
{
    kind_ = REAL;
    real_ = prmValue;
    set_ = true;
}

void DXValue::SetDate(const HCDateEx& prmValue)
{
    kind_ = DATE;
    date_ = prmValue;
    set_ = true;
}

void DXValue::SetDateTime(const HCDateTimeEx& prmValue)
{
    kind_ = DATETIME;
    dateTime_ = prmValue;
    set_ = true;
}

void DXValue::SetString(const HCString& prmValue)
{
    kind_ = STRINGI;
    text_ = prmValue;
    set_ = true;
}

void DXValue::SetObject(const DXObjectRef& prmValue)
{
    kind_ = CPPOBJECTP;
    object_ = prmValue;
    set_ = true;
}

HCString DXValue::AsText() const
{
    switch (kind_)
    {
    case BOOL:
        return GetBool() ? L"true" : L"false";
    case INT:
    case LONG:
        return HCString::Formatted(L"%lld", static_cast<long long>(integer_));
    case UINT:
    case ULONG:
        // Read through GetUnsigned so that a large unsigned value prints without a sign, e.g.
        // 4294967295.
        return HCString::Formatted(L"%llu", static_cast<unsigned long long>(GetUnsigned()));
    case REAL:
        // Up to 15 significant digits, so 2.5 prints as 2.5.
        return HCString::Formatted(L"%.15g", real_);
    case DATE:
        return date_.IsNull() ? HCString(L"null") : date_.AsString(L"%Y/%m/%d");
    case DATETIME:
        return dateTime_.IsNull() ? HCString(L"null")
                                  : dateTime_.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC());
    case STRINGI:
        return text_;
    case CPPOBJECTP:
        // A null pointer prints null whatever its type. A non-null pointer with no type prints the
        // fallback word.
        return object_.pointer ? (object_.type ? object_.type->GetName() : HCString(L"object"))
                               : HCString(L"null");
    default:
        return HCString();
    }
}

bool DXValue::Equals(const DXValue& prmOther) const
{
    // An unset value equals only an unset value of the same kind. Their fields are still compared
    // below, and after Clear those fields are the defaults.
    if (kind_ != prmOther.kind_ || set_ != prmOther.set_)
        return false;
    switch (kind_)
    {
    case REAL:
        return real_ == prmOther.real_;
    case DATE:
        return date_ == prmOther.date_;
    case DATETIME:
        return dateTime_ == prmOther.dateTime_;
    case STRINGI:
        return text_ == prmOther.text_;
    case CPPOBJECTP:
        // Two null objects are equal whatever their types, while non-null ones must share the type
        // as well. The owner and the marks are not compared.
        return object_.pointer == prmOther.object_.pointer &&
               (object_.pointer == nullptr || object_.type == prmOther.object_.type);
    default:
        return integer_ == prmOther.integer_;
    }
}
