#pragma once
// The civil calendar every layer counts days in: the proleptic Gregorian calendar, days numbered
// from 1970-01-01 (day 0) as std::chrono::sys_days numbers them. The conversions take any 64-bit
// day count: std::chrono's year_month_day holds only the years -32767 to 32767, and the values
// that reach here (an OLE date of 10^10 days, an instant of any second count) must come out as
// the year they are, not as a year wrapped into the valid range.
#include <chrono>
#include <cstdint>

namespace CivilCalendar
{

struct Date
{
    int64_t year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to 31
};

// The day number of a date; the month and day must be in range, the year is any.
int64_t DaysFromCivil(int64_t prmYear, unsigned prmMonth, unsigned prmDay);
Date CivilFromDays(int64_t prmDays);

bool IsLeapYear(int64_t prmYear);
// 0 for a month outside 1 to 12.
unsigned DaysInMonth(int64_t prmYear, int64_t prmMonth);
// The month and day exist in that year and the year lies within [prmFirstYear, prmLastYear].
bool IsValidDate(int64_t prmYear, int64_t prmMonth, int64_t prmDay, int64_t prmFirstYear,
                 int64_t prmLastYear);

// 0 Sunday to 6 Saturday.
inline unsigned Weekday(int64_t prmDays)
{
    return std::chrono::weekday(std::chrono::sys_days(std::chrono::days(prmDays))).c_encoding();
}

// The day an instant of that many seconds (or milliseconds) since 1970-01-01 00:00 falls on,
// rounded down before the epoch as after it.
inline int64_t DayOfSeconds(int64_t prmSeconds)
{
    return std::chrono::floor<std::chrono::days>(std::chrono::seconds(prmSeconds)).count();
}
inline int64_t DayOfMillis(int64_t prmMillis)
{
    return std::chrono::floor<std::chrono::days>(std::chrono::milliseconds(prmMillis)).count();
}

} // namespace CivilCalendar
