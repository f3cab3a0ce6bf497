/*
 * Tests of the date and date-time types: reading texts with and without a format, day arithmetic
 * that stops at the open ends, reading VT_DATE variants, moving between the local zone and UTC,
 * and millisecond stamps that must survive text, variants and a fixed wall clock. Each test that
 * depends on the zone names it through a ZoneGuard at its start, and its expected hours are worked
 * out for that zone.
 */
#include "base/tests/ZoneGuard.h"
#include "halcyn/HCClock.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"

#include "com/Variant.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(HCDateEx, ReadsTextsWithAndWithoutFormat)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* format; // null: no format
        bool ok;
        // Null where ok is false. An accepted text is always written back as YYYY/MM/DD, so
        // 2024/1/5 comes back as 2024/01/05 and a trailing time is dropped.
        const wchar_t* expected;
    } cases[] = {
        {L"2024/02/29", nullptr, true, L"2024/02/29"},
        {L"2024-02-29", nullptr, true, L"2024/02/29"},
        {L"2024/02/29 13:45:00", nullptr, true, L"2024/02/29"},
        {L"2023/02/29", nullptr, false, nullptr},
        {L"2024/13/01", nullptr, false, nullptr},
        {L"2024/1/5", nullptr, true, L"2024/01/05"},
        {L"garbage", nullptr, false, nullptr},
        {L"2024/02/291", nullptr, false, nullptr},
        {L"", nullptr, false, nullptr},
        {L"29.02.2024", L"%d.%m.%Y", true, L"2024/02/29"},
        {L"2024/02/29", L"%d.%m.%Y", false, nullptr},
        {L"1899/12/30", nullptr, true, L"1899/12/30"},
    };
    for (const auto& c : cases)
    {
        // Every case starts from 2000/01/01, so the test can show that a failed read leaves the
        // date unchanged and does not merely return false.
        HCDateEx d = HCDateEx::FromYMD(2000, 1, 1);
        // With no format, both separators and a trailing time are taken. With a format, the text
        // must match it, so 2024/02/29 under %d.%m.%Y is refused.
        bool ok = c.format ? d.FromString(c.text, c.format) : d.FromString(c.text);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(d.AsString(), c.expected) << c.text;
        else
            EXPECT_EQ(d, HCDateEx::FromYMD(2000, 1, 1)) << "a failed read leaves the date alone: " << c.text;
    }
}

TEST(HCDateEx, ArithmeticAndBounds)
{
    HCDateEx d = HCDateEx::FromYMD(2024, 2, 28);
    // 2024 is a leap year, so one day after 02/28 is 02/29 and two days after is 03/01. Going back
    // 59 days crosses February's 28 days and January's 31 and lands on 2023/12/31.
    EXPECT_EQ((d + HCDurationEx(1)).AsString(), L"2024/02/29");
    EXPECT_EQ((d + HCDurationEx(2)).AsString(), L"2024/03/01");
    EXPECT_EQ((d - HCDurationEx(59)).AsString(), L"2023/12/31");
    EXPECT_EQ(HCDateEx::FromYMD(1970, 1, 1).GetDayNumber(), 0);
    EXPECT_EQ(HCDateEx::FromYMD(2024, 3, 4).GetDayOfWeek(), 1); // a Monday
    EXPECT_EQ(HCDateEx::FromYMD(2024, 3, 10).DaysSince(HCDateEx::FromYMD(2024, 3, 4)), 6);
    // Open ends stay open.
    EXPECT_EQ(HCDateEx::maximum + HCDurationEx(10), HCDateEx::maximum);
    // Arithmetic stops at both ends instead of running past them.
    EXPECT_EQ(HCDateEx::minimum - HCDurationEx(10), HCDateEx::minimum);
    EXPECT_LT(HCDateEx::minimum, HCDateEx::FromYMD(1900, 1, 1));
    EXPECT_GT(HCDateEx::maximum, HCDateEx::FromYMD(2038, 1, 1));
    EXPECT_TRUE(HCDateEx::null.IsNull());
    EXPECT_EQ(HCDateEx::null.AsString(), L"");
}

