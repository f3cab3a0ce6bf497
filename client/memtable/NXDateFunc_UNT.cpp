/*
 * Parses and formats durations and dates against the current locale settings. StrToDuration and
 * DurationToStr convert between seconds and text of the form "number unit", with the units taken
 * from a table of message ids and second counts. ParseDateTime splits the typed text with
 * NextToken in the field order of ShortDateFormat and LongTimeFormat. It fills each field left out
 * from the current date and time, and hands a complete string to TryStrToDate and TryStrToTime. A
 * failed parse, or a date outside a fixed range, raises ENXDateFuncException with a localized
 * message, while the Display functions reduce the locale formats to two- or four-letter fields for
 * FormatDateTime.
 */
#include "memtable/NXDateFunc_UNT.h"

#include "framework/KVMessages_UNT.h"

#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"

#include <cmath>

namespace
{

// One row of the unit table: the message id of the unit's name, and how many seconds one unit is.
struct DurationUnit
{
    int nameId;
    double seconds;
};

// Index 0 chooses automatically.
constexpr DurationUnit units[] = {
    {14659, -1},    {14660, 1},      {14661, 60},      {14662, 3600},
    {14663, 86400}, {14664, 604800}, {14669, 2628000}, {14670, 31536000},
};
// Must equal the row count of units. Valid unit indexes for both conversions run from 1 to
// unitCount - 1.
constexpr int unitCount = 8;

// Valid dates, as day numbers from 1899-12-30: 1970-01-02 to 2038-01-17.
constexpr double firstValidDay = 25570;
// Both bounds are inclusive day numbers. ParseDateTime rejects any date outside them and names
// them in its error message.
constexpr double lastValidDay = 50422;

// prmUnit must be 0 to 7. The name comes from the message table, so StrToDuration matches the
// localized names.
String UnitName(int prmUnit)
{
    return LoadMessage(units[prmUnit].nameId);
}

// Fills the message's placeholders from prmArgs and throws, so callers need no return after it.
[[noreturn]] void Raise(int prmMessage, std::initializer_list<TFormatArg> prmArgs)
{
    throw ENXDateFuncException(Format(LoadMessage(prmMessage), prmArgs));
}

bool IsAscii(wchar_t prmChar)
{
    return prmChar < 0x80;
}

wchar_t Upper(wchar_t prmChar)
{
    // Only a to z are changed, so a non-ASCII letter is never matched against another case of
    // itself.
    return prmChar >= L'a' && prmChar <= L'z' ? static_cast<wchar_t>(prmChar - L'a' + L'A') : prmChar;
}

// The first letter of a designator, upper-cased; none for an empty one.
wchar_t FirstLetter(const String& prmDesignator)
{
    return prmDesignator.empty() ? L'\0' : Upper(prmDesignator[0]);
}

String TwoDigits(int prmValue)
{
    return Format(L"%.2d", {prmValue});
}

} // namespace

// True only when S has an ASCII character at i that equals C ignoring case. An index past the end
// gives false, which is what stops CharRunLength.
bool CharIs(const String& S, std::size_t i, wchar_t C)
{
    return i < S.size() && IsAscii(S[i]) && Upper(S[i]) == Upper(C);
}

bool CharIsDigit(const String& S, std::size_t i)
{
    return i < S.size() && S[i] >= L'0' && S[i] <= L'9';
}

// Counts equal characters, ignoring case, from i onward. For example, CharRunLength('M', 3,
// "dd/MM/yyyy") is 2, and the result is 0 when S[i] itself differs.
std::size_t CharRunLength(wchar_t C, std::size_t i, const String& S)
{
    std::size_t run = 0;
    while (CharIs(S, i + run, C))
    {
        ++run;
    }
    return run;
}

// Takes from S everything before the first space or Separator, then removes the following spaces
// and at most one Separator. For example, "12/03/2003" with '/' gives "12" and leaves "03/2003",
// and "2003 9:30" gives "2003" and leaves "9:30". An empty S gives an empty Token, which is how
// the format loops in ParseDateTime end.
void NextToken(String& S, wchar_t Separator, String& Token)
{
    if (S.empty())
    {
        Token.clear();
        return;
    }
    const std::size_t end = S.find_first_of(String{L' ', Separator});
    if (end == String::npos)
    {
        Token = S;
        S.clear();
        return;
    }
    Token = S.substr(0, end);
    std::size_t drop = end;
    while (drop < S.size() && (S[drop] == L' ' || S[drop] == Separator))
    {
        if (S[drop++] == Separator)
        {
            break;
        }
    }
    S.erase(0, drop);
}

