/*
 * Converts OLE dates to and from SYSTEMTIME, year-month-day and Unix seconds or milliseconds. Each
 * direction goes through CivilCalendar day numbers. An OLE date is made linear by ToLinear,
 * rounded to whole seconds or milliseconds since 1899-12-30, and then split by flooring into a day
 * and a time of day. The reverse takes a day number and adds or subtracts the time of day by the
 * OLE sign rule in FromDayAndSeconds. Where a calendar date is involved, years outside 100 to 9999
 * are refused.
 */
#include "base/OleDate.h"

#include "base/CivilCalendar.h"

#include <cmath>

namespace
{

constexpr int64_t kSecondsPerDay = 86400;
// Beyond this many days from the epoch the second count would no longer be exact in a double.
constexpr double kMaxDays = 1.0e10;

// An OLE date as a plain count of days since the epoch that grows monotonically with time.
double ToLinear(DATE date)
{
    if (date >= 0)
    {
        return date;
    }
    // For -1.25 (1899-12-29 06:00), day is -1 and the 0.25 is added forwards, giving -0.75. For
    // -0.5, day is -0 and the result is 0.5, the same instant as 0.5.
    const double day = std::trunc(date);
    return day + (day - date);
}

// `seconds` is the time of day, 0 to 86399.
DATE FromDayAndSeconds(int64_t day, int64_t seconds)
{
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    // This is the inverse of ToLinear: day -1 with 21600 seconds gives -1 - 0.25 = -1.25.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// The OLE date rounded to whole seconds since the epoch; false when it is not finite or too far out.
bool ToEpochSeconds(DATE date, int64_t* seconds)
{
    // With the bound, the product with 86400 (or 86400000) stays an exact whole count well inside
    // int64_t for llround.
    if (!std::isfinite(date) || std::fabs(date) > kMaxDays)
    {
        return false;
    }
    *seconds = static_cast<int64_t>(std::llround(ToLinear(date) * kSecondsPerDay));
    return true;
}

bool ValidYmd(int64_t y, int64_t m, int64_t d)
{
    // The month and day must exist in that year, so 29 February passes only in leap years.
    return CivilCalendar::IsValidDate(y, m, d, 100, 9999);
}

// The OLE date rounded to whole milliseconds since the epoch; false as ToEpochSeconds.
bool ToEpochMillis(DATE date, int64_t* millis)
{
    if (!std::isfinite(date) || std::fabs(date) > kMaxDays)
    {
        return false;
    }
    *millis = static_cast<int64_t>(std::llround(ToLinear(date) * kSecondsPerDay * 1000.0));
    return true;
}

} // namespace

int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date)
{
    if (time == nullptr || date == nullptr || !ValidYmd(time->wYear, time->wMonth, time->wDay) ||
        time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59)
    {
        return 0;
    }
    // The day is counted from 1899-12-30, so 1970-01-01 gives 0 - (-25569) = 25569.
    const int64_t day =
        CivilCalendar::DaysFromCivil(time->wYear, time->wMonth, time->wDay) - kOleDateEpochDay;
    *date = FromDayAndSeconds(day, time->wHour * 3600 + time->wMinute * 60 + time->wSecond);
    return 1;
}

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* time)
{
    int64_t seconds = 0;
    if (time == nullptr || !ToEpochSeconds(date, &seconds))
    {
        return 0;
    }
    // DayOfSeconds floors, so second stays within 0 to 86399 even before the epoch. For example,
    // -1 gives day -1 and second 86399.
    const int64_t day = CivilCalendar::DayOfSeconds(seconds);
    const int64_t second = seconds - day * kSecondsPerDay;
    const CivilCalendar::Date civil = CivilCalendar::CivilFromDays(day + kOleDateEpochDay);
    // The year is checked only here, after rounding, because rounding to the second can carry a
    // date into the next year.
    if (civil.year < 100 || civil.year > 9999)
    {
        return 0;
    }
    time->wYear = static_cast<uint16_t>(civil.year);
    time->wMonth = static_cast<uint16_t>(civil.month);
    time->wDay = static_cast<uint16_t>(civil.day);
    time->wDayOfWeek = static_cast<uint16_t>(CivilCalendar::Weekday(day + kOleDateEpochDay));
    time->wHour = static_cast<uint16_t>(second / 3600);
    time->wMinute = static_cast<uint16_t>(second / 60 % 60);
    time->wSecond = static_cast<uint16_t>(second % 60);
    time->wMilliseconds = 0;
    return 1;
}

bool OleDateFromYmd(int year, int month, int day, DATE* date)
{
    // The result is a whole number, midnight of that date.
    if (date == nullptr || !ValidYmd(year, month, day))
    {
        return false;
    }
    *date = static_cast<double>(
        CivilCalendar::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kOleDateEpochDay);
    return true;
}

bool OleDateToYmd(DATE date, int* year, int* month, int* day)
{
    SYSTEMTIME time{};
    // The day is read after rounding to the second, so 23:59:59.6 falls on the next day.
    if (year == nullptr || month == nullptr || day == nullptr || !VariantTimeToSystemTime(date, &time))
    {
        return false;
    }
    *year = time.wYear;
    *month = time.wMonth;
    *day = time.wDay;
    return true;
}

DATE OleDateFromUnixSeconds(int64_t seconds)
{
    const int64_t day = CivilCalendar::DayOfSeconds(seconds);
    // Unix second 0 is civil day 0, which is OLE day 25569 with time 0, so it gives 25569.0.
    return FromDayAndSeconds(day - kOleDateEpochDay, seconds - day * kSecondsPerDay);
}

int64_t OleDateToUnixSeconds(DATE date)
{
    int64_t seconds = 0;
    if (!ToEpochSeconds(date, &seconds))
    {
        return 0;
    }
    // This moves from seconds since 1899-12-30 to seconds since 1970-01-01 by adding -25569 ×
    // 86400 = -2209161600.
    return seconds + kOleDateEpochDay * kSecondsPerDay;
}

DATE OleDateFromUnixMillis(int64_t millis)
{
    const int64_t kMillisPerDay = kSecondsPerDay * 1000;
    const int64_t day = CivilCalendar::DayOfMillis(millis);
    // This is FromDayAndSeconds at millisecond resolution: the fraction is the milliseconds into
    // the day over 86400000.
    const double fraction =
        static_cast<double>(millis - day * kMillisPerDay) / static_cast<double>(kMillisPerDay);
    const int64_t oleDay = day - kOleDateEpochDay;
    return oleDay >= 0 ? static_cast<double>(oleDay) + fraction : static_cast<double>(oleDay) - fraction;
}

bool OleDateToUnixMillis(DATE date, int64_t* millis)
{
    int64_t linear = 0;
    // Unlike OleDateToUnixSeconds, a failure is reported through the return value and not as 0.
    if (millis == nullptr || !ToEpochMillis(date, &linear))
    {
        return false;
    }
    *millis = linear + kOleDateEpochDay * kSecondsPerDay * 1000;
    return true;
}
