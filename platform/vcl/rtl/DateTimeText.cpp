/*
 * Turns TDateTime values into text by format patterns and reads dates and times back from text.
 * Formatting decodes the value once into fields, then walks the pattern run by run, each run of
 * one letter (any case) becoming one field, quoted text copied, and "/" and ":" printed as the
 * settings' separators. Reading uses a Scanner over the text: ScanDate takes up to three numbers
 * split by the date separator and orders them as the short date format does, and ScanTime takes
 * hours to milliseconds and an AM/PM marker. The Try functions need the whole text, trailing
 * blanks aside, to be consumed; the Str functions throw EConvertError where those fail.
 */
#include "vcl/rtl/DateTimeText.h"

#include "vcl/rtl/Clock.h"
#include "vcl/rtl/SysExceptions.h"

#include <cwctype>

namespace
{
String Number(int prmValue, int prmMinDigits)
{
    // Pads the magnitude, then puts the sign in front: Number(-5, 2) is "-05", and Number(123, 2)
    // stays "123".
    String digits = std::to_wstring(prmValue < 0 ? -prmValue : prmValue);
    if (static_cast<int>(digits.size()) < prmMinDigits)
    {
        digits.insert(0, static_cast<std::size_t>(prmMinDigits) - digits.size(), L'0');
    }
    return prmValue < 0 ? L"-" + digits : digits;
}

bool StartsWithNoCase(const String& prmText, std::size_t prmAt, const wchar_t* prmWhat)
{
    // Compares upper-cased characters; running out of text fails, and an empty prmWhat always
    // matches.
    for (std::size_t k = 0; prmWhat[k] != 0; ++k)
    {
        if (prmAt + k >= prmText.size() || std::towupper(static_cast<wint_t>(prmText[prmAt + k])) !=
                                               std::towupper(static_cast<wint_t>(prmWhat[k])))
        {
            return false;
        }
    }
    return true;
}

class Formatter
{
public:
    Formatter(TDateTime prmValue, const TFormatSettings& prmSettings) : settings_(prmSettings)
    {
        // Both decoders round to the millisecond, so every field comes from the same rounded
        // value.
        DecodeDate(prmValue, year_, month_, day_);
        DecodeTime(prmValue, hour_, minute_, second_, milli_);
    }