String DurationToStr(int Digits, int Unit, double Seconds)
{
    // Only the upper end is clamped, to the int range.
    const double value = std::min(Seconds, 2147483647.0);
    const double magnitude = std::fabs(value);
    int unit = Unit;
    // A unit outside 1 to 7 means choose one: the largest unit not exceeding the magnitude. For
    // example, 7200 s picks index 3 (3600 s), giving "2.00 " plus the name when Digits is 2. Below
    // one second, nothing matches and index 1 stays.
    if (unit <= 0 || unit >= unitCount)
    {
        unit = 1;
        for (int candidate = unitCount - 1; candidate >= 1; --candidate)
        {
            if (units[candidate].seconds <= magnitude)
            {
                unit = candidate;
                break;
            }
        }
    }
    const String text =
        FloatToStrF(magnitude / units[unit].seconds, ffFixed, 15, Digits) + L" " + UnitName(unit);
    // The sign is put back outside the number, so the number itself is always written unsigned.
    return value < 0 ? L"-" + text : text;
}

double StrToDuration(const String& Text, int DefaultUnit)
{
    // Only a leading '-' is a sign. The number is the run of digits and locale decimal separators
    // that follows it, and the rest, trimmed and lower-cased, is the unit.
    String text = Trim(Text);
    if (text.empty())
    {
        return 0;
    }
    const bool negative = text[0] == L'-';
    if (negative)
    {
        text.erase(0, 1);
    }
    const wchar_t decimal = FormatSettings().DecimalSeparator;
    std::size_t run = 0;
    while (run < text.size() && (CharIsDigit(text, run) || text[run] == decimal))
    {
        ++run;
    }
    const String number = text.substr(0, run);
    const String unitText = LowerCase(Trim(text.substr(run)));
    // The unit is checked before the number: "2 x" names the unit, "h" the whole text.
    double factor = units[DefaultUnit > 0 && DefaultUnit < unitCount ? DefaultUnit : 1].seconds;
    if (!unitText.empty())
    {
        int found = 0;
        for (int unit = 1; unit < unitCount && found == 0; ++unit)
        {
            // The loop stops at the first unit whose lower-cased localized name equals the text.
            // An unknown unit raises message 14666 with that text.
            found = LowerCase(UnitName(unit)) == unitText ? unit : 0;
        }
        if (found == 0)
        {
            Raise(14666, {unitText});
        }
        factor = units[found].seconds;
    }
    double value = 0;
    if (!TryStrToFloat(number, value, FormatSettings()))
    {
        // The error quotes the caller's untrimmed text, not just the number part.
        Raise(14667, {Text});
    }
    // Clamped one below the int maximum, and the sign is applied after clamping.
    const double result = std::min(value * factor, 2147483646.0);
    return negative ? -result : result;
}

