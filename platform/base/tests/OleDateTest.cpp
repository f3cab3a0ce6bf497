/*
 * Tests conversion between SYSTEMTIME fields and DATE values, which count days from 1899-12-30 and
 * hold the time of day as a fraction. A table of valid instants is converted each way. Further
 * tests cover rounding to the second, rejected fields, out-of-range values, the Y-M-D and
 * Unix-second helpers, and that a failed call leaves its output untouched. Success is a nonzero
 * return.
 */
#include "base/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Builds a SYSTEMTIME from the given fields; the weekday and milliseconds stay zero, and the table
// rows still expect their DATE, so the conversion to DATE does not read them.
SYSTEMTIME Time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    return t;
}

struct DateCase
{
    int year, month, day, hour, minute, second;
    int dayOfWeek;
    DATE date;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':' << c.minute << ':' << c.second
        << " = " << c.date;
}

class OleDateTableTest : public testing::TestWithParam<DateCase>
{
};

TEST_P(OleDateTableTest, BothDirections)
{
    const DateCase& c = GetParam();
    const SYSTEMTIME in = Time(c.year, c.month, c.day, c.hour, c.minute, c.second);
    // No case expects this value, so the check below fails if the conversion leaves date
    // unwritten.
    DATE date = 12345.0;
    ASSERT_NE(SystemTimeToVariantTime(&in, &date), 0);
    EXPECT_DOUBLE_EQ(date, c.date);

    SYSTEMTIME out{};
    ASSERT_NE(VariantTimeToSystemTime(c.date, &out), 0);
    EXPECT_EQ(out.wYear, c.year);
    EXPECT_EQ(out.wMonth, c.month);
    EXPECT_EQ(out.wDay, c.day);
    EXPECT_EQ(out.wHour, c.hour);
    EXPECT_EQ(out.wMinute, c.minute);
    EXPECT_EQ(out.wSecond, c.second);
    // The weekday is computed on the way out, with 0 for Sunday: 1899-12-30, DATE 0, is a
    // Saturday, 6.
    EXPECT_EQ(out.wDayOfWeek, c.dayOfWeek);
    EXPECT_EQ(out.wMilliseconds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, OleDateTableTest,
    testing::Values(DateCase{1899, 12, 30, 0, 0, 0, 6, 0.0}, DateCase{1899, 12, 31, 0, 0, 0, 0, 1.0},
                    DateCase{1900, 1, 1, 0, 0, 0, 1, 2.0},
                    // No phantom 1900-02-29: the calendar is plain Gregorian arithmetic.
                    DateCase{1900, 2, 28, 0, 0, 0, 3, 60.0}, DateCase{1900, 3, 1, 0, 0, 0, 4, 61.0},
                    DateCase{1970, 1, 1, 0, 0, 0, 4, 25569.0}, DateCase{2024, 2, 29, 0, 0, 0, 4, 45351.0},
                    DateCase{2024, 2, 29, 12, 0, 0, 4, 45351.5}, DateCase{2038, 1, 1, 0, 0, 0, 5, 50406.0},
                    // Before the epoch the integer part counts back, the fraction still forward.
                    DateCase{1899, 12, 29, 6, 0, 0, 5, -1.25}, DateCase{1899, 12, 29, 0, 0, 0, 5, -1.0},
                    DateCase{1899, 12, 28, 18, 0, 0, 4, -2.75},
                    // The limits of the valid years.
                    DateCase{100, 1, 1, 0, 0, 0, 5, -657434.0}, DateCase{9999, 12, 31, 0, 0, 0, 5, 2958465.0},
                    DateCase{100, 1, 1, 12, 0, 0, 5, -657434.5}));

// DATE -0.5 counts back zero whole days and then forward half a day, so it names noon on
// 1899-12-30, the same instant as 0.5.
TEST(OleDate, HalfDayBeforeEpochIsSameInstantAsAfter)
{
    SYSTEMTIME t{};
    ASSERT_NE(VariantTimeToSystemTime(-0.5, &t), 0);
    EXPECT_EQ(t.wYear, 1899);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wDay, 30);
    EXPECT_EQ(t.wHour, 12);
}

TEST(OleDate, RoundsToNearestSecondAcrossMidnight)
{
    SYSTEMTIME t{};
    // 23:59:59.6 on 2024-02-28 rounds into the next day.
    ASSERT_NE(VariantTimeToSystemTime(45350.0 + 86399.6 / 86400.0, &t), 0);
    // 45350 is 2024-02-28; the fraction for 86399.6 s rounds to 86400 s and carries into
    // 2024-02-29 00:00:00.
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
    // 0.4 s stays in its second.
    ASSERT_NE(VariantTimeToSystemTime(45351.0 + 3600.4 / 86400.0, &t), 0);
    // 3600.4 s rounds down to 3600 s, which is 01:00:00.
    EXPECT_EQ(t.wHour, 1);
    EXPECT_EQ(t.wSecond, 0);
    // Before the epoch, rounding moves forward in time too: 1899-12-29 23:59:59.7 is 1899-12-30.
    ASSERT_NE(VariantTimeToSystemTime(-1.0 - 86399.7 / 86400.0, &t), 0);
    // The integer part -1 picks 1899-12-29, and the forward fraction of 86399.7 s rounds up into
    // the next day.
    EXPECT_EQ(t.wDay, 30);
    EXPECT_EQ(t.wHour, 0);
}

