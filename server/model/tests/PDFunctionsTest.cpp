/*
 * Checks the conversion helpers of PDFunctions: VARIANTs to dates, stamps and strings, dates and
 * stamps to text, the board's current date and clock, units to minutes, splitting delimited text,
 * and XML escaping. Small helpers build VT_DATE VARIANTs, text Variants and dates from year, month
 * and day. Tests that depend on the zone set it with ZoneGuard, and those that read the clock rely
 * on LogCapture's fixed clock.
 */
#include "model/PDFunctions.h"
#include "model/tests/support/LogCapture.h"

#include "com/OleDate.h"

#include "base/tests/ZoneGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a VT_DATE VARIANT from an automation date, a day count as a double where 0.0 is
// 1899/12/30, as the first case shows.
VARIANT Date(DATE prmValue)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = prmValue;
    return v;
}

Variant Text(const wchar_t* prmText)
{
    return Variant(std::wstring(prmText));
}

HCDateEx Ymd(int y, int m, int d)
{
    return HCDateEx::FromYMD(y, m, d);
}
} // namespace

TEST(PDFunctions, VariantToDate)
{
    VARIANT nullValue;
    VariantInit(&nullValue);
    nullValue.vt = VT_NULL;
    VARIANT empty;
    VariantInit(&empty);
    Variant number(45351.0);
    Variant badText = Text(L"not a date");
    Variant isoText = Text(L"2024-02-29");
    Variant slashText = Text(L"2024/02/29");
    VARIANT byRef;
    VariantInit(&byRef);
    DATE referenced = 45351.0;
    byRef.vt = VT_DATE | VT_BYREF;
    byRef.pdate = &referenced;

    // A refused input must leave the output as it was, so every run starts from this date and
    // refused cases expect it back.
    const HCDateEx untouched = Ymd(2000, 1, 1);
    // NULL maps to 1970/01/01, or to 2038/01/01 for an open end; days 0 and 1 and an empty VARIANT
    // fall before 1900 and are refused; a time of day is dropped.
    struct Case
    {
        const char* name;
        const VARIANT* value;
        bool openEnd;
        bool ok;
        HCDateEx expected;
    } cases[] = {
        {"1899/12/30 is before 1900", nullptr, false, false, untouched},
        {"1899/12/31 is before 1900", nullptr, false, false, untouched},
        {"1900/01/01", nullptr, false, true, Ymd(1900, 1, 1)},
        {"leap day with a time", nullptr, false, true, Ymd(2024, 2, 29)},
        {"NULL without open end", &nullValue, false, true, Ymd(1970, 1, 1)},
        {"NULL with open end", &nullValue, true, true, Ymd(2038, 1, 1)},
        {"text yyyy-mm-dd", &isoText, false, true, Ymd(2024, 2, 29)},
        {"text yyyy/mm/dd", &slashText, false, true, Ymd(2024, 2, 29)},
        {"garbage text is refused", &badText, false, false, untouched},
        {"a number changes to a date", &number, false, true, Ymd(2024, 2, 29)},
        {"by reference", &byRef, false, true, Ymd(2024, 2, 29)},
        {"empty is day 0, before 1900", &empty, false, false, untouched},
    };
    // Day 2 is 1900/01/01 and 45351.75 is the leap day at 18:00; these fill the value of the first
    // four cases.
    VARIANT d0 = Date(0.0), d1 = Date(1.0), d2 = Date(2.0), leap = Date(45351.75);
    cases[0].value = &d0;
    cases[1].value = &d1;
    cases[2].value = &d2;
    cases[3].value = &leap;
    for (const auto& c : cases)
    {
        HCDateEx d = untouched;
        EXPECT_EQ(VariantToDate(*c.value, d, c.openEnd), c.ok) << c.name;
        EXPECT_EQ(d, c.expected) << c.name << ": " << d.AsString().ToUtf8();
    }
}