TDateTime ParseDateTime(const String& Text, bool DefaultToday)
{
    const TFormatSettings& settings = FormatSettings();
    const TDateTime now = Now();
    String text = Trim(Text);
    // "*" stands for the current date and time, written out in the locale's own format.
    if (text == L"*")
    {
        text = DateToStr(now) + L" " + TimeToStr(now);
    }

    const String upper = UpperCase(text);
    const wchar_t am = FirstLetter(settings.TimeAMString);
    const wchar_t pm = FirstLetter(settings.TimePMString);
    // Time is assumed when the text has a time separator, or contains anywhere the first letter of
    // the AM or PM string.
    bool hasDate = text.find(settings.DateSeparator) != String::npos;
    const bool hasTime = text.find(settings.TimeSeparator) != String::npos ||
                         (am != L'\0' && upper.find(am) != String::npos) ||
                         (pm != L'\0' && upper.find(pm) != String::npos);
    // A text with neither kind of separator, such as "12", is read as a date field.
    if (!text.empty() && !hasDate && !hasTime)
    {
        hasDate = true;
    }

    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(now, year, month, day);
    bool dateEntered = false;
    bool timeEntered = false;
    bool failed = false;
    TDateTime result = DateOf(now);
    String rest = text;

    if (hasDate)
    {
        // "/" in a format stands for the date separator.
        String format = UpperCase(settings.ShortDateFormat);
        for (wchar_t& c : format)
        {
            c = c == L'/' ? settings.DateSeparator : c;
        }
        String built;
        String token;
        String part;
        // Each format field consumes one part of the text. For example, with format "dd/MM/yyyy",
        // separator '.' and today 2003-03-12, "5.3" builds "5.3.2003". Because the date fields
        // take their parts first, the rest of "12.3.2003 9:30" is "9:30" for the time loop below.
        for (NextToken(format, settings.DateSeparator, token); !token.empty();
             NextToken(format, settings.DateSeparator, token))
        {
            NextToken(rest, settings.DateSeparator, part);
            if (!part.empty())
            {
                dateEntered = true;
                int number = 0;
                // The two-digit-year pivot applies to a year of one or two digits only, so a year
                // typed in full under a "yy" format stays what it is.
                if (token[0] == L'Y' && token.size() == 2 && part.size() <= 2 && TryStrToInt(part, number))
                {
                    // A year of 40 or more lands in the 1900s, and anything lower in the 2000s.
                    // For example, "39" becomes 2039 and "40" becomes 1940.
                    part = Format(L"%.4d", {number >= 40 ? number + 1900 : number + 2000});
                }
                else if (token[0] == L'M' && token.size() == 3)
                {
                    // A three-letter month field accepts the locale's short month name, matched
                    // without case, and replaces it by its two-digit number.
                    for (int m = 1; m <= 12; ++m)
                    {
                        if (UpperCase(settings.ShortMonthNames[static_cast<std::size_t>(m - 1)]) ==
                            UpperCase(part))
                        {
                            part = TwoDigits(m);
                        }
                    }
                }
                built += part;
            }
            else if (token[0] == L'Y')
            {
                // A missing year is this year, in four digits under a "yyyy" field and two
                // otherwise.
                built += token.size() == 4 ? Format(L"%d", {year}) : TwoDigits(year % 100);
            }
            else
            {
                built += TwoDigits(token[0] == L'M' ? month : day);
            }
            built += settings.DateSeparator;
        }
        // Removes the separator added after the last field.
        built.pop_back();
        // The fields are in the order of the short date format; month names are numbers by now.
        TFormatSettings numeric = settings;
        numeric.ShortDateFormat = L"";
        for (wchar_t c : UpperCase(settings.ShortDateFormat))
        {
            if (c == L'D' || c == L'M' || c == L'Y')
            {
                const String field = c == L'Y' ? L"yyyy" : (c == L'M' ? L"mm" : L"dd");
                if (numeric.ShortDateFormat.find(field) == String::npos)
                {
                    numeric.ShortDateFormat += (numeric.ShortDateFormat.empty() ? L"" : L"/") + field;
                }
            }
        }
        failed = !TryStrToDate(built, result, numeric);
    }
    // The range check also applies to today's date when no date was typed.
    if (!failed && (result < firstValidDay || result > lastValidDay))
    {
        failed = true;
    }

    if (hasTime)
    {
        String format = UpperCase(settings.LongTimeFormat);
        const bool twelveHour = format.find(L"AMPM") != String::npos;
        String built;
        String token;
        String part;
        bool designator = false;
        // LongTimeFormat is split on ':' itself, so its tokens are H, M or N, S and AMPM, while
        // the typed text is split on the locale's time separator.
        for (NextToken(format, L':', token); !token.empty(); NextToken(format, L':', token))
        {
            NextToken(rest, settings.TimeSeparator, part);
            designator = false;
            if (!part.empty())
            {
                timeEntered = true;
                const wchar_t first = Upper(part[0]);
                const wchar_t last = Upper(part.back());
                // A part starting with the AM or PM letter is the designator. It replaces the
                // separator last added by a space and the full designator string. For example,
                // "9:30 pm" with "hh:mm:ss AMPM" builds "9:30 PM", and the final trim removes the
                // separator that follows.
                if (IsAscii(part[0]) && ((am != L'\0' && first == am) || (pm != L'\0' && first == pm)))
                {
                    if (!built.empty())
                    {
                        built.pop_back();
                    }
                    built += L" " + UpperCase(first == am ? settings.TimeAMString : settings.TimePMString);
                    designator = true;
                }
                else
                {
                    // A designator letter glued to the end, as in "30p", is replaced in place by
                    // the full designator string.
                    if (IsAscii(part.back()) && ((am != L'\0' && last == am) || (pm != L'\0' && last == pm)))
                    {
                        part.pop_back();
                        part += UpperCase(last == am ? settings.TimeAMString : settings.TimePMString);
                    }
                    built += part;
                }
            }
            else if (token[0] == L'H')
            {
                // A missing hour is 12 under a twelve-hour format and 00 otherwise. Minutes and
                // seconds left out become 00.
                built += twelveHour ? L"12" : L"00";
            }
            else if (token[0] == L'M' || token[0] == L'N' || token[0] == L'S')
            {
                built += L"00";
            }
            built += designator ? L' ' : settings.TimeSeparator;
        }
        if (!built.empty())
        {
            built.pop_back();
        }
        built = Trim(built);
        // Removes separators that were left at the end by fields added with no part typed.
        while (!built.empty() && built.back() == settings.TimeSeparator)
        {
            built.pop_back();
        }
        // A time is parsed only when some part was typed. Otherwise the date keeps its midnight.
        if (timeEntered)
        {
            TDateTime time = 0;
            if (TryStrToTime(built, time, settings))
            {
                result = DateOf(result) + time;
            }
            else
            {
                failed = true;
            }
        }
    }
    else if (dateEntered)
    {
        // A typed date without a time keeps the current time of day.
        result = DateOf(result) + TimeOf(now);
    }

    // With nothing entered, the caller gets today or 0, and no range error is raised even when
    // today is out of range.
    if (!dateEntered && !timeEntered)
    {
        return DefaultToday ? DateOf(now) : 0;
    }
    if (failed)
    {
        Raise(14665, {Text, DateToStr(firstValidDay), DateToStr(lastValidDay)});
    }
    return result;
}

