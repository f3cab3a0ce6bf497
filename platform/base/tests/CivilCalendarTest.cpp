/*
 * Checks CivilCalendar's day arithmetic on the Gregorian calendar carried back and forward to all
 * years, with day 0 at 1970-01-01 and weekday 0 for Sunday. One parameterised test takes each
 * DayCase row through both conversions and the weekday. Plain tests cover leap years, month
 * lengths, date validation and flooring instants to days.
 */
#include "base/CivilCalendar.h"

#include <gtest/gtest.h>

namespace
{

// One row holds a date, its signed day count from 1970-01-01 and its weekday; days is 64-bit so
// that the ten billion of the last row fits.
struct DayCase
{
    int64_t year;
    unsigned month, day;
    int64_t days;
    unsigned weekday;
};

class CivilCalendarDayTest : public testing::TestWithParam<DayCase>
{
};

// Each row gets three independent checks, so an error in either conversion or in Weekday fails the
// row even when the other two agree.
TEST_P(CivilCalendarDayTest, DayNumberDateAndWeekdayAgree)
{
    const DayCase& c = GetParam();
    EXPECT_EQ(CivilCalendar::DaysFromCivil(c.year, c.month, c.day), c.days);
    const CivilCalendar::Date date = CivilCalendar::CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
    // Weekday must floor below zero: day -1 gives 3, the Wednesday before the Thursday at day 0.
    EXPECT_EQ(CivilCalendar::Weekday(c.days), c.weekday);
}

// Both sides of the epoch, of a leap day and of the era boundaries (400 years from 1 March), and
// years std::chrono's year_month_day cannot hold: they must not wrap into the valid years.
INSTANTIATE_TEST_SUITE_P(Days, CivilCalendarDayTest,
                         testing::Values(DayCase{1970, 1, 1, 0, 4}, DayCase{1969, 12, 31, -1, 3},
                                         DayCase{1899, 12, 30, -25569, 6}, DayCase{2024, 2, 29, 19782, 4},
                                         DayCase{2024, 3, 1, 19783, 5}, DayCase{2000, 2, 29, 11016, 2},
                                         DayCase{1600, 2, 29, -135081, 2}, DayCase{1600, 3, 1, -135080, 3},
                                         DayCase{1, 1, 1, -719162, 1}, DayCase{9999, 12, 31, 2932896, 5},
                                         DayCase{0, 3, 1, -719468, 3}, DayCase{-1, 12, 31, -719529, 5},
                                         DayCase{40000, 1, 1, 13890172, 6},
                                         DayCase{27381040, 1, 27, 10000000000, 1}));

TEST(CivilCalendar, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(CivilCalendar::IsLeapYear(2024));
    EXPECT_TRUE(CivilCalendar::IsLeapYear(2000));
    EXPECT_FALSE(CivilCalendar::IsLeapYear(1900));
    EXPECT_FALSE(CivilCalendar::IsLeapYear(2023));
    // Years are astronomical, so 0 and -4 are leap years by the same rule as positive ones.
    EXPECT_TRUE(CivilCalendar::IsLeapYear(0));
    EXPECT_TRUE(CivilCalendar::IsLeapYear(-4));
    EXPECT_EQ(CivilCalendar::DaysInMonth(2024, 2), 29u);
    EXPECT_EQ(CivilCalendar::DaysInMonth(1900, 2), 28u);
    EXPECT_EQ(CivilCalendar::DaysInMonth(2023, 4), 30u);
    EXPECT_EQ(CivilCalendar::DaysInMonth(2023, 12), 31u);
    EXPECT_EQ(CivilCalendar::DaysInMonth(2023, 0), 0u);
    EXPECT_EQ(CivilCalendar::DaysInMonth(2023, 13), 0u);

    EXPECT_TRUE(CivilCalendar::IsValidDate(2024, 2, 29, 1, 9999));
    EXPECT_FALSE(CivilCalendar::IsValidDate(2023, 2, 29, 1, 9999));
    EXPECT_FALSE(CivilCalendar::IsValidDate(2023, 1, 0, 1, 9999));
    EXPECT_FALSE(CivilCalendar::IsValidDate(2023, 13, 1, 1, 9999));
    // The last two arguments bound the year: 99 is below 100 and 10000 is above 9999, so both fail
    // even though the month and day are valid.
    EXPECT_FALSE(CivilCalendar::IsValidDate(99, 1, 1, 100, 9999));
    EXPECT_FALSE(CivilCalendar::IsValidDate(10000, 1, 1, 100, 9999));
}

TEST(CivilCalendar, InstantsFallOnTheDayTheyAreIn)
{
    EXPECT_EQ(CivilCalendar::DayOfSeconds(0), 0);
    EXPECT_EQ(CivilCalendar::DayOfSeconds(86399), 0);
    EXPECT_EQ(CivilCalendar::DayOfSeconds(86400), 1);
    // This is flooring, not truncation: -1 s and -86400 s both fall on day -1, and -86401 s on day
    // -2.
    EXPECT_EQ(CivilCalendar::DayOfSeconds(-1), -1);
    EXPECT_EQ(CivilCalendar::DayOfSeconds(-86400), -1);
    EXPECT_EQ(CivilCalendar::DayOfSeconds(-86401), -2);
    EXPECT_EQ(CivilCalendar::DayOfMillis(-1), -1);
    EXPECT_EQ(CivilCalendar::DayOfMillis(86399999), 0);
}

} // namespace
