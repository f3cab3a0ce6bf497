/*
 * Shared conversions for the model. The board date comes from the clock unless a stored day number
 * pins it. COM variants and texts are read as dates, date-times, integers and strings, and dates
 * and stamps are written back as text, with the open ends and the 1970 epoch written empty. Other
 * helpers check that a real stays within the plant's range, convert hours to minutes, split a text
 * on a separator and escape markup. The only state the functions share is the board-date override.
 */
#include "model/PDFunctions.h"

#include "model/PDException.h"
#include "model/PDLog.h"

#include "halcyn/HCClock.h"

#include "com/ComError.h"
#include "com/OleDate.h"

#include <atomic>
#include <cmath>

#define PD_SOURCE L"Src/PDFunctions"

const wchar_t* const PD_DATE_FORMAT = L"%Y/%m/%d";
const wchar_t* const PD_DATE_TIME_FORMAT = L"%Y/%m/%d %H:%M:%S";

namespace
{
// Set once before any request; read without a lock.
std::atomic<int32_t> boardDateOverride{INT32_MIN};
} // namespace

void GetCurrentDate(HCDateEx& prmDate)
{
    // INT32_MIN marks that no board date is fixed; SetCurrentDate stores it for a null date.
    const int32_t fixed = boardDateOverride.load(std::memory_order_relaxed);
    if (fixed != INT32_MIN)
    {
        prmDate = HCDateEx::FromDayNumber(fixed);
        return;
    }
    prmDate = HCDateTimeEx::Now().GetDate(HCTimeZone::GetLocal());
}

void SetCurrentDate(const HCDateEx& prmDate)
{
    boardDateOverride.store(prmDate.IsNull() ? INT32_MIN : prmDate.GetDayNumber(), std::memory_order_relaxed);
}

bool IsBeforeToday(const HCDateEx& prmDate)
{
    HCDateEx today;
    GetCurrentDate(today);
    return prmDate < today;
}

bool GetCurrentUTCTime(HCDateTimeEx& prmDateTime)
{
    prmDateTime.FromSystemTime();
    return true;
}

bool VariantTimeToDate(HCDateEx& prmDate, DATE prmVariantTime)
{
    int y = 0, m = 0, d = 0;
    // A variant time that does not split into a day, or one before 1900, is refused with the date
    // untouched; SetDate still decides whether the parts form a day.
    if (!OleDateToYmd(prmVariantTime, &y, &m, &d) || y < 1900)
        return false;
    return prmDate.SetDate(y, m, d);
}

bool TextToDate(const HCString& prmText, HCDateEx& prmDate)
{
    // A text that does not read as a date is refused, never taken as some arbitrary day.
    HCDateEx parsed;
    if (!parsed.FromString(prmText))
        return false;
    prmDate = parsed;
    return true;
}

bool TextToInteger(const HCString& prmText, bool prmSigned, int32_t& prmValue)
{
    int64_t value = 0;
    // The bounds, INT32_MIN or 0 up to INT32_MAX, keep any accepted value inside int32_t, so the
    // narrowing below loses nothing.
    if (!WholeNumberFromText(prmText.str(), prmSigned, prmSigned ? INT32_MIN : 0, INT32_MAX, &value))
        return false;
    prmValue = static_cast<int32_t>(value);
    return true;
}

bool IsPlantReal(double prmValue)
{
    // NaN and the infinities fail isfinite; the bound is inclusive, so 2147483647 passes and
    // 2147483648 does not.
    return std::isfinite(prmValue) && std::fabs(prmValue) <= PD_LARGEST_PLANT_REAL;
}

HCString NoPlantRealText(double prmValue)
{
    // For 3e9 this reads "3e+09 lies beyond 2147483647, the largest real of a plant".
    return HCString::Formatted(L"%g lies beyond %.0f, the largest real of a plant", prmValue,
                               PD_LARGEST_PLANT_REAL);
}