class OleDateInvalidTest : public testing::TestWithParam<SYSTEMTIME>
{
};

TEST_P(OleDateInvalidTest, FailsAndLeavesDate)
{
    const SYSTEMTIME t = GetParam();
    DATE date = 7.0;
    EXPECT_EQ(SystemTimeToVariantTime(&t, &date), 0);
    // A rejected SYSTEMTIME must leave the output as it was.
    EXPECT_EQ(date, 7.0);
}

INSTANTIATE_TEST_SUITE_P(Fields, OleDateInvalidTest,
                         testing::Values(Time(2023, 2, 29), Time(1900, 2, 29), Time(2024, 4, 31),
                                         Time(2024, 13, 1), Time(2024, 0, 1), Time(2024, 1, 0),
                                         Time(99, 12, 31), Time(10000, 1, 1), Time(2024, 1, 1, 24),
                                         Time(2024, 1, 1, 0, 60), Time(2024, 1, 1, 0, 0, 60)));

TEST(OleDate, DatesOutsideValidYearsDoNotConvert)
{
    SYSTEMTIME t{};
    EXPECT_EQ(VariantTimeToSystemTime(-657435.0, &t), 0);
    EXPECT_EQ(VariantTimeToSystemTime(2958466.0, &t), 0);
    EXPECT_EQ(VariantTimeToSystemTime(std::numeric_limits<double>::quiet_NaN(), &t), 0);
    EXPECT_EQ(VariantTimeToSystemTime(std::numeric_limits<double>::infinity(), &t), 0);
    // Values that are not finite, or that lie far beyond any valid year, fail as well.
    EXPECT_EQ(VariantTimeToSystemTime(1e300, &t), 0);
}

TEST(OleDate, YmdHelpers)
{
    DATE date = 0;
    ASSERT_TRUE(OleDateFromYmd(2024, 2, 29, &date));
    EXPECT_EQ(date, 45351.0);
    EXPECT_FALSE(OleDateFromYmd(2023, 2, 29, &date));
    // A failed OleDateFromYmd leaves the DATE it was given unchanged.
    EXPECT_EQ(date, 45351.0);

    int y = 0, m = 0, d = 0;
    // The fraction .75 is dropped; only the date part comes back.
    ASSERT_TRUE(OleDateToYmd(45351.75, &y, &m, &d));
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    // -1.25 counts back one day to 1899-12-29 and then forward a quarter, so its date is the 29th
    // of December.
    ASSERT_TRUE(OleDateToYmd(-1.25, &y, &m, &d));
    EXPECT_EQ(d, 29);
    EXPECT_EQ(m, 12);
    // 3e6 lies past 2958465, the DATE of 9999-12-31, so it has no date.
    EXPECT_FALSE(OleDateToYmd(3e6, &y, &m, &d));
}

TEST(OleDate, UnixSeconds)
{
    EXPECT_EQ(OleDateFromUnixSeconds(0), 25569.0);
    EXPECT_EQ(OleDateFromUnixSeconds(2145916800), 50406.0); // 2038-01-01
    EXPECT_EQ(OleDateFromUnixSeconds(-2209161600), 0.0);    // 1899-12-30
    // Starting at 1899-12-30 00:00, one day back and six hours forward is 1899-12-29 06:00, which
    // is DATE -1.25.
    EXPECT_EQ(OleDateFromUnixSeconds(-2209161600 - 86400 + 21600), -1.25);
    EXPECT_EQ(OleDateFromUnixSeconds(1709208000), 45351.5); // 2024-02-29 12:00

    // The round trips keep whole seconds: one second past noon, 0.75 day before 1899-12-30 (DATE
    // -1.25), one second before 1970, and 9999-12-31 23:59:59.
    for (int64_t s :
         {int64_t{0}, int64_t{1709208001}, int64_t{-2209161600 - 64800}, int64_t{-1}, int64_t{253402300799}})
    {
        EXPECT_EQ(OleDateToUnixSeconds(OleDateFromUnixSeconds(s)), s) << s;
    }
    EXPECT_EQ(OleDateToUnixSeconds(-1.25), -2209161600 - 86400 + 21600);
    // A NaN DATE gives 0 seconds.
    EXPECT_EQ(OleDateToUnixSeconds(std::nan("")), 0);

    // The std::chrono overloads agree with the integer ones at noon on 2024-02-29, which is
    // 45351.5.
    const auto t = std::chrono::sys_days{std::chrono::year{2024} / 2 / 29} + std::chrono::hours{12};
    EXPECT_EQ(OleDateFromSysSeconds(t), 45351.5);
    EXPECT_EQ(OleDateToSysSeconds(45351.5), t);
}

} // namespace