TEST(HCDateEx, FromVariant)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = 45351.75; // 2024/02/29 18:00
    HCDateEx d;
    ASSERT_TRUE(d.FromVariant(v));
    // The .75 of the day (18:00) is dropped, because a date keeps only the whole day. A VT_NULL
    // variant is then refused, and the date read before stays.
    EXPECT_EQ(d.AsString(), L"2024/02/29");
    v.vt = VT_NULL;
    EXPECT_FALSE(d.FromVariant(v));
    EXPECT_EQ(d.AsString(), L"2024/02/29");
}

TEST(HCDateTimeEx, LocalAndUtcZonesFollowTZ)
{
    // Zurich is UTC+1 in winter and UTC+2 in summer, which gives 11:00 and 10:00 UTC for noon
    // local time below.
    ZoneGuard zone("Europe/Zurich");
    // Index 0 of the predefined zones is the local zone and index 1 is UTC.
    const HCTimeZone& local = HCTimeZone::GetPredefined()[0][0];
    const HCTimeZone& utc = *HCTimeZone::GetPredefined()[1];
    EXPECT_FALSE(local.IsUTC());
    EXPECT_TRUE(utc.IsUTC());

    HCDateTimeEx winter(HCDateEx::FromYMD(2024, 1, 15), 12, 0, 0, local);
    EXPECT_EQ(winter.AsString(L"%Y/%m/%d %H:%M:%S", utc), L"2024/01/15 11:00:00");
    HCDateTimeEx summer(HCDateEx::FromYMD(2024, 7, 15), 12, 0, 0, local);
    EXPECT_EQ(summer.AsString(L"%H:%M", utc), L"10:00");
    // Late evening UTC is already the next day in Zurich.
    HCDateTimeEx late(HCDateEx::FromYMD(2024, 12, 31), 23, 30, 0, utc);
    // 23:30 UTC plus one hour is 00:30 on 2025/01/01 in Zurich, while GetDate without a zone gives
    // this stamp's UTC date.
    EXPECT_EQ(late.GetDate(local).AsString(), L"2025/01/01");
    EXPECT_EQ(late.GetDate().AsString(), L"2024/12/31");

    HCDateTimeEx parsed;
    ASSERT_TRUE(parsed.FromString(L"2024/01/15 12:00:00", L"%Y/%m/%d %H:%M:%S", local));
    EXPECT_EQ(parsed, winter);
    EXPECT_FALSE(parsed.FromString(L"2024/01/15 25:00:00", L"%Y/%m/%d %H:%M:%S", local));
    // Without a format, the ISO form with a T and no seconds is also read, and it must give the
    // same instant as the formatted read.
    ASSERT_TRUE(parsed.FromString(L"2024-01-15T12:00", local));
    EXPECT_EQ(parsed, winter);
}

TEST(HCDateTimeEx, VariantClockValuePassesUnchangedInUtc)
{
    ZoneGuard zone("America/New_York");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = 45351.5; // 2024/02/29 12:00
    HCDateTimeEx t;
    ASSERT_TRUE(t.FromVariant(v, HCTimeZone::GetUTC()));
    EXPECT_EQ(t.AsString(), L"2024/02/29 12:00:00");
    EXPECT_DOUBLE_EQ(t.ToVariantTime(HCTimeZone::GetUTC()), 45351.5);
    // New York is UTC-5 in February, so the stamp's 12:00 UTC shows as hour 07 in the local zone.
    EXPECT_EQ(t.AsString(L"%H", HCTimeZone::GetLocal()), L"07");
}

// A change stamp carries its milliseconds through a VT_DATE, in both zones and on both sides of
// the OLE epoch, and they order instants within one second.
TEST(HCDateTimeEx, MillisecondsSurviveTheVariantAndOrder)
{
    ZoneGuard zone("Europe/Zurich");
    // The first three cases differ only in the milliseconds of one second. The fourth is one day
    // (86400000 ms) before the seconds value -2209161600, plus 123 ms, so it is negative and must
    // still come back with its 123 ms.
    const int64_t cases[] = {int64_t{1805000000} * 1000 + 1, int64_t{1805000000} * 1000 + 999,
                             int64_t{1805000000} * 1000 + 500, int64_t{-2209161600} * 1000 - 86400000 + 123};
    for (int64_t millis : cases)
    {
        for (const HCTimeZone* zoneP : {&HCTimeZone::GetUTC(), &HCTimeZone::GetLocal()})
        {
            const HCDateTimeEx stamp = HCDateTimeEx::FromUnixMillis(millis);
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_DATE;
            v.date = stamp.ToVariantTime(*zoneP);
            HCDateTimeEx back;
            ASSERT_TRUE(back.FromVariant(v, *zoneP)) << millis;
            EXPECT_EQ(back.GetUnixMillis(), millis);
            EXPECT_EQ(back.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()), stamp.AsString())
                << "the text keeps whole seconds";
        }
    }
    const HCDateTimeEx a = HCDateTimeEx::FromUnixMillis(int64_t{1805000000} * 1000 + 1);
    const HCDateTimeEx b = HCDateTimeEx::FromUnixMillis(int64_t{1805000000} * 1000 + 2);
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    EXPECT_LT(HCDateTimeEx::FromUnixSeconds(1805000000), a);
    // -1 ms lies in second -1 at millisecond 999. The split floors, where plain C++ division would
    // give second 0 and millisecond -1.
    EXPECT_EQ(HCDateTimeEx::FromUnixMillis(-1).GetUnixSeconds(), -1);
    EXPECT_EQ(HCDateTimeEx::FromUnixMillis(-1).GetMillisecond(), 999);
}

