#pragma once
// Separators and formats for the conversions, in the platform's tokens (d, m, y, h, n, s, AM/PM).
// One display instance is read from the environment's locale at first use and never refreshed;
// tests assign it. Conversions that need a fixed format take an explicit value instead of
// changing the display instance.
#include "vcl/rtl/VclString.h"

#include <array>

struct TFormatSettings
{
    wchar_t DecimalSeparator = L'.';
    wchar_t ThousandSeparator = L',';
    wchar_t DateSeparator = L'/';
    wchar_t TimeSeparator = L':';
    String ShortDateFormat = L"mm/dd/yyyy";
    String LongTimeFormat = L"hh:nn:ss";
    String TimeAMString = L"AM";
    String TimePMString = L"PM";
    std::array<String, 12> ShortMonthNames{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                           L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

    // "." and "," with the given date and time layout; the defaults above otherwise.
    static TFormatSettings Invariant();
    // The environment's locale (the system locale of the toolkit), in the platform's tokens.
    static TFormatSettings FromSystemLocale();
    // A locale by name ("de_CH", "en_US"), for tests and tools.
    static TFormatSettings FromLocaleName(const String& prmName);
};

// The display settings of the process.
TFormatSettings& FormatSettings();

// Locale date and time patterns ("dd.MM.yyyy", "h:mm:ss AP") in the platform's tokens.
String LocaleDatePatternToTokens(const String& prmPattern);
String LocaleTimePatternToTokens(const String& prmPattern);