    String Run(const String& prmFormat, int prmDepth)
    {
        // The pattern is scanned once to know whether hours are shown on a 12-hour clock.
        const bool twelveHour = HasAmPm(prmFormat);
        String out;
        bool lastWasHour = false;
        for (std::size_t i = 0; i < prmFormat.size();)
        {
            const wchar_t c = prmFormat[i];
            const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            std::size_t run = 1;
            // A run is the following letters equal to c ignoring case, so "Mm" is one run of two.
            while (i + run < prmFormat.size() &&
                   std::towlower(static_cast<wint_t>(prmFormat[i + run])) == static_cast<wint_t>(lower))
            {
                ++run;
            }
            // Quoted text is copied without its quotes; with no closing quote the rest of the
            // pattern is copied.
            if (c == L'"' || c == L'\'')
            {
                std::size_t end = prmFormat.find(c, i + 1);
                if (end == String::npos)
                {
                    end = prmFormat.size();
                }
                out += prmFormat.substr(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (lower == L'a')
            {
                // AmPm consumes the marker itself and moves i past it.
                out += AmPm(prmFormat, i);
                continue;
            }
            bool isHour = false;
            switch (lower)
            {
            case L'd':
                if (run >= 5)
                {
                    // Five or more d insert the short date format; the depth limit stops a short
                    // date format that itself contains ddddd from expanding without end.
                    if (prmDepth < 2)
                    {
                        out += Run(settings_.ShortDateFormat, prmDepth + 1);
                    }
                    run = 5;
                }
                else
                {
                    run = run > 2 ? 2 : run;
                    out += Number(day_, static_cast<int>(run));
                }
                break;
            case L'm':
                // ":" and "/" leave lastWasHour as it was, so "hh:mm" shows minutes while "mm/dd"
                // shows the month.
                if (lastWasHour && run <= 2)
                {
                    out += Number(minute_, static_cast<int>(run));
                }
                else if (run >= 3)
                {
                    run = 3;
                    // Month names come from the settings; a month outside 1..12, such as the zero
                    // of a decode before the calendar, shows nothing.
                    out += month_ >= 1 && month_ <= 12
                               ? settings_.ShortMonthNames[static_cast<std::size_t>(month_ - 1)]
                               : String();
                }
                else
                {
                    out += Number(month_, static_cast<int>(run));
                }
                break;
            case L'y':
                if (run >= 3)
                {
                    run = run >= 4 ? run : 4;
                    out += Number(year_, 4);
                }
                else
                {
                    run = 2;
                    // Two digits of the year: a year ending in 07 gives "07".
                    out += Number(year_ % 100, 2);
                }
                break;
            case L'h':
            {
                run = run > 2 ? 2 : run;
                int hour = hour_;
                if (twelveHour)
                {
                    // On a 12-hour pattern hour 0 shows as 12 and hour 13 as 1.
                    hour = hour_ % 12;
                    if (hour == 0)
                    {
                        hour = 12;
                    }
                }
                out += Number(hour, static_cast<int>(run));
                isHour = true;
                break;
            }
            case L'n':
                run = run > 2 ? 2 : run;
                out += Number(minute_, static_cast<int>(run));
                break;
            case L's':
                run = run > 2 ? 2 : run;
                out += Number(second_, static_cast<int>(run));
                break;
            case L'z':
                // z gives at least one digit, zzz three: 7 ms shows as "7" or "007".
                run = run >= 3 ? 3 : 1;
                out += Number(milli_, static_cast<int>(run));
                break;
            case L'/':
                // The settings decide what "/" and ":" print, whatever the pattern says.
                out += settings_.DateSeparator;
                ++i;
                continue;
            case L':':
                out += settings_.TimeSeparator;
                ++i;
                continue;
            default:
                run = 1;
                out += c;
                // Blanks and punctuation between the hour and an "m" keep the minute meaning.
                i += run;
                continue;
            }
            // Any field but h clears lastWasHour, so in "hh ss mm" the mm is the month.
            lastWasHour = isHour;
            i += run;
        }
        return out;
    }

private:
    static bool HasAmPm(const String& prmFormat)
    {
        for (std::size_t i = 0; i < prmFormat.size(); ++i)
        {
            // Any position of the pattern counts, so one marker switches every h in it to the
            // 12-hour clock.
            if (StartsWithNoCase(prmFormat, i, L"am/pm") || StartsWithNoCase(prmFormat, i, L"a/p") ||
                StartsWithNoCase(prmFormat, i, L"ampm"))
            {
                return true;
            }
        }
        return false;
    }

    String AmPm(const String& prmFormat, std::size_t& prmAt)
    {
        const bool pm = hour_ >= 12;
        if (StartsWithNoCase(prmFormat, prmAt, L"am/pm"))
        {
            // Only the case of the first letter decides the output's case: "Am/pm" prints "AM" or
            // "PM".
            const bool upper = prmFormat[prmAt] == L'A';
            prmAt += 5;
            return pm ? (upper ? L"PM" : L"pm") : (upper ? L"AM" : L"am");
        }
        if (StartsWithNoCase(prmFormat, prmAt, L"a/p"))
        {
            const bool upper = prmFormat[prmAt] == L'A';
            prmAt += 3;
            return pm ? (upper ? L"P" : L"p") : (upper ? L"A" : L"a");
        }
        if (StartsWithNoCase(prmFormat, prmAt, L"ampm"))
        {
            prmAt += 4;
            // This form prints the settings' strings, whatever its own case.
            return pm ? settings_.TimePMString : settings_.TimeAMString;
        }
        // An "a" that starts no marker is copied as written.
        ++prmAt;
        return String(1, prmFormat[prmAt - 1]);
    }

    // Held by reference: the settings must outlive the formatter, which FormatDateTime builds and
    // runs in one expression.
    const TFormatSettings& settings_;
    int year_ = 0, month_ = 0, day_ = 0;
    int hour_ = 0, minute_ = 0, second_ = 0, milli_ = 0;
};

// A small scanner over the text being read.
class Scanner
{
public:
    explicit Scanner(const String& prmText) : text_(prmText) {}

    void SkipBlanks()
    {
        // Only spaces count as blanks; a tab is not skipped.
        while (pos_ < text_.size() && text_[pos_] == L' ')
        {
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    bool Take(wchar_t prmChar)
    {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == prmChar)
        {
            ++pos_;
            return true;
        }
        return false;
    }
    bool TakeNoCase(const String& prmWord)
    {
        SkipBlanks();
        // An empty word never matches, so an empty AM or PM setting falls through to the plain
        // "AM"/"PM" checks.
        if (!prmWord.empty() && StartsWithNoCase(text_, pos_, prmWord.c_str()))
        {
            pos_ += prmWord.size();
            return true;
        }
        return false;
    }
    // Up to prmMaxDigits decimal digits; the count read goes to prmDigits.
    bool Number(int& prmValue, int& prmDigits, int prmMaxDigits = 4)
    {
        SkipBlanks();
        prmValue = 0;
        prmDigits = 0;
        // Stops at prmMaxDigits and leaves further digits for the next read: "12345" with a limit
        // of 4 reads 1234.
        while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9' && prmDigits < prmMaxDigits)
        {
            prmValue = prmValue * 10 + (text_[pos_] - L'0');
            ++pos_;
            ++prmDigits;
        }
        return prmDigits > 0;
    }

private:
    // A reference to the caller's text: the scanner must not outlive it.
    const String& text_;
    std::size_t pos_ = 0;
};

// The order of day, month and year in the short date format: "DMY", "MDY" or "YMD".
String DateOrder(const String& prmFormat)
{
    String order;
    bool inQuote = false;
    for (wchar_t c : prmFormat)
    {
        if (c == L'"' || c == L'\'')
        {
            inQuote = !inQuote;
            continue;
        }
        const wchar_t u = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        // Each letter counts at its first unquoted occurrence: "yyyy/mm/dd" gives "YMD", "d.m.yy"
        // gives "DMY".
        if (!inQuote && (u == L'D' || u == L'M' || u == L'Y') && order.find(u) == String::npos)
        {
            order += u;
        }
    }
    // A format lacking any of the three letters falls back to MDY.
    return order.size() == 3 ? order : String(L"MDY");
}

int FullYear(int prmYear, int prmDigits)
{
    // Three or more digits are taken as written: "0024" is the year 24.
    if (prmDigits > 2)
    {
        return prmYear;
    }
    int currentYear = 0, month = 0, day = 0;
    DecodeDate(Now(), currentYear, month, day);
    // Two digits or fewer land in the hundred years starting 50 years before the clock's year:
    // with the year 2050 the window is 2000, so "30" gives 2030 and "99" gives 2099; with 2060 the
    // window is 2010, so "05" gives 2005, then 2105.
    const int window = currentYear - 50;
    int year = (window / 100) * 100 + prmYear;
    if (year < window)
    {
        year += 100;
    }
    return year;
}

bool ScanDate(Scanner& prmScan, const TFormatSettings& prmSettings, TDateTime& prmResult)
{
    const String order = DateOrder(prmSettings.ShortDateFormat);
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    for (; count < 3; ++count)
    {
        // The date separator is needed between numbers, blanks allowed around it; the first
        // missing separator ends the date.
        if (count > 0 && !prmScan.Take(prmSettings.DateSeparator))
        {
            break;
        }
        if (!prmScan.Number(values[count], digits[count]))
        {
            return false;
        }
    }
    int year = 0, month = 0, day = 0;
    if (count == 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Numbers go to fields in the short format's order: with "DMY", "5/3/24" is day 5,
            // month 3, year FullYear(24, 2).
            switch (order[static_cast<std::size_t>(k)])
            {
            case L'D':
                day = values[k];
                break;
            case L'M':
                month = values[k];
                break;
            default:
                year = FullYear(values[k], digits[k]);
                break;
            }
        }
    }
    else if (count == 2)
    {
        // Day and month in the format's order, this year.
        int currentMonth = 0, currentDay = 0;
        // Only the year is taken from today; day and month stay as read.
        DecodeDate(Now(), year, currentMonth, currentDay);
        const bool monthFirst = order.find(L'M') < order.find(L'D');
        month = monthFirst ? values[0] : values[1];
        day = monthFirst ? values[1] : values[0];
    }
    else
    {
        return false;
    }
    // TryEncodeDate rejects impossible dates such as day 31 of month 2, and years outside 1..9999.
    return TryEncodeDate(year, month, day, prmResult);
}

bool ScanTime(Scanner& prmScan, const TFormatSettings& prmSettings, TDateTime& prmResult)
{
    int hour = 0, minute = 0, second = 0, milli = 0, digits = 0;
    // Hours, minutes and seconds read at most two digits each, milliseconds three.
    if (!prmScan.Number(hour, digits, 2))
    {
        return false;
    }
    bool hasMinutes = false;
    if (prmScan.Take(prmSettings.TimeSeparator))
    {
        if (!prmScan.Number(minute, digits, 2))
        {
            return false;
        }
        hasMinutes = true;
        if (prmScan.Take(prmSettings.TimeSeparator))
        {
            if (!prmScan.Number(second, digits, 2))
            {
                return false;
            }
            // Milliseconds follow the settings' decimal separator or a period.
            if (prmScan.Take(prmSettings.DecimalSeparator) || prmScan.Take(L'.'))
            {
                if (!prmScan.Number(milli, digits, 3))
                {
                    return false;
                }
            }
        }
    }
    bool pm = false;
    bool marked = false;
    // The settings' marker strings are tried before the plain "AM" and "PM".
    if (prmScan.TakeNoCase(prmSettings.TimeAMString) || prmScan.TakeNoCase(L"AM"))
    {
        marked = true;
    }
    else if (prmScan.TakeNoCase(prmSettings.TimePMString) || prmScan.TakeNoCase(L"PM"))
    {
        marked = true;
        pm = true;
    }
    if (!hasMinutes && !marked)
    {
        // A lone number is not a time.
        return false;
    }
    if (marked)
    {
        // A marked hour must be 1 to 12: "12 am" gives 0, "12 pm" gives 12, "3 pm" gives 15.
        if (hour < 1 || hour > 12)
        {
            return false;
        }
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Unmarked hours are checked here, 0 to 23.
    return TryEncodeTime(hour, minute, second, milli, prmResult);
}

[[noreturn]] void Fail(const String& prmText, const wchar_t* prmWhat)
{
    throw EConvertError(L"'" + prmText + L"' is not a valid " + prmWhat);
}
} // namespace

String FormatDateTime(const String& prmFormat, TDateTime prmValue, const TFormatSettings& prmSettings)
{
    return Formatter(prmValue, prmSettings).Run(prmFormat, 0);
}

String FormatDateTime(const String& prmFormat, TDateTime prmValue)
{
    return FormatDateTime(prmFormat, prmValue, FormatSettings());
}

String DateToStr(TDateTime prmValue, const TFormatSettings& prmSettings)
{
    // "ddddd" expands to the settings' short date format.
    return FormatDateTime(L"ddddd", prmValue, prmSettings);
}

String DateToStr(TDateTime prmValue)
{
    return DateToStr(prmValue, FormatSettings());
}

String TimeToStr(TDateTime prmValue, const TFormatSettings& prmSettings)
{
    return FormatDateTime(prmSettings.LongTimeFormat, prmValue, prmSettings);
}

String TimeToStr(TDateTime prmValue)
{
    return TimeToStr(prmValue, FormatSettings());
}

String DateTimeToStr(TDateTime prmValue, const TFormatSettings& prmSettings)
{
    String text = DateToStr(prmValue, prmSettings);
    // Midnight shows the date alone; TimeOf rounds to the millisecond, so values within half a
    // millisecond of midnight do too.
    if (TimeOf(prmValue) != 0)
    {
        text += L" " + TimeToStr(prmValue, prmSettings);
    }
    return text;
}

String DateTimeToStr(TDateTime prmValue)
{
    return DateTimeToStr(prmValue, FormatSettings());
}

bool TryStrToDate(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings)
{
    Scanner scan(prmText);
    TDateTime date = 0;
    if (!ScanDate(scan, prmSettings, date))
    {
        return false;
    }
    // Trailing blanks are allowed; any other leftover text fails, and prmResult stays untouched on
    // failure.
    scan.SkipBlanks();
    if (!scan.AtEnd())
    {
        return false;
    }
    prmResult = date;
    return true;
}

bool TryStrToTime(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings)
{
    Scanner scan(prmText);
    TDateTime time = 0;
    if (!ScanTime(scan, prmSettings, time))
    {
        return false;
    }
    scan.SkipBlanks();
    if (!scan.AtEnd())
    {
        return false;
    }
    prmResult = time;
    return true;
}

bool TryStrToDateTime(const String& prmText, TDateTime& prmResult, const TFormatSettings& prmSettings)
{
    Scanner scan(prmText);
    TDateTime date = 0;
    if (!ScanDate(scan, prmSettings, date))
    {
        return false;
    }
    TDateTime time = 0;
    scan.SkipBlanks();
    // The time is optional; any text after the date must be a whole time.
    if (!scan.AtEnd() && !ScanTime(scan, prmSettings, time))
    {
        return false;
    }
    scan.SkipBlanks();
    if (!scan.AtEnd())
    {
        return false;
    }
    prmResult = date + time;
    return true;
}

TDateTime StrToDate(const String& prmText, const TFormatSettings& prmSettings)
{
    TDateTime result = 0;
    if (!TryStrToDate(prmText, result, prmSettings))
    {
        Fail(prmText, L"date");
    }
    return result;
}

TDateTime StrToDate(const String& prmText)
{
    return StrToDate(prmText, FormatSettings());
}

TDateTime StrToTime(const String& prmText, const TFormatSettings& prmSettings)
{
    TDateTime result = 0;
    if (!TryStrToTime(prmText, result, prmSettings))
    {
        Fail(prmText, L"time");
    }
    return result;
}

TDateTime StrToTime(const String& prmText)
{
    return StrToTime(prmText, FormatSettings());
}

TDateTime StrToDateTime(const String& prmText, const TFormatSettings& prmSettings)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(prmText, result, prmSettings))
    {
        Fail(prmText, L"date and time");
    }
    return result;
}

TDateTime StrToDateTime(const String& prmText)
{
    return StrToDateTime(prmText, FormatSettings());
}