TEST(HCDateTimeEx, SystemTimeFollowsTheFixedClock)
{
    HCClock::FixWallClock(int64_t{1704067200} * 1000 + 999); // 2024/01/01 00:00:00.999 UTC
    HCDateTimeEx now = HCDateTimeEx::Now();
    HCClock::ReleaseWallClock();
    EXPECT_TRUE(now.GetZone().IsUTC());
    // The fixed .999 is cut off, not rounded up, so the text shows 00:00:00 and not 00:00:01.
    EXPECT_EQ(now.AsString(), L"2024/01/01 00:00:00");
    EXPECT_LT(HCDateTimeEx::minimum, now);
    EXPECT_LT(now, HCDateTimeEx::maximum);
    EXPECT_NE(now, HCDateTimeEx::null);
}

// A stamp text reads with its three digits of milliseconds, or without them as the whole second; an
// OLE date a fraction of a millisecond off (a client's sum of a day and a time) reads as the nearest
// millisecond.
TEST(HCDateTimeEx, StampsReadToTheMillisecondFromTextsAndDates)
{
    const int64_t second = int64_t{1805000000} * 1000;
    struct Case
    {
        const wchar_t* text;
        int64_t millis; // after `second`; -1: refused
    };
    const HCString base = HCDateTimeEx::FromUnixMillis(second).AsString(L"%Y/%m/%d %H:%M:%S");
    // Only a dot followed by exactly three digits is read. Two digits, four digits, a bare dot or
    // a letter among the digits is refused, while no dot at all reads as the whole second.
    const Case cases[] = {{L"", 0},     {L".000", 0},   {L".007", 7}, {L".123", 123}, {L".999", 999},
                          {L".12", -1}, {L".1234", -1}, {L".", -1},   {L".1a3", -1}};
    for (const Case& c : cases)
    {
        // Starting from 42 ms means an accepted read that set nothing could not pass for
        // millisecond 0.
        HCDateTimeEx t = HCDateTimeEx::FromUnixMillis(42);
        const bool read = t.FromString(base + c.text, HCTimeZone::GetUTC());
        EXPECT_EQ(read, c.millis >= 0) << HCString(c.text).ToUtf8();
        if (read)
        {
            EXPECT_EQ(t.GetUnixMillis(), second + c.millis) << HCString(c.text).ToUtf8();
        }
    }
    HCDateTimeEx minutes;
    EXPECT_FALSE(minutes.FromString(L"2027/03/17 08:00.123", HCTimeZone::GetUTC())) << "no seconds";

    for (const int64_t millis : {int64_t{0}, int64_t{1}, int64_t{499}, int64_t{999}})
    {
        for (const double off : {-0.4, -0.01, 0.01, 0.4})
        {
            // The offset in milliseconds becomes a fraction of a day by dividing by 86400000. With
            // off -0.4 and millis 0 the date lies just below the second, so truncating would give
            // the previous second's 999, while taking the nearest millisecond gives 0.
            const DATE date = OleDateFromUnixMillis(second + millis) + off / 86400000.0;
            HCDateTimeEx t;
            ASSERT_TRUE(t.FromVariantTime(date, HCTimeZone::GetUTC()));
            EXPECT_EQ(t.GetUnixMillis(), second + millis) << millis << " ms off by " << off;
        }
    }
}