String DisplayDateFormat()
{
    const String& format = FormatSettings().ShortDateFormat;
    String result;
    for (std::size_t i = 0; i < format.size();)
    {
        const wchar_t c = Upper(format[i]);
        // Fields are turned into fixed-width ones, and unsupported lengths are dropped: M up to
        // two letters gives "mm" and three gives "mmm", D up to two gives "dd", and Y must be two
        // or four. For example, "d/M/yyyy" becomes "dd/mm/yyyy".
        const std::size_t run = c == L'M' || c == L'D' || c == L'Y' ? CharRunLength(c, i, format) : 1;
        if (c == L'M')
        {
            result += run <= 2 ? L"mm" : (run == 3 ? L"mmm" : L"");
        }
        else if (c == L'D')
        {
            result += run <= 2 ? L"dd" : L"";
        }
        else if (c == L'Y')
        {
            result += run == 2 ? L"yy" : (run == 4 ? L"yyyy" : L"");
        }
        else
        {
            result += format[i];
        }
        i += run;
    }
    return result;
}

String DisplayTimeFormat()
{
    const String& format = FormatSettings().LongTimeFormat;
    const String upper = UpperCase(format);
    String result;
    for (std::size_t i = 0; i < format.size();)
    {
        // "AMPM" is kept as it is, and the single character after it, if any, is written as a
        // space.
        if (upper.compare(i, 4, L"AMPM") == 0)
        {
            result += L"AMPM";
            i += 4;
            if (i < format.size())
            {
                result += L' ';
                ++i;
            }
            continue;
        }
        const wchar_t c = Upper(format[i]);
        // The platform writes minutes as "n"; the locale's "m" after an hour is the same field.
        if (c == L'H' || c == L'M' || c == L'N' || c == L'S')
        {
            // A whole run of one field letter becomes one two-letter field. For example, "h:nn:s"
            // becomes "hh:nn:ss".
            result += c == L'H' ? L"hh" : (c == L'S' ? L"ss" : (c == L'N' ? L"nn" : L"mm"));
            i += CharRunLength(c, i, format);
            continue;
        }
        result += format[i++];
    }
    return result;
}

String DisplayDateTimeFormat()
{
    return DisplayDateFormat() + L" " + DisplayTimeFormat();
}

String DateToDisplayStr(TDateTime Value)
{
    return FormatDateTime(DisplayDateFormat(), Value);
}

String DateTimeToDisplayStr(TDateTime Value)
{
    return FormatDateTime(DisplayDateTimeFormat(), Value);
}