double RequirePlantReal(double prmValue)
{
    if (!IsPlantReal(prmValue))
        throw ComError(DISP_E_OVERFLOW, NoPlantRealText(prmValue).str());
    return prmValue;
}

void RequireWritablePlantReal(const HCString& prmWhat, double prmValue)
{
    // Building the PDException writes its log entry before it is thrown.
    if (!IsPlantReal(prmValue))
        throw PDException(E_INVALIDARG, prmWhat + L": " + NoPlantRealText(prmValue));
}

bool VariantToDate(const VARIANT& prmValue, HCDateEx& prmDate, bool prmOpenEnd)
{
    switch (prmValue.vt)
    {
    case VT_DATE:
        return VariantTimeToDate(prmDate, prmValue.date);
    case VT_BSTR:
        return TextToDate(HCString(BstrToWide(prmValue.bstrVal)), prmDate);
    case VT_NULL:
        // A null becomes 2038/01/01 when prmOpenEnd is set and 1970/01/01 otherwise; DateToString
        // writes the second back as empty.
        prmDate = prmOpenEnd ? HCDateEx::FromYMD(2038, 1, 1) : HCDateEx::FromYMD(1970, 1, 1);
        return true;
    default:
    {
        // Any other type is coerced by COM to VT_DATE and then held to the same 1900 rule.
        VARIANT dateValue;
        VariantInit(&dateValue);
        if (FAILED(VariantChangeType(&dateValue, &prmValue, 0, VT_DATE)))
            return false;
        return VariantTimeToDate(prmDate, dateValue.date);
    }
    }
}

bool VariantToDateTime(const VARIANT& prmValue, HCDateTimeEx& prmDateTime)
{
    // A defined value whatever the type, never a stale one from the caller.
    prmDateTime = HCDateTimeEx::null;
    // A date or text that holds no time (NaN, an infinity, a day the model cannot hold, a text that
    // is no date-time) is refused: taken as the null stamp it would pass every stale check.
    if (prmValue.vt == VT_DATE || prmValue.vt == (VT_DATE | VT_BYREF))
        return prmDateTime.FromVariant(prmValue, HCTimeZone::GetUTC());
    // A text is what a board document's line 2 carries, written in UTC (StampToString); read in
    // the local zone it would be hours off wherever the server does not run on UTC.
    if (prmValue.vt == VT_BSTR)
        return prmDateTime.FromString(HCString(BstrToWide(prmValue.bstrVal)), HCTimeZone::GetUTC());
    PD_ASSERT_FAILED();
    return true;
}

void VariantToString(HCString& prmText, const VARIANT& prmValue)
{
    if (prmValue.vt == VT_BSTR)
    {
        prmText = HCString(BstrToWide(prmValue.bstrVal));
        return;
    }
    // A null and any other type both leave the text empty; only the other type trips the check.
    prmText.clear();
    if (prmValue.vt != VT_NULL)
        PD_ASSERT_FAILED();
}

void DateToString(const HCDateEx& prmDate, HCString& prmText, const HCString& prmFormat)
{
    if (prmDate.IsNull() || prmDate == HCDateEx::minimum || prmDate == HCDateEx::maximum ||
        prmDate == HCDateEx::FromYMD(1970, 1, 1))
    {
        prmText.clear();
        return;
    }
    prmText = prmDate.AsString(prmFormat);
}

void GetEpochDateTime(HCDateTimeEx& prmDateTime)
{
    // Built once, on the first call; DateTimeToString compares against it and treats it as meaning
    // no date-time.
    static const HCDateTimeEx epoch(HCDateEx::FromYMD(1970, 1, 1), 0, 0, 0, HCTimeZone::GetUTC());
    prmDateTime = epoch;
}

