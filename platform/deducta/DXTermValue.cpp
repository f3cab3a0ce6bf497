/*
 * Converts between runtime terms and engine values. Convert reads a term as one kind and reports
 * Ok, a wrong kind or an out-of-range value. TryToValue turns that into yes or no, ToValue into a
 * DXEngineError worded with KindName and Describe, and ToAnyValue tries several kinds in turn.
 * Unify writes a value in the shape Convert reads for its kind: date(Y,M,D),
 * datetime(Y,Mo,D,H,Mi,S) in UTC, the atom null for a null date or time, and true or false for a
 * bool.
 */
#include "deducta/DXTermValue.h"

#include "deducta/DXEngineError.h"
#include "deducta/DXEngineOwned.h"
#include "deducta/DXObjectBlob.h"

#include "base/CivilCalendar.h"

#include <climits>
#include <cstring>

namespace
{
// The expected form named in a kind error; the four integer kinds share one wording, and a code
// not listed gets the generic one.
const wchar_t* KindName(int prmCode)
{
    switch (prmCode)
    {
    case DXValue::BOOL:
        return L"true or false";
    case DXValue::INT:
    case DXValue::UINT:
    case DXValue::LONG:
    case DXValue::ULONG:
        return L"an integer";
    case DXValue::REAL:
        return L"a number";
    case DXValue::DATETIME:
        return L"datetime(Y,Mo,D,H,Mi,S)";
    case DXValue::DATE:
        return L"date(Y,M,D)";
    case DXValue::STRINGI:
        return L"a text";
    case DXValue::CPPOBJECTP:
        return L"an object";
    default:
        return L"a value";
    }
}

// Kind: the term has the wrong type or shape for the code; Range: the shape fits but a number does
// not, so ToValue can word the two errors apart.
enum class Outcome
{
    Ok,
    Kind,
    Range
};

// True only when the term is prmName with exactly prmArity arguments, each an integer that fits in
// 64 bits; prmShape ends equal to the result. date(1,2,x) fails at its third argument, date(1,2)
// on its arity.
bool IntArgs(term_t prmTerm, const char* prmName, int prmArity, int64_t* prmValues, bool& prmShape)
{
    atom_t name;
    size_t arity;
    prmShape = PL_get_name_arity(prmTerm, &name, &arity) && arity == static_cast<size_t>(prmArity) &&
               std::strcmp(PL_atom_chars(name), prmName) == 0;
    if (!prmShape)
        return false;
    term_t a = PL_new_term_ref();
    for (int i = 0; i < prmArity; ++i)
        if (!PL_get_arg(i + 1, prmTerm, a) || !PL_is_integer(a) || !PL_get_int64(a, &prmValues[i]))
        {
            prmShape = false;
            return false;
        }
    return true;
}

// Only an atom with exactly this text matches; a string with the same characters does not.
bool IsAtom(term_t prmTerm, const char* prmText)
{
    char* text = nullptr;
    return PL_is_atom(prmTerm) && PL_get_atom_chars(prmTerm, &text) && std::strcmp(text, prmText) == 0;
}

Outcome Convert(term_t prmTerm, int prmCode, DXValue& prmValue)
{
    // Starts from a new value of the requested kind, so a failed conversion keeps nothing of what
    // prmValue held before.
    prmValue = DXValue(static_cast<DXValue::Kind>(prmCode));
    switch (prmCode)
    {
    case DXValue::BOOL:
        // Only the atoms true and false are a bool; anything else, the string "true" included, is
        // a wrong kind.
        if (IsAtom(prmTerm, "true") || IsAtom(prmTerm, "false"))
        {
            prmValue.SetBool(IsAtom(prmTerm, "true"));
            return Outcome::Ok;
        }
        return Outcome::Kind;
    case DXValue::INT:
    case DXValue::LONG:
    {
        // A non-integer is a wrong kind and an integer beyond 64 bits is out of range. INT also
        // needs int's range, so with a 32-bit int 3000000000 is Range for INT but Ok for LONG.
        if (!PL_is_integer(prmTerm))
            return Outcome::Kind;
        int64_t v;
        if (!PL_get_int64(prmTerm, &v))
            return Outcome::Range;
        if (prmCode == DXValue::INT && (v < INT_MIN || v > INT_MAX))
            return Outcome::Range;
        prmValue.SetInteger(static_cast<DXValue::Kind>(prmCode), v);
        return Outcome::Ok;
    }
    case DXValue::UINT:
    case DXValue::ULONG:
    {
        if (!PL_is_integer(prmTerm))
            return Outcome::Kind;
        uint64_t v;
        // PL_get_uint64 refuses negative integers, so -1 is Range here rather than Kind.
        if (!PL_get_uint64(prmTerm, &v))
            return Outcome::Range;
        if (prmCode == DXValue::UINT && v > UINT_MAX)
            return Outcome::Range;
        prmValue.SetUnsigned(static_cast<DXValue::Kind>(prmCode), v);
        return Outcome::Ok;
    }
    case DXValue::REAL:
    {
        double v;
        // PL_is_number admits integers as well as floats, and PL_get_float converts them, so 2 is
        // read as 2.0.
        if (!PL_is_number(prmTerm) || !PL_get_float(prmTerm, &v))
            return Outcome::Kind;
        prmValue.SetReal(v);
        return Outcome::Ok;
    }
    case DXValue::DATE:
    {
        if (IsAtom(prmTerm, "null"))
        {
            prmValue.SetDate(HCDateEx::null);
            return Outcome::Ok;
        }
        int64_t v[3];
        bool shape;
        if (!IntArgs(prmTerm, "date", 3, v, shape))
            return Outcome::Kind;
        // A day within 1..31 that its month lacks, such as 31 in month 4, passes these checks and
        // is left to FromYMD; a null date from it counts as Range.
        if (v[0] < 1 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31)
            return Outcome::Range;
        HCDateEx date =
            HCDateEx::FromYMD(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
        if (date.IsNull())
            return Outcome::Range;
        prmValue.SetDate(date);
        return Outcome::Ok;
    }
    case DXValue::DATETIME:
    {
        if (IsAtom(prmTerm, "null"))
        {
            prmValue.SetDateTime(HCDateTimeEx::null);
            return Outcome::Ok;
        }
        int64_t v[6];
        bool shape;
        if (!IntArgs(prmTerm, "datetime", 6, v, shape))
            return Outcome::Kind;
        // Seconds stop at 59, so a leap second 60 is Range.
        if (v[0] < 1 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] < 0 ||
            v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59)
            return Outcome::Range;
        HCDateEx date =
            HCDateEx::FromYMD(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
        if (date.IsNull())
            return Outcome::Range;
        // The fields are taken as UTC, matching Unify, which splits Unix seconds back into fields.
        prmValue.SetDateTime(HCDateTimeEx(date, static_cast<int>(v[3]), static_cast<int>(v[4]),
                                          static_cast<int>(v[5]), HCTimeZone::GetUTC()));
        return Outcome::Ok;
    }
    case DXValue::STRINGI:
    {
        HCString text;
        if (!DXTermValue::GetText(prmTerm, text))
            return Outcome::Kind;
        prmValue.SetString(text);
        return Outcome::Ok;
    }
    case DXValue::CPPOBJECTP:
    {
        DXObjectRef ref;
        if (!DXObjectBlob::Get(prmTerm, ref))
            return Outcome::Kind;
        prmValue.SetObject(ref);
        return Outcome::Ok;
    }
    default:
        return Outcome::Kind;
    }
}
} // namespace

// Atoms and strings are texts, except an atom that DXObjectBlob reads as an object with a type;
// numbers and compound terms are not.
bool DXTermValue::GetText(term_t prmTerm, HCString& prmText)
{
    if (!PL_is_string(prmTerm) && !PL_is_atom(prmTerm))
        return false;
    // Object values are atoms of the runtime too, but never texts.
    DXObjectRef ref;
    if (PL_is_atom(prmTerm) && DXObjectBlob::Get(prmTerm, ref) && ref.type != nullptr)
        return false;
    size_t length = 0;
    pl_wchar_t* text = nullptr;
    {
        const DXEngineOwned buffer;
        if (!PL_get_wchars(prmTerm, &length, &text, CVT_ATOM | CVT_STRING | BUF_STACK))
            return false;
    }
    prmText = HCString(reinterpret_cast<const wchar_t*>(text), length);
    return true;
}

bool DXTermValue::TryToValue(term_t prmTerm, int prmCode, DXValue& prmValue)
{
    if (PL_is_variable(prmTerm))
        return false;
    return Convert(prmTerm, prmCode, prmValue) == Outcome::Ok;
}

DXValue DXTermValue::ToValue(term_t prmTerm, int prmCode, const HCString& prmWhat)
{
    if (PL_is_variable(prmTerm))
        throw DXEngineError(DXEngineErrorKind::Kind, prmWhat + L" is unbound");
    DXValue value;
    switch (Convert(prmTerm, prmCode, value))
    {
    case Outcome::Ok:
        return value;
    case Outcome::Range:
        throw DXEngineError(DXEngineErrorKind::Range,
                            prmWhat + L": " + Describe(prmTerm) + L" is out of range");
    default:
        throw DXEngineError(DXEngineErrorKind::Kind,
                            prmWhat + L": " + KindName(prmCode) + L" expected, got " + Describe(prmTerm));
    }
}

DXValue DXTermValue::ToAnyValue(term_t prmTerm, const HCString& prmWhat)
{
    if (PL_is_variable(prmTerm))
        throw DXEngineError(DXEngineErrorKind::Kind, prmWhat + L" is unbound");
    DXValue value;
    // The order decides the kind. An integer is LONG, or ULONG only when it is too big for signed
    // 64 bits; a float is REAL; the atom null is a null DATE, never a DATETIME; a string ends as
    // STRINGI. BOOL is not in the list, so true and false never come back as a bool. Each failed
    // try resets value.
    for (int code : {DXValue::LONG, DXValue::ULONG, DXValue::REAL, DXValue::DATE, DXValue::DATETIME,
                     DXValue::CPPOBJECTP, DXValue::STRINGI})
        if (Convert(prmTerm, code, value) == Outcome::Ok)
            return value;
    throw DXEngineError(DXEngineErrorKind::Kind, prmWhat + L": no engine value: " + Describe(prmTerm));
}

// Writes each kind in the shape Convert reads for it; a kind not listed is written as the atom
// null.
bool DXTermValue::Unify(term_t prmTerm, const DXValue& prmValue)
{
    switch (prmValue.GetKind())
    {
    case DXValue::BOOL:
        return PL_unify_atom_chars(prmTerm, prmValue.GetBool() ? "true" : "false");
    case DXValue::INT:
    case DXValue::LONG:
        return PL_unify_int64(prmTerm, prmValue.GetInteger());
    case DXValue::UINT:
    case DXValue::ULONG:
    {
        const DXEngineOwned bigNumber;
        return PL_unify_uint64(prmTerm, prmValue.GetUnsigned());
    }
    case DXValue::REAL:
        return PL_unify_float(prmTerm, prmValue.GetReal());
    case DXValue::DATE:
    {
        const HCDateEx& d = prmValue.GetDate();
        if (d.IsNull())
            return PL_unify_atom_chars(prmTerm, "null");
        return PL_unify_term(prmTerm, PL_FUNCTOR_CHARS, "date", 3, PL_INT, d.GetYear(), PL_INT, d.GetMonth(),
                             PL_INT, d.GetDay());
    }
    case DXValue::DATETIME:
    {
        const HCDateTimeEx& t = prmValue.GetDateTime();
        if (t.IsNull())
            return PL_unify_atom_chars(prmTerm, "null");
        // Unix seconds are split into a day number and the seconds into that day, then into hours,
        // minutes and seconds. For 90061 seconds the day is 1 and rest is 3661, giving 1 h, 1 min
        // and 1 s.
        int64_t seconds = t.GetUnixSeconds();
        int64_t days = CivilCalendar::DayOfSeconds(seconds);
        int64_t rest = seconds - days * 86400;
        int y, m, d;
        HCDateEx::CivilFromDays(days, y, m, d);
        return PL_unify_term(prmTerm, PL_FUNCTOR_CHARS, "datetime", 6, PL_INT, y, PL_INT, m, PL_INT, d,
                             PL_INT, static_cast<int>(rest / 3600), PL_INT, static_cast<int>(rest / 60 % 60),
                             PL_INT, static_cast<int>(rest % 60));
    }
    case DXValue::STRINGI:
        return PL_unify_wchars(prmTerm, PL_STRING, prmValue.GetString().length(),
                               reinterpret_cast<const pl_wchar_t*>(prmValue.GetString().c_str()));
    case DXValue::CPPOBJECTP:
        return DXObjectBlob::Unify(prmTerm, prmValue.GetObject());
    default:
        return PL_unify_atom_chars(prmTerm, "null");
    }
}

// The term quoted as writeq would print it, for error messages; "?" when the runtime cannot write
// it.
HCString DXTermValue::Describe(term_t prmTerm)
{
    char* text = nullptr;
    bool written = false;
    {
        const DXEngineOwned buffer;
        written = PL_get_chars(prmTerm, &text, CVT_WRITEQ | BUF_STACK | REP_UTF8) != 0;
    }
    if (written)
        return HCString::FromUtf8(text);
    return L"?";
}
