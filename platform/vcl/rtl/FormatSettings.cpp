/*
 * Builds TFormatSettings from a Qt locale and translates the locale's date and time patterns into
 * the platform's tokens. FromLocale reads the separators, the short date and long time patterns,
 * the AM/PM texts and the short month names. Convert walks a pattern run by run, maps each letter
 * run to a token and copies other characters. The date and time separators come from the first
 * non-letter character of each untranslated pattern. FormatSettings() keeps one process-wide
 * instance, built on its first call.
 */
#include "vcl/rtl/FormatSettings.h"

#include <QLocale>
#include <QString>

#include <cwctype>

namespace
{
String FromQt(const QString& prmText)
{
    return prmText.toStdWString();
}

// The first character of the pattern that is neither a letter nor a quote.
wchar_t FirstSeparator(const String& prmPattern, wchar_t prmDefault)
{
    // For example, "dd.MM.yyyy" gives '.' and "h:mm:ss AP" gives ':'. A pattern made only of
    // letters, quotes and spaces gets prmDefault.
    for (wchar_t c : prmPattern)
    {
        if (!iswalpha(static_cast<wint_t>(c)) && c != L'\'' && c != L' ')
        {
            return c;
        }
    }
    return prmDefault;
}

TFormatSettings FromLocale(const QLocale& prmLocale)
{
    TFormatSettings settings;
    const QString decimal = prmLocale.decimalPoint();
    const QString group = prmLocale.groupSeparator();
    // Only the first character of each locale text is kept. An empty text falls back to '.' or
    // ','.
    settings.DecimalSeparator = decimal.isEmpty() ? L'.' : static_cast<wchar_t>(decimal.at(0).unicode());
    settings.ThousandSeparator = group.isEmpty() ? L',' : static_cast<wchar_t>(group.at(0).unicode());
    const String datePattern = FromQt(prmLocale.dateFormat(QLocale::ShortFormat));
    // The long time format is used, so seconds are included when the locale shows them.
    const String timePattern = FromQt(prmLocale.timeFormat(QLocale::LongFormat));
    settings.ShortDateFormat = LocaleDatePatternToTokens(datePattern);
    settings.LongTimeFormat = LocaleTimePatternToTokens(timePattern);
    settings.DateSeparator = FirstSeparator(datePattern, L'/');
    settings.TimeSeparator = FirstSeparator(timePattern, L':');
    // Locales without AM text keep the default "AM" and "PM".
    if (!prmLocale.amText().isEmpty())
    {
        settings.TimeAMString = FromQt(prmLocale.amText());
        settings.TimePMString = FromQt(prmLocale.pmText());
    }
    for (int month = 1; month <= 12; ++month)
    {
        // Qt numbers months from 1, while the array starts at 0.
        settings.ShortMonthNames[static_cast<std::size_t>(month - 1)] =
            FromQt(prmLocale.monthName(month, QLocale::ShortFormat));
    }
    return settings;
}

// Copies a run of one letter as the same run of another; returns the run's length.
std::size_t RunLength(const String& prmPattern, std::size_t prmAt)
{
    // Counts the equal characters from prmAt onward, so "yyyy" at 0 gives 4. The result is at
    // least 1 while prmAt is in range.
    std::size_t end = prmAt;
    while (end < prmPattern.size() && prmPattern[end] == prmPattern[prmAt])
    {
        ++end;
    }
    return end - prmAt;
}

// prmTime allows a marker to be appended for 12-hour patterns. For example, "h:mm:ss AP" becomes
// "h:nn:ss AMPM", and "dd.MM.yyyy" becomes "dd.mm.yyyy".
String Convert(const String& prmPattern, bool prmTime)
{
    String result;
    bool twelveHour = false;
    for (std::size_t i = 0; i < prmPattern.size();)
    {
        const wchar_t c = prmPattern[i];
        const std::size_t run = RunLength(prmPattern, i);
        if (c == L'\'')
        {
            // Quoted literal text.
            std::size_t end = prmPattern.find(L'\'', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (end == String::npos)
            {
                end = prmPattern.size();
            }
            const String literal = prmPattern.substr(i + 1, end - i - 1);
            // Empty quotes ('') add nothing.
            if (!literal.empty())
            {
                result += L'"' + literal + L'"';
            }
            i = end + 1;
            continue;
        }
        switch (c)
        {
        case L'd':
            result += run >= 2 ? L"dd" : L"d";
            break;
        case L'M':
            // Three or more M's give "mmm", the short month name.
            result += run >= 3 ? L"mmm" : (run == 2 ? L"mm" : L"m");
            break;
        case L'y':
            // One or two y's give the two-digit year; three or more give the four-digit year.
            result += run >= 3 ? L"yyyy" : L"yy";
            break;
        case L'H':
            result += run >= 2 ? L"hh" : L"h";
            break;
        case L'h':
            result += run >= 2 ? L"hh" : L"h";
            twelveHour = true;
            break;
        case L'm':
            // Locale minutes ("m") become "n", because "m" is the month token here.
            result += run >= 2 ? L"nn" : L"n";
            break;
        case L's':
            result += run >= 2 ? L"ss" : L"s";
            break;
        case L'A':
        case L'a':
            // "AP", "ap", "A" or "a": the marker.
            result += L"AMPM";
            twelveHour = true;
            // The P of "AP" is skipped: ++i plus the run of one moves past both letters.
            if (i + run < prmPattern.size() && (prmPattern[i + run] == L'P' || prmPattern[i + run] == L'p'))
            {
                ++i;
            }
            break;
        case L't':
        case L'z':
        case L'Z':
            // Time zone and milliseconds have no place in the platform's formats.
            break;
        default:
            // Other letters and separators are copied unchanged, run by run.
            result.append(run, c);
            break;
        }
        i += run;
    }
    // In time patterns only, a 12-hour "h" with no marker gets " AMPM" appended.
    if (prmTime && twelveHour && result.find(L"AMPM") == String::npos)
    {
        result += L" AMPM";
    }
    // The result goes through Trim. For example, "HH:mm:ss t" reaches it as "hh:nn:ss ".
    return Trim(result);
}
} // namespace

String LocaleDatePatternToTokens(const String& prmPattern)
{
    return Convert(prmPattern, false);
}

String LocaleTimePatternToTokens(const String& prmPattern)
{
    return Convert(prmPattern, true);
}

TFormatSettings TFormatSettings::Invariant()
{
    return TFormatSettings();
}

TFormatSettings TFormatSettings::FromSystemLocale()
{
    return FromLocale(QLocale::system());
}

TFormatSettings TFormatSettings::FromLocaleName(const String& prmName)
{
    return FromLocale(QLocale(QString::fromStdWString(prmName)));
}

TFormatSettings& FormatSettings()
{
    // Initialised once, on the first call. The returned reference is mutable, so assigning to it
    // changes the default for every later conversion that takes no settings.
    static TFormatSettings display = TFormatSettings::FromSystemLocale();
    return display;
}