TEST(PDFunctions, VariantToDateTime)
{
    HCDateTimeEx t = HCDateTimeEx::Now();
    VARIANT d = Date(45351.5);
    // 45351.5 is noon of 2024/02/29, read as UTC.
    ASSERT_TRUE(VariantToDateTime(d, t));
    EXPECT_EQ(t.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()), L"2024/02/29 12:00:00");

    // A type it does not take leaves a defined value, never what the caller had.
    Variant number(int32_t{5});
    t = HCDateTimeEx::Now();
    EXPECT_TRUE(VariantToDateTime(number, t));
    EXPECT_TRUE(t.IsNull());
    // A date or text that holds no time is refused: taken as the null stamp it would pass every
    // stale check.
    Variant garbage = Text(L"yesterday");
    t = HCDateTimeEx::Now();
    EXPECT_FALSE(VariantToDateTime(garbage, t));
    EXPECT_TRUE(t.IsNull());
    // NaN, the infinities and any day outside -657434 to 2958465 are refused; the two bounds
    // themselves pass below.
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, -1e308, 1e308, -657435.0, 2958466.0})
    {
        EXPECT_FALSE(VariantToDateTime(Date(value), t)) << value;
    }
    // The first and last days an automation date holds are stamps.
    EXPECT_TRUE(VariantToDateTime(Date(-657434.0), t));
    EXPECT_TRUE(VariantToDateTime(Date(2958465.0), t));

    // A board's stamp as its document writes it reads back to the millisecond, as the client's date
    // and as the document's text, in UTC whatever the server's zone (west of UTC a text read as
    // local time would hide later changes, east of it refuse valid ones); a text of whole seconds
    // means .000.
    const int64_t second = int64_t{1709539506} * 1000;
    // 1709539506 seconds after the epoch is 2024/03/04 08:05:06 UTC, and the extra 7 ms must
    // appear as .007.
    const HCDateTimeEx stamp = HCDateTimeEx::FromUnixMillis(second + 7);
    // A zone west of UTC, one east of it with a half-hour offset, and UTC itself.
    for (const char* zone : {"America/Chicago", "Asia/Kolkata", "UTC"})
    {
        SCOPED_TRACE(zone);
        const ZoneGuard guard(zone);
        EXPECT_EQ(StampToString(stamp), L"2024/03/04 08:05:06.007");
        // A round trip through an automation date taken in UTC keeps the millisecond.
        ASSERT_TRUE(VariantToDateTime(Date(stamp.ToVariantTime(HCTimeZone::GetUTC())), t));
        EXPECT_EQ(t.GetUnixMillis(), second + 7);
        ASSERT_TRUE(VariantToDateTime(Text(StampToString(stamp).c_str()), t));
        EXPECT_EQ(t.GetUnixMillis(), second + 7);
        Variant whole = Text(L"2024/03/04 08:05:06");
        ASSERT_TRUE(VariantToDateTime(whole, t));
        EXPECT_EQ(t.GetUnixMillis(), second);
    }
}

TEST(PDFunctions, VariantToString)
{
    HCString s(L"old");
    // Text is copied as it is, trailing space included.
    VariantToString(s, Text(L"K-1 "));
    EXPECT_EQ(s, L"K-1 ");
    VARIANT n;
    VariantInit(&n);
    n.vt = VT_NULL;
    VariantToString(s, n);
    EXPECT_EQ(s, L"");
    s = L"old";
    // A type other than text or NULL empties the string instead of converting it or keeping the
    // old value.
    VariantToString(s, Variant(int32_t{3}));
    EXPECT_EQ(s, L"");
}

TEST(PDFunctions, DateTexts)
{
    // East of UTC, where the late evening of a UTC day is already the next local day.
    const ZoneGuard zone("Europe/Zurich");
    // The minimum, the maximum and 1970/01/01, the date VariantToDate gives for NULL, are written
    // as empty text, while 2038/01/01, the open-end value, is written.
    struct Case
    {
        HCDateEx date;
        const wchar_t* expected;
    } cases[] = {
        {HCDateEx::minimum, L""},          {HCDateEx::maximum, L""},         {Ymd(1970, 1, 1), L""},
        {Ymd(2024, 2, 29), L"2024/02/29"}, {Ymd(2038, 1, 1), L"2038/01/01"}, {Ymd(1900, 1, 1), L"1900/01/01"},
    };
    for (const auto& c : cases)
    {
        HCString s(L"x");
        DateToString(c.date, s, PD_DATE_FORMAT);
        EXPECT_EQ(s, c.expected);
    }

    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    HCString s(L"x");
    // The epoch stamp and the maximum stamp are written as empty text in either form.
    DateTimeToString(epoch, s, false);
    EXPECT_EQ(s, L"");
    DateTimeToString(HCDateTimeEx::maximum, s, true);
    EXPECT_EQ(s, L"");
    // 23:30 UTC is 00:30 of the next day in Zurich, one hour east in winter, while the full form
    // stays in UTC.
    HCDateTimeEx lateUtc(Ymd(2024, 12, 31), 23, 30, 0, HCTimeZone::GetUTC());
    DateTimeToString(lateUtc, s, false);
    EXPECT_EQ(s, L"2024/12/31 23:30:00");
    DateTimeToString(lateUtc, s, true);
    EXPECT_EQ(s, L"2025/01/01") << "the date-only form is the local date";
}

