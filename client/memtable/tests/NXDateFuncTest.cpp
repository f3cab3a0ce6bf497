// The duration, date and number texts of the dataset fields, under a fixed locale and clock.
#include "memtable/NXDateFunc_UNT.h"
#include "memtable/NXUtilFunctions_UNT.h"

#include "testsupport/ClientTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

// 2026-06-15 10:20:30.
TDateTime Noon()
{
    // The time of day is 37230 of the 86400 seconds in a day, about 0.4309, added to the date's
    // day number. Tests subtract the date again to get the clock's time of day.
    return EncodeDate(2026, 6, 15) + (10 * 3600 + 20 * 60 + 30) / 86400.0;
}

// Starts from the invariant settings, so only the short date format, its separator and the time
// format change from case to case.
TFormatSettings Locale(const wchar_t* prmShortDate, wchar_t prmDateSeparator)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = prmShortDate;
    settings.DateSeparator = prmDateSeparator;
    // A twelve-hour time with AM/PM, so texts such as 3:04 PM parse to 15:04.
    settings.LongTimeFormat = L"h:nn:ss AMPM";
    return settings;
}

TEST(NXDateFunc, DurationsAsTextAndBack)
{
    const ScopedFormatSettings locale(Locale(L"m/d/yy", L'/'));
    struct Shown
    {
        int digits;
        int unit;
        double seconds;
        const wchar_t* text;
    };
    // With unit 0 the expected unit follows the size of the value (h, min, s, y, w), while unit 2
    // keeps 5400 s in minutes and unit 6 gives months. The digits set the decimals, as in 1.50
    // with 2. The text 68.1 y for 3e9 s is what 2147483647 s gives at 365-day years (2147483647 /
    // 31536000 ≈ 68.1), so the shown value stops near the 32-bit range.
    const Shown shown[] = {
        {0, 0, 7200, L"2 h"},    {1, 0, 5400, L"1.5 h"},
        {0, 0, -120, L"-2 min"}, {1, 0, 0.5, L"0.5 s"},
        {0, 2, 5400, L"90 min"}, {1, 0, 3e9, L"68.1 y"},
        {0, 0, 604800, L"1 w"},  {2, 6, 2628000 * 1.5, L"1.50 mo"},
    };
    for (const Shown& c : shown)
    {
        EXPECT_EQ(DurationToStr(c.digits, c.unit, c.seconds), c.text) << c.seconds;
    }

    struct Typed
    {
        const wchar_t* text;
        int defaultUnit;
        std::optional<double> seconds;
        const wchar_t* message;
    };
    // The default unit applies only when the text has no unit: "5400" under unit 0 gives seconds
    // and "90" under unit 2 gives minutes. "1000 y" expects 2147483646, far below its exact value.
    // An empty text gives 0, and the error message shows the unit in lower case.
    const Typed typed[] = {
        {L"90 min", 0, 5400, nullptr},
        {L"1.5h", 0, 5400, nullptr},
        {L"5400", 0, 5400, nullptr},
        {L"90", 2, 5400, nullptr},
        {L"  -3 d ", 0, -259200, nullptr},
        {L"1000 y", 0, 2147483646, nullptr},
        {L"", 3, 0, nullptr},
        // The unit is checked before the number.
        {L"2 x", 0, std::nullopt, L"Invalid duration unit: x."},
        {L"2 HOURS", 0, std::nullopt, L"Invalid duration unit: hours."},
        {L"h", 0, std::nullopt, L"Invalid duration: .h."},
        {L"1.2.3 s", 0, std::nullopt, L"Invalid duration: .1.2.3 s."},
    };
    for (const Typed& c : typed)
    {
        SCOPED_TRACE(StringToUtf8(c.text));
        if (c.seconds)
        {
            EXPECT_EQ(StrToDuration(c.text, c.defaultUnit), *c.seconds);
            continue;
        }
        // A failing row must throw ENXDateFuncException; an exception of any other type is not
        // caught here and fails the test.
        try
        {
            StrToDuration(c.text, c.defaultUnit);
            ADD_FAILURE() << "no exception";
        }
        catch (const ENXDateFuncException& e)
        {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(NXDateFunc, NextTokenCutsAtBlanksAndOneSeparator)
{
    // The expectations trace the cutting. A blank ends the first token before the separator, so
    // the second call returns the empty text in front of '/' and drops it. The fourth call, on an
    // empty rest, again gives an empty token.
    String s = L"12 / 31";
    String token;
    std::vector<String> tokens;
    for (int i = 0; i < 4; ++i)
    {
        NextToken(s, L'/', token);
        tokens.push_back(token);
    }
    EXPECT_EQ(tokens, (std::vector<String>{L"12", L"", L"31", L""}));
    s = L"a//b";
    NextToken(s, L'/', token);
    EXPECT_EQ(token, L"a");
    EXPECT_EQ(s, L"/b") << "only one separator is dropped";
}

TEST(NXDateFunc, TypedDatesAndTimes)
{
    // The clock is fixed so that dates without a time, texts without a year and "*" all resolve
    // against 2026-06-15 10:20:30.
    const FixedClock clock(Noon());
    const TDateTime timeOfDay = Noon() - EncodeDate(2026, 6, 15);
    struct Case
    {
        const wchar_t* shortDate;
        wchar_t separator;
        const wchar_t* text;
        std::optional<TDateTime> expected;
    };
    // The two-digit years 05, 70 and 38 land in 2005, 1970 and 2038. The years 39 and 69 fail
    // whichever century they take, since 1939, 2039, 1969 and 2069 all lie outside the 1/2/1970 to
    // 1/17/2038 range given by the error message. A text without a year takes 2026 from the clock.
    const Case cases[] = {
        {L"m/d/yy", L'/', L"1/2/05", EncodeDate(2005, 1, 2) + timeOfDay},
        {L"m/d/yy", L'/', L"1/2/70", EncodeDate(1970, 1, 2) + timeOfDay},
        {L"m/d/yy", L'/', L"1/17/38", EncodeDate(2038, 1, 17) + timeOfDay},
        {L"m/d/yy", L'/', L"1/1/70", std::nullopt},
        {L"m/d/yy", L'/', L"1/2/69", std::nullopt},
        {L"m/d/yy", L'/', L"1/2/39", std::nullopt},
        {L"m/d/yy", L'/', L"1/2", EncodeDate(2026, 1, 2) + timeOfDay},
        // A year typed in full under a two-digit format keeps its century.
        {L"m/d/yy", L'/', L"1/2/2005", EncodeDate(2005, 1, 2) + timeOfDay},
        {L"m/d/yyyy", L'/', L"12/31/2005", EncodeDate(2005, 12, 31) + timeOfDay},
        {L"m/d/yyyy", L'/', L"12/31/2005 3:04 PM", EncodeDate(2005, 12, 31) + (15 * 60 + 4) / 1440.0},
        {L"m/d/yyyy", L'/', L"3:04 pm", EncodeDate(2026, 6, 15) + (15 * 60 + 4) / 1440.0},
        {L"m/d/yyyy", L'/', L"1/1/1970", std::nullopt},
        {L"m/d/yyyy", L'/', L"13/45/2005", std::nullopt},
        // The A of the month name makes it a text with a time, of which none is given: midnight.
        {L"dd-mmm-yyyy", L'-', L"31-Jan-2005", EncodeDate(2005, 1, 31)},
        {L"dd.mm.yyyy", L'.', L"15.3", EncodeDate(2026, 3, 15) + timeOfDay},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(StringToUtf8(String(c.shortDate) + L" " + c.text));
        const ScopedFormatSettings locale(Locale(c.shortDate, c.separator));
        if (c.expected)
        {
            // EXPECT_NEAR, because the expected values add a fractional time of day and need not
            // match to the last bit.
            EXPECT_NEAR(ParseDateTime(c.text, false), *c.expected, 1e-9);
            continue;
        }
        EXPECT_THROW(ParseDateTime(c.text, false), ENXDateFuncException);
    }

    const ScopedFormatSettings locale(Locale(L"m/d/yyyy", L'/'));
    // An empty text with true gives today's date at midnight, blanks with false give 0, and "*"
    // gives the clock's full date and time.
    EXPECT_EQ(ParseDateTime(L"", true), EncodeDate(2026, 6, 15));
    EXPECT_EQ(ParseDateTime(L"  ", false), 0);
    EXPECT_NEAR(ParseDateTime(L"*", false), Noon(), 1e-6);
    try
    {
        ParseDateTime(L"1/1/1970", true);
        ADD_FAILURE() << "no exception";
    }
    catch (const ENXDateFuncException& e)
    {
        // The bounds in the message are written in the active m/d/yyyy format.
        EXPECT_EQ(e.Message(), L"Invalid date: 1/1/1970 (should be between 1/2/1970 and 1/17/2038).");
    }
}

TEST(NXDateFunc, DisplayFormatsAndNumbers)
{
    struct Case
    {
        const wchar_t* shortDate;
        const wchar_t* longTime;
        const wchar_t* date;
        const wchar_t* time;
    };
    // A single m, d or h widens to two letters, ampm is written in upper case, and the combined
    // format is the date, a space and the time.
    const Case cases[] = {
        {L"m/d/yy", L"h:nn:ss AMPM", L"mm/dd/yy", L"hh:nn:ss AMPM"},
        {L"dd-mmm-yyyy", L"AMPM h:nn:ss", L"dd-mmm-yyyy", L"AMPM hh:nn:ss"},
        {L"dd.mm.yyy", L"hh:nn", L"dd.mm.", L"hh:nn"},
        {L"yyyy-mm-dd", L"h:nn:ss ampm", L"yyyy-mm-dd", L"hh:nn:ss AMPM"},
    };
    for (const Case& c : cases)
    {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.ShortDateFormat = c.shortDate;
        settings.LongTimeFormat = c.longTime;
        const ScopedFormatSettings locale(settings);
        EXPECT_EQ(DisplayDateFormat(), c.date);
        EXPECT_EQ(DisplayTimeFormat(), c.time);
        EXPECT_EQ(DisplayDateTimeFormat(), String(c.date) + L" " + c.time);
    }

    const ScopedFormatSettings locale(TFormatSettings::Invariant());
    // Invariant settings use ',' to group thousands and '.' for decimals; the bool turns the
    // grouping on.
    EXPECT_EQ(FloatToDisplayStr(2, true, 1234.5), L"1,234.50");
    EXPECT_EQ(FloatToDisplayStr(2, false, 1234.5), L"1234.50");
    // 9.99e14 prints in full and 1.5e15 in exponent form, so the switch lies between these two
    // sizes.
    EXPECT_EQ(FloatToDisplayStr(2, true, 1.5e15), L"1.50E+0015");
    EXPECT_EQ(FloatToDisplayStr(0, false, 9.99e14), L"999000000000000");
    EXPECT_EQ(FloatToDisplayStr(1, false, -1.5e15), L"-1.5E15")
        << "a negative value never takes the four-digit exponent";
}

} // namespace