void DateTimeToString(const HCDateTimeEx& prmDateTime, HCString& prmText, bool prmDateOnly)
{
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    if (prmDateTime.IsNull() || prmDateTime == HCDateTimeEx::minimum ||
        prmDateTime == HCDateTimeEx::maximum || prmDateTime == epoch)
    {
        prmText.clear();
        return;
    }
    // A date alone is taken in the local zone, a full stamp in UTC, so near midnight the two can
    // name different days.
    if (prmDateOnly)
        prmText = prmDateTime.AsString(PD_DATE_FORMAT, HCTimeZone::GetLocal());
    else
        prmText = prmDateTime.AsString(PD_DATE_TIME_FORMAT, HCTimeZone::GetUTC());
}

HCString StampToString(const HCDateTimeEx& prmStamp)
{
    // A stamp with 7 milliseconds ends in ".007": the padding keeps the fraction three digits
    // wide.
    return prmStamp.AsString(PD_DATE_TIME_FORMAT, HCTimeZone::GetUTC()) +
           HCString::Formatted(L".%03d", prmStamp.GetMillisecond());
}

void ConvertToMinutes(HCDouble& prmMinutes, const HCDouble& prmValue, int prmUnit)
{
    // 1.5 hours gives 90 minutes; an unknown unit trips the check and gives 0, where
    // MinutesPerUnit would take it as hours.
    switch (prmUnit)
    {
    case PD_HOURS:
        prmMinutes = prmValue * HCDouble(60.0);
        return;
    case PD_MINUTES:
        prmMinutes = prmValue;
        return;
    default:
        PD_ASSERT_FAILED();
        prmMinutes = 0.0;
    }
}

namespace
{
template <class Add> int Split(const HCString& prmText, wchar_t prmSeparator, Add prmAdd)
{
    // For "a,b,,c" and ',', "a" and "b" are taken, then a separator found at the start of the next
    // part stops the loop, answering 2 and never reaching "c". A trailing separator only ends the
    // text: "a," answers 1.
    int taken = 0;
    const std::wstring& t = prmText.str();
    if (t.empty())
        return 0;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t at = t.find(prmSeparator, start);
        if (at == start)
            break;
        std::size_t end = at == std::wstring::npos ? t.size() : at;
        if (end > start)
        {
            prmAdd(HCString(t.substr(start, end - start)));
            ++taken;
        }
        if (at == std::wstring::npos)
            break;
        start = at + 1;
    }
    return taken;
}
} // namespace

int SplitString(const HCString& prmText, std::vector<HCString>& prmParts, wchar_t prmSeparator)
{
    prmParts.clear();
    return Split(prmText, prmSeparator, [&](HCString prmPart) { prmParts.push_back(std::move(prmPart)); });
}

int SplitStringToSet(const HCString& prmText, std::set<HCString>& prmParts, wchar_t prmSeparator)
{
    prmParts.clear();
    // Duplicates collapse in the set but still count: "a,a" answers 2 and leaves one part.
    return Split(prmText, prmSeparator, [&](HCString prmPart) { prmParts.insert(std::move(prmPart)); });
}

double MinutesPerUnit(int prmUnit)
{
    return prmUnit == PD_MINUTES ? 1.0 : 60.0;
}

HCString XMLEscapeKeepBlanks(const HCString& prmText)
{
    HCString out(prmText);
    // The ampersand first, so the entities put in are not escaped again.
    out.Replace(L"&", L"&amp;");
    out.Replace(L">", L"&gt;");
    out.Replace(L"<", L"&lt;");
    out.Replace(L"\"", L"&quot;");
    out.Replace(L"'", L"&apos;");
    return out;
}

HCString XMLEscape(const HCString& prmText)
{
    HCString out = XMLEscapeKeepBlanks(prmText);
    // Only blanks are cut: other trailing characters belong to the value.
    std::size_t end = out.length();
    // For "a & b  " the result is "a &amp; b".
    while (end > 0 && out[end - 1] == L' ')
        --end;
    return out.SubStr(0, end);
}

HCString QuoteString(const HCString& prmText)
{
    // Nothing inside is escaped: a"b becomes "a"b".
    return HCString(L"\"") + prmText + L"\"";
}
