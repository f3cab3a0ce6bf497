/*
 * Implements the VARIANT functions and the Variant wrapper over them. Each public entry first
 * checks the type tag with IsValidType; a by-reference value is read through Dereference into a
 * borrowing view, CopyValue or Convert builds an owned result, and Store then releases the
 * destination's old content and puts the result in. As the result is complete before the
 * destination is touched, a failure leaves the destination as it was. Convert routes a conversion
 * to a copy, an interface query, text formatting or parsing, or a range-checked number. Variant
 * owns one VARIANT: copies go through VariantCopy, moves take the bits and empty the source.
 */
#include "com/Variant.h"

#include "com/ComError.h"
#include "com/Unknown.h"

#include "base/Blanks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{

// The OLE dates of 0100-01-01 00:00 and of the day after 9999-12-31, as an exclusive range: before
// the epoch the fraction counts forwards, so 0100-01-01 12:00 is -657434.5.
constexpr double kDateAbove = -657435.0;
constexpr double kDateBelow = 2958466.0;

// Every type tag a VARIANT may carry: the value types and the other tags Variant.h names.
bool IsPlainType(VARTYPE base)
{
    if (IsValueType(base))
    {
        return true;
    }
    switch (base)
    {
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool IsValidType(VARTYPE vt)
{
    // Only VT_BYREF may sit beside the base type, so VT_ARRAY|VT_I4 fails; by reference VT_VARIANT
    // is allowed but VT_EMPTY and VT_NULL are not, so VT_BYREF|VT_I4 passes and VT_BYREF|VT_EMPTY
    // fails.
    if ((vt & ~(VT_BYREF | VT_TYPEMASK)) != 0)
    {
        return false; // arrays and any other flag
    }
    const VARTYPE base = vt & VT_TYPEMASK;
    if ((vt & VT_BYREF) != 0)
    {
        return base == VT_VARIANT || (base != VT_EMPTY && base != VT_NULL && IsPlainType(base));
    }
    return IsPlainType(base);
}

bool IsObject(VARTYPE vt)
{
    return vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// Conversion handles only the value types and the two object types; VT_I1, VT_UI4, VT_I8 and the
// other extra tags can be held, copied and cleared but not converted.
bool IsConvertible(VARTYPE vt)
{
    return IsValueType(vt) || IsObject(vt);
}

// Frees what a valid variant owns, without touching its type tag.
void ReleaseOwned(VARIANT& v)
{
    // A by-reference variant owns nothing: its pointee belongs to whoever lent it.
    if ((v.vt & VT_BYREF) != 0)
    {
        return;
    }
    if (v.vt == VT_BSTR)
    {
        SysFreeString(v.bstrVal);
    }
    else if (IsObject(v.vt) && v.punkVal != nullptr)
    {
        v.punkVal->Release();
    }
}

void SetEmpty(VARIANT& v)
{
    v.vt = VT_EMPTY;
    // Zeroing the 64-bit member leaves no old pointer or number in the value part.
    v.llVal = 0;
}

// A copy of a valid variant that owns its own string and holds its own reference; a VT_BYREF
// variant copies as the same pointer.
HRESULT CopyValue(const VARIANT& src, VARIANT* out)
{
    *out = src;
    // Copied by length, so embedded null characters survive; a null BSTR stays null without an
    // allocation.
    if (src.vt == VT_BSTR && src.bstrVal != nullptr)
    {
        out->bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
        if (out->bstrVal == nullptr)
        {
            // out already holds the source's BSTR pointer from the shallow copy; emptying it keeps
            // a caller from freeing the source's string through out.
            SetEmpty(*out);
            return E_OUTOFMEMORY;
        }
    }
    else if (IsObject(src.vt) && src.punkVal != nullptr)
    {
        // The copy holds its own reference, which a later VariantClear releases.
        src.punkVal->AddRef();
    }
    return S_OK;
}

// A non-owning view of the value a valid VT_BYREF variant points at.
HRESULT Dereference(const VARIANT& src, VARIANT* view)
{
    if (src.byref == nullptr)
    {
        return E_POINTER;
    }
    const VARTYPE base = src.vt & ~VT_BYREF;
    if (base == VT_VARIANT)
    {
        const VARIANT& inner = *src.pvarVal;
        if (!IsValidType(inner.vt))
        {
            return DISP_E_BADVARTYPE;
        }
        if ((inner.vt & VT_BYREF) != 0)
        {
            return E_INVALIDARG; // one level of indirection only
        }
        *view = inner;
        return S_OK;
    }
    // The view borrows: a BSTR or object read through the reference is neither copied nor
    // AddRef'd, so the view must not be cleared; CopyValue makes the owned copy.
    VARIANT v{};
    v.vt = base;
    switch (base)
    {
    case VT_I2:
        v.iVal = *src.piVal;
        break;
    case VT_I4:
        v.lVal = *src.plVal;
        break;
    case VT_R4:
        v.fltVal = *src.pfltVal;
        break;
    case VT_R8:
        v.dblVal = *src.pdblVal;
        break;
    case VT_DATE:
        v.date = *src.pdate;
        break;
    case VT_BSTR:
        v.bstrVal = *src.pbstrVal;
        break;
    case VT_DISPATCH:
        v.pdispVal = *src.ppdispVal;
        break;
    case VT_UNKNOWN:
        v.punkVal = *src.ppunkVal;
        break;
    case VT_BOOL:
        v.boolVal = *src.pboolVal;
        break;
    case VT_ERROR:
        // Types without a named pointer member are read through byref cast to their C type.
        v.scode = *static_cast<const SCODE*>(src.byref);
        break;
    case VT_I1:
        v.cVal = *static_cast<const int8_t*>(src.byref);
        break;
    case VT_UI1:
        v.bVal = *static_cast<const uint8_t*>(src.byref);
        break;
    case VT_UI2:
        v.uiVal = *static_cast<const uint16_t*>(src.byref);
        break;
    case VT_UI4:
        v.ulVal = *static_cast<const uint32_t*>(src.byref);
        break;
    case VT_I8:
        v.llVal = *static_cast<const int64_t*>(src.byref);
        break;
    case VT_INT:
        v.intVal = *static_cast<const int32_t*>(src.byref);
        break;
    case VT_UINT:
        v.uintVal = *static_cast<const uint32_t*>(src.byref);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    *view = v;
    return S_OK;
}

// Puts `value` into `dest` (whose own content is released), or releases `value` when `dest` cannot
// be cleared.
HRESULT Store(VARIANT* dest, VARIANT& value)
{
    // Clearing fails for a dest with an invalid tag; dest is then left as it was and the new value
    // released, so nothing leaks.
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
    {
        ReleaseOwned(value);
        return hr;
    }
    *dest = value;
    return S_OK;
}

// ---- numbers ----

double RoundHalfEven(double x)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (floor -3, diff
    // 0.5, fmod(-3, 2) is -1, so -3 + 1).
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff > 0.5)
    {
        return down + 1;
    }
    if (diff < 0.5)
    {
        return down;
    }
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

double AsNumber(const VARIANT& v)
{
    switch (v.vt)
    {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_DATE:
        return v.date;
    case VT_BOOL:
        // True reads as -1, the value of VARIANT_TRUE, so True converted to VT_I2 gives -1.
        return v.boolVal != 0 ? -1.0 : 0.0;
    default:
        return 0.0; // VT_EMPTY
    }
}

HRESULT StoreNumber(double x, VARTYPE to, VARIANT* out)
{
    switch (to)
    {
    case VT_I2:
    case VT_I4:
    {
        if (std::isnan(x))
        {
            return DISP_E_OVERFLOW;
        }
        // Rounded before the range check, so 32767.4 fits VT_I2 as 32767 while 32767.5 rounds to
        // 32768 and overflows.
        const double r = RoundHalfEven(x);
        const double lo = to == VT_I2 ? -32768.0 : -2147483648.0;
        const double hi = to == VT_I2 ? 32767.0 : 2147483647.0;
        if (r < lo || r > hi)
        {
            return DISP_E_OVERFLOW;
        }
        out->vt = to;
        if (to == VT_I2)
        {
            out->iVal = static_cast<int16_t>(r);
        }
        else
        {
            out->lVal = static_cast<int32_t>(r);
        }
        return S_OK;
    }
    case VT_R4:
        // Only finite values beyond the float range overflow; NaN and the infinities pass through
        // the cast.
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
        {
            return DISP_E_OVERFLOW;
        }
        out->vt = VT_R4;
        out->fltVal = static_cast<float>(x);
        return S_OK;
    case VT_R8:
        out->vt = VT_R8;
        out->dblVal = x;
        return S_OK;
    case VT_BOOL:
        out->vt = VT_BOOL;
        // Any non-zero number, NaN included, is True.
        out->boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_DATE:
        // Written as a negated range test so that NaN fails it too.
        if (!(x > kDateAbove && x < kDateBelow))
        {
            return DISP_E_OVERFLOW;
        }
        out->vt = VT_DATE;
        out->date = x;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// ---- text ----

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Folds only the ASCII capitals of text; lower must already be lowercase.
bool EqualsNoCase(std::wstring_view text, std::wstring_view lower)
{
    if (text.size() != lower.size())
    {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
        {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        if (c != lower[i])
        {
            return false;
        }
    }
    return true;
}

// A decimal number, all of the (trimmed) text: sign, digits, point, exponent; nothing else (no "inf",
// no hex). S_OK, DISP_E_TYPEMISMATCH, or DISP_E_OVERFLOW when its magnitude is beyond a double.
HRESULT ParseNumber(std::wstring_view text, double* value)
{
    std::string narrow;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
    {
        negative = text[i] == L'-';
        ++i;
    }
    // A leading '+' is left out of narrow because from_chars does not take one; a '-' is kept.
    if (negative)
    {
        narrow.push_back('-');
    }
    // Decimal exponent of the first significant digit, to tell an underflow from an overflow.
    long long magnitude = 0;
    bool seenSignificant = false;
    size_t mantissaDigits = 0;
    // Each integer digit after the first significant one raises magnitude and each leading
    // fraction zero lowers it: "123" gives 2, "0.001" gives -3.
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
    {
        narrow.push_back(static_cast<char>(text[i]));
        if (seenSignificant)
        {
            ++magnitude;
        }
        else if (text[i] != L'0')
        {
            seenSignificant = true;
        }
    }
    if (i < text.size() && text[i] == L'.')
    {
        narrow.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
        {
            narrow.push_back(static_cast<char>(text[i]));
            if (!seenSignificant)
            {
                --magnitude;
                seenSignificant = text[i] != L'0';
            }
        }
    }
    // One mantissa digit on either side of the point suffices: ".5" and "5." pass, "." and "E5"
    // fail.
    if (mantissaDigits == 0)
    {
        return DISP_E_TYPEMISMATCH;
    }
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E'))
    {
        narrow.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        {
            negativeExponent = text[i] == L'-';
            narrow.push_back(static_cast<char>(text[i]));
            ++i;
        }
        long long exponent = 0;
        size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
        {
            narrow.push_back(static_cast<char>(text[i]));
            // Capped at 1000000 so a long exponent cannot overflow the accumulator; such a value
            // is out of range either way.
            exponent = std::min(exponent * 10 + (text[i] - L'0'), 1000000LL);
        }
        if (exponentDigits == 0)
        {
            return DISP_E_TYPEMISMATCH;
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
    {
        return DISP_E_TYPEMISMATCH;
    }
    double result = 0;
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), result);
    // from_chars reports overflow and underflow alike; magnitude tells them apart: "1E400" has 400
    // and overflows, "1E-400" has -400 and becomes a zero with its sign kept.
    if (ec == std::errc::result_out_of_range)
    {
        if (magnitude > 0)
        {
            return DISP_E_OVERFLOW;
        }
        result = negative ? -0.0 : 0.0; // too small to tell from zero
    }
    else if (ec != std::errc() || end != narrow.data() + narrow.size())
    {
        return DISP_E_TYPEMISMATCH;
    }
    *value = result;
    return S_OK;
}

// Reads 1..maxDigits digits (exactly `maxDigits` when `exact`).
bool ReadNumber(std::wstring_view text, size_t* pos, size_t maxDigits, bool exact, int* value)
{
    size_t count = 0;
    int result = 0;
    while (*pos < text.size() && count < maxDigits && IsDigit(text[*pos]))
    {
        result = result * 10 + (text[*pos] - L'0');
        ++*pos;
        ++count;
    }
    // A digit after the limit fails the read, so "12345/..." is not taken as year 1234.
    if (count == 0 || (exact && count != maxDigits) || (*pos < text.size() && IsDigit(text[*pos])))
    {
        return false;
    }
    *value = result;
    return true;
}

// "YYYY/MM/DD" or "YYYY-MM-DD", optionally followed by " HH:MM" or " HH:MM:SS" (or 'T' in place of the
// blank).
bool ParseDate(std::wstring_view text, DATE* date)
{
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, &pos, 4, true, &year) || pos >= text.size() ||
        (text[pos] != L'/' && text[pos] != L'-'))
    {
        return false;
    }
    // The day must follow the same separator as the month, so "YYYY-MM/DD" fails.
    const wchar_t separator = text[pos++];
    if (!ReadNumber(text, &pos, 2, false, &month) || pos >= text.size() || text[pos++] != separator ||
        !ReadNumber(text, &pos, 2, false, &day))
    {
        return false;
    }
    if (pos < text.size())
    {
        if (text[pos] == L'T')
        {
            ++pos;
        }
        else if (text[pos] == L' ')
        {
            // Any run of blanks may separate date and time; 'T' stands alone.
            while (pos < text.size() && text[pos] == L' ')
            {
                ++pos;
            }
        }
        else
        {
            return false;
        }
        // Hours take one or two digits, minutes exactly two; seconds are optional but then two
        // digits as well.
        if (!ReadNumber(text, &pos, 2, false, &hour) || pos >= text.size() || text[pos++] != L':' ||
            !ReadNumber(text, &pos, 2, true, &minute))
        {
            return false;
        }
        if (pos < text.size() && (text[pos++] != L':' || !ReadNumber(text, &pos, 2, true, &second)))
        {
            return false;
        }
        if (pos != text.size())
        {
            return false;
        }
    }
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    // Whether month, day and time are in range is left to SystemTimeToVariantTime.
    return SystemTimeToVariantTime(&time, date) != 0;
}

// Each char becomes one wchar_t, which holds for the ASCII text formatted here.
std::wstring Widen(std::string_view ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

template <class T> std::wstring FormatFloat(T value, int digits)
{
    if (value == 0)
    {
        // -0 compares equal to 0, and the assignment stores +0.
        value = 0; // no "-0"
    }
    char buffer[64];
    // General format with 7 or 15 significant digits drops trailing zeros and switches to an
    // exponent for large or tiny values: 0.1 gives "0.1", 1e20 gives "1E+20".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::wstring text = Widen(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
    for (wchar_t& c : text)
    {
        if (c == L'e')
        {
            c = L'E';
        }
    }
    return text;
}

HRESULT FormatDate(DATE date, std::wstring* text)
{
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time))
    {
        return DISP_E_OVERFLOW;
    }
    char buffer[64];
    // Midnight prints the date alone, a form ParseDate reads back.
    if (time.wHour == 0 && time.wMinute == 0 && time.wSecond == 0)
    {
        std::snprintf(buffer, sizeof buffer, "%04u/%02u/%02u", time.wYear, time.wMonth, time.wDay);
    }
    else
    {
        std::snprintf(buffer, sizeof buffer, "%04u/%02u/%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                      time.wDay, time.wHour, time.wMinute, time.wSecond);
    }
    *text = Widen(buffer);
    return S_OK;
}

HRESULT ToText(const VARIANT& v, VARIANT* out)
{
    std::wstring text;
    switch (v.vt)
    {
    case VT_EMPTY:
        // An empty value converts to the empty string.
        break;
    case VT_I2:
    case VT_I4:
        text = std::to_wstring(v.vt == VT_I2 ? v.iVal : v.lVal);
        break;
    case VT_R4:
        text = FormatFloat(v.fltVal, 7);
        break;
    case VT_R8:
        text = FormatFloat(v.dblVal, 15);
        break;
    case VT_BOOL:
        // FromText reads these words back in any case of letters.
        text = v.boolVal != 0 ? L"True" : L"False";
        break;
    case VT_DATE:
    {
        const HRESULT hr = FormatDate(v.date, &text);
        if (FAILED(hr))
        {
            return hr;
        }
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    BSTR result = SysAllocWide(text);
    if (result == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    out->vt = VT_BSTR;
    out->bstrVal = result;
    return S_OK;
}

HRESULT FromText(BSTR source, VARTYPE to, VARIANT* out)
{
    const std::wstring whole = BstrToWide(source);
    const std::wstring_view text = Blanks::Trim(whole);
    if (to == VT_DATE)
    {
        DATE date = 0;
        // Dates come from text only in ParseDate's form; a number in text does not become a date.
        if (!ParseDate(text, &date))
        {
            return DISP_E_TYPEMISMATCH;
        }
        out->vt = VT_DATE;
        out->date = date;
        return S_OK;
    }
    // Words count only for VT_BOOL; other text for VT_BOOL is read as a number, so "0" gives False
    // and "2" gives True, while "true" to VT_I2 is a type mismatch.
    if (to == VT_BOOL && (EqualsNoCase(text, L"true") || EqualsNoCase(text, L"false")))
    {
        out->vt = VT_BOOL;
        out->boolVal = EqualsNoCase(text, L"true") ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    double value = 0;
    const HRESULT hr = ParseNumber(text, &value);
    if (FAILED(hr))
    {
        return hr;
    }
    return StoreNumber(value, to, out);
}

HRESULT ToObject(const VARIANT& v, VARTYPE to, VARIANT* out)
{
    out->vt = to;
    out->punkVal = nullptr;
    // A null object converts to a null pointer of the target type with S_OK.
    if (v.punkVal == nullptr)
    {
        return S_OK;
    }
    void* object = nullptr;
    // QueryInterface adds the reference out then owns; an object that does not answer leaves out
    // empty with a type mismatch.
    if (FAILED(v.punkVal->QueryInterface(to == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object)) ||
        object == nullptr)
    {
        SetEmpty(*out);
        return DISP_E_TYPEMISMATCH;
    }
    if (to == VT_DISPATCH)
    {
        out->pdispVal = static_cast<IDispatch*>(object);
    }
    else
    {
        out->punkVal = static_cast<IUnknown*>(object);
    }
    return S_OK;
}

// `v` is a valid, convertible value (not by reference); `out` receives a value that owns what it holds.
HRESULT Convert(const VARIANT& v, VARTYPE to, VARIANT* out)
{
    // Order matters: equal types copy first, so VT_NULL to VT_NULL and VT_EMPTY to VT_EMPTY
    // succeed although both fail as targets below; objects convert only among themselves; then
    // text either way; anything else goes as a number, so VT_EMPTY to VT_I4 gives 0.
    if (v.vt == to)
    {
        return CopyValue(v, out);
    }
    if (v.vt == VT_NULL || to == VT_NULL || to == VT_EMPTY)
    {
        return DISP_E_TYPEMISMATCH;
    }
    if (IsObject(v.vt) || IsObject(to))
    {
        return IsObject(v.vt) && IsObject(to) ? ToObject(v, to, out) : DISP_E_TYPEMISMATCH;
    }
    if (to == VT_BSTR)
    {
        return ToText(v, out);
    }
    if (v.vt == VT_BSTR)
    {
        return FromText(v.bstrVal, to, out);
    }
    return StoreNumber(AsNumber(v), to, out);
}

} // namespace

bool IsValueType(VARTYPE vt)
{
    switch (vt)
    {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_DATE:
    case VT_BSTR:
        return true;
    default:
        return false;
    }
}

HRESULT VariantInit(VARIANT* v)
{
    if (v == nullptr)
    {
        return E_INVALIDARG;
    }
    SetEmpty(*v);
    return S_OK;
}

HRESULT VariantClear(VARIANT* v)
{
    if (v == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!IsValidType(v->vt))
    {
        // An invalid tag is left as it is and nothing is released.
        return DISP_E_BADVARTYPE;
    }
    ReleaseOwned(*v);
    SetEmpty(*v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (dest == nullptr || src == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!IsValidType(src->vt))
    {
        return DISP_E_BADVARTYPE;
    }
    // Copying onto itself would clear the source first; there is nothing to do.
    if (dest == src)
    {
        return S_OK;
    }
    // The copy is made before dest is cleared, so a failed allocation leaves dest as it was.
    VARIANT copy{};
    const HRESULT hr = CopyValue(*src, &copy);
    if (FAILED(hr))
    {
        return hr;
    }
    return Store(dest, copy);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    if (dest == nullptr || src == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!IsValidType(src->vt))
    {
        return DISP_E_BADVARTYPE;
    }
    if ((src->vt & VT_BYREF) == 0)
    {
        return VariantCopy(dest, src);
    }
    VARIANT view{};
    HRESULT hr = Dereference(*src, &view);
    if (FAILED(hr))
    {
        return hr;
    }
    VARIANT copy{};
    // The view borrows, so CopyValue takes the owned copy; VT_BYREF|VT_VARIANT yields a copy of
    // the inner value itself.
    hr = CopyValue(view, &copy);
    if (FAILED(hr))
    {
        return hr;
    }
    return Store(dest, copy);
}

bool WholeNumberFromText(std::wstring_view text, bool allowSign, int64_t lowest, int64_t highest,
                         int64_t* value)
{
    size_t i = 0;
    bool negative = false;
    if (allowSign && !text.empty() && (text[0] == L'+' || text[0] == L'-'))
    {
        negative = text[0] == L'-';
        i = 1;
    }
    // Empty text or a lone sign is no number; blanks or any other character fail too.
    if (i == text.size())
    {
        return false;
    }
    // Accumulated as a negative number, which reaches the lowest int64 too; past 19 digits it is out
    // of every range anyway.
    int64_t magnitude = 0;
    for (; i < text.size(); ++i)
    {
        if (!IsDigit(text[i]))
        {
            return false;
        }
        const int digit = text[i] - L'0';
        // Checks before multiplying that magnitude * 10 - digit stays at or above INT64_MIN.
        if (magnitude < (INT64_MIN + digit) / 10)
        {
            return false;
        }
        magnitude = magnitude * 10 - digit;
    }
    // "9223372036854775808" reaches INT64_MIN but, with no minus, cannot be negated and fails;
    // with a minus it is read.
    if (!negative && magnitude == INT64_MIN)
    {
        return false;
    }
    const int64_t read = negative ? magnitude : -magnitude;
    if (read < lowest || read > highest)
    {
        return false;
    }
    *value = read;
    return true;
}

// flags are ignored. The result is built in full before Store clears dest, so dest may be src, as
// Variant::ChangeType passes it.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t /*flags*/, VARTYPE vt)
{
    if (dest == nullptr || src == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!IsValidType(src->vt) || !IsConvertible(vt))
    {
        return DISP_E_BADVARTYPE;
    }
    VARIANT view = *src;
    if ((src->vt & VT_BYREF) != 0)
    {
        const HRESULT hr = Dereference(*src, &view);
        if (FAILED(hr))
        {
            return hr;
        }
    }
    // A reference to a tag conversion does not handle, such as VT_BYREF|VT_I8, is valid but fails
    // here.
    if (!IsConvertible(view.vt))
    {
        return DISP_E_BADVARTYPE;
    }
    VARIANT result{};
    const HRESULT hr = Convert(view, vt, &result);
    if (FAILED(hr))
    {
        return hr;
    }
    return Store(dest, result);
}

bool ChangeToVariantTime(const VARIANT& value, DATE* date)
{
    // Zero-initialized as VT_EMPTY, so the clear before the store releases nothing.
    VARIANT dateValue{};
    if (date == nullptr || FAILED(VariantChangeType(&dateValue, &value, 0, VT_DATE)))
    {
        return false;
    }
    *date = dateValue.date;
    return true;
}

// ---- Variant ----

namespace
{

BSTR AllocOrThrow(std::wstring_view text)
{
    BSTR result = SysAllocWide(text);
    if (result == nullptr)
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    return result;
}

} // namespace

Variant::Variant(int32_t value) : VARIANT{}
{
    vt = VT_I4;
    lVal = value;
}

Variant::Variant(int16_t value) : VARIANT{}
{
    vt = VT_I2;
    iVal = value;
}

Variant::Variant(double value) : VARIANT{}
{
    vt = VT_R8;
    dblVal = value;
}

Variant::Variant(bool value) : VARIANT{}
{
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const std::wstring& text) : VARIANT{}
{
    bstrVal = AllocOrThrow(text);
    vt = VT_BSTR;
}

Variant::Variant(const wchar_t* text) : VARIANT{}
{
    // A null pointer gives an empty BSTR rather than a null one.
    bstrVal = AllocOrThrow(text != nullptr ? std::wstring_view(text) : std::wstring_view());
    vt = VT_BSTR;
}

Variant::Variant(const VARIANT& other) : VARIANT{}
{
    // An empty tag first, so the clear inside VariantCopy finds nothing to release; a failed copy
    // throws.
    vt = VT_EMPTY;
    ThrowIfFailed(VariantCopy(this, &other));
}

Variant Variant::Null()
{
    Variant v;
    v.vt = VT_NULL;
    return v;
}

Variant Variant::Date(DATE date)
{
    Variant v;
    v.vt = VT_DATE;
    v.date = date;
    return v;
}

Variant::Variant(const Variant& other) : VARIANT{}
{
    vt = VT_EMPTY;
    ThrowIfFailed(VariantCopy(this, &other));
}

// Takes the bits as they are; the emptied source's destructor then releases nothing.
Variant::Variant(Variant&& other) noexcept : VARIANT(static_cast<const VARIANT&>(other))
{
    SetEmpty(other);
}

Variant& Variant::operator=(const Variant& other)
{
    // VariantCopy returns at once on self-assignment, and on failure this keeps its old value
    // before the throw.
    ThrowIfFailed(VariantCopy(this, &other));
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other)
    {
        // Own content is released before the other's is taken.
        VariantClear(this);
        static_cast<VARIANT&>(*this) = static_cast<const VARIANT&>(other);
        SetEmpty(other);
    }
    return *this;
}

Variant::~Variant()
{
    VariantClear(this);
}

void Variant::Clear()
{
    VariantClear(this);
}

HRESULT Variant::ChangeType(VARTYPE type)
{
    return VariantChangeType(this, this, 0, type);
}

// The caller owns the returned value and must clear it; this object is left empty.
VARIANT Variant::Detach()
{
    const VARIANT value = *this;
    SetEmpty(*this);
    return value;
}

// Cleared first, so a callee writing through the pointer cannot overwrite an owned string or
// reference.
VARIANT* Variant::Out()
{
    VariantClear(this);
    return this;
}