TEST(PDFunctions, BoardDateAndClock)
{
    const ZoneGuard zone("Europe/Zurich");
    LogCapture fixedClock(0); // 2024/03/04 09:05:06 local, 08:05:06 UTC
    HCDateEx today;
    // Without a set date, today comes from the clock in the local zone.
    GetCurrentDate(today);
    EXPECT_EQ(today, Ymd(2024, 3, 4));
    SetCurrentDate(Ymd(2023, 6, 1));
    GetCurrentDate(today);
    EXPECT_EQ(today, Ymd(2023, 6, 1));
    EXPECT_TRUE(IsBeforeToday(Ymd(2023, 5, 31)));
    EXPECT_FALSE(IsBeforeToday(Ymd(2023, 6, 1)));
    // Setting the null date removes the override, and the clock's date comes back.
    SetCurrentDate(HCDateEx::null);
    GetCurrentDate(today);
    EXPECT_EQ(today, Ymd(2024, 3, 4));

    HCString text;
    FormatCurrentTime(text, PD_DATE_TIME_FORMAT, HCTimeZone::GetLocal());
    EXPECT_EQ(text, L"2024/03/04 09:05:06");
    // Zurich is one hour ahead of UTC in March, hence 09:05 against 08:05.
    FormatCurrentTime(text, PD_DATE_TIME_FORMAT, HCTimeZone::GetUTC());
    EXPECT_EQ(text, L"2024/03/04 08:05:06");
    HCDateTimeEx now;
    EXPECT_TRUE(GetCurrentUTCTime(now));
    EXPECT_EQ(now.GetUnixSeconds(), 1709539506);
}

TEST(PDFunctions, ConvertToMinutes)
{
    // An unknown unit such as 30 yields 0, and a result as small as 6e-8 minutes becomes 0; in
    // each case the preset 7 is overwritten.
    struct Case
    {
        double value;
        int unit;
        double expected;
    } cases[] = {{1.5, PD_HOURS, 90.0}, {45.0, PD_MINUTES, 45.0}, {2.0, 30, 0.0}, {1e-9, PD_HOURS, 0.0}};
    for (const auto& c : cases)
    {
        HCDouble minutes = 7.0;
        ConvertToMinutes(minutes, c.value, c.unit);
        EXPECT_DOUBLE_EQ(minutes.Value(), c.expected) << c.value << " unit " << c.unit;
    }
}

TEST(PDFunctions, SplitString)
{
    // Splitting stops at the first empty field, so "a,,b" gives only "a" and ",a" nothing; a
    // trailing separator adds no part, spaces stay, and the output is cleared first.
    struct Case
    {
        const wchar_t* text;
        std::vector<HCString> parts;
    } cases[] = {
        {L"a,b", {L"a", L"b"}},
        {L"a,", {L"a"}},
        {L"a,,b", {L"a"}},
        {L",a", {}},
        {L"", {}},
        {L"abc", {L"abc"}},
        {L"b,a,b", {L"b", L"a", L"b"}},
        {L"a b,c", {L"a b", L"c"}},
    };
    for (const auto& c : cases)
    {
        std::vector<HCString> parts{L"stale"};
        EXPECT_EQ(SplitString(c.text, parts, L','), static_cast<int>(c.parts.size())) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::set<HCString> set{L"stale"};
    // The return counts every part read, three, while the set keeps the two distinct ones; its
    // stale entry is cleared.
    EXPECT_EQ(SplitStringToSet(L"b,a,b", set, L','), 3) << "duplicates counted";
    EXPECT_EQ(set, (std::set<HCString>{L"a", L"b"}));
}

TEST(PDFunctions, XMLEscapeAndQuote)
{
    // The five XML characters are escaped, an existing entity is escaped again, and trailing
    // spaces are dropped, so all-space text becomes empty.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"a<b & 'c' ", L"a&lt;b &amp; &apos;c&apos;"},
        {L"&amp;", L"&amp;amp;"},
        {L"\"x\">y", L"&quot;x&quot;&gt;y"},
        {L"tail   ", L"tail"},
        {L"   ", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMLEscape(c.text), c.expected) << c.text;
    // QuoteString wraps the text in double quotes without escaping the ones inside.
    EXPECT_EQ(QuoteString(L"a\"b"), L"\"a\"b\"");
}
