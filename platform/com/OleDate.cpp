/*
 * Converts between OLE dates, SYSTEMTIME, civil year-month-day and Unix seconds or milliseconds.
 * An OLE date counts days from 1899-12-30 with the time of day as the fraction. Before that epoch
 * the integer part counts back while the fraction still adds time, so ToLinear and
 * FromDayAndSeconds map to and from a day count that grows with time. Each conversion splits into
 * whole days plus a second or millisecond offset using floor division, so an instant before an
 * epoch lands on the earlier day. The civil calendar is day arithmetic over 400-year eras of
 * 146097 days, and only years 100 to 9999 are accepted in either direction.
 */
#include "com/OleDate.h"

#include <cmath>

namespace
{

constexpr int64_t kSecondsPerDay = 86400;
// Day number of 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochDay = -25569;
// Beyond this many days from the epoch the second count would no longer be exact in a double.
constexpr double kMaxDays = 1.0e10;

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Divides rounding toward negative infinity: FloorDiv(-1, 86400) is -1, while -1 / 86400 is 0.
    // So one second before an epoch falls on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to the given civil date, proleptic Gregorian.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so the leap day ends the year. For 1970-01-01: year 1969, era
    // 4, year of era 369, day of year 306, day of era 135080, and 4 * 146097 + 135080 - 719468 =
    // 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day)
{
    // Reverses DaysFromCivil. Adding 719468 moves day 0 to 0000-03-01, then the era, year of era
    // and March-based day of year are recovered. Months 11 and 12 of the March year become January
    // and February of the next year.
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

bool IsLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; ValidYmd tests it before calling, and CivilFromDays only yields that
    // range.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// An OLE date as a plain count of days since the epoch that grows monotonically with time.
double ToLinear(DATE date)
{
    if (date >= 0)
    {
        return date;
    }
    // For -1.25, which is 1899-12-29 06:00: day is -1, and -1 + (-1 + 1.25) gives -0.75, a quarter
    // day after -1 on the linear scale.
    const double day = std::trunc(date);
    return day + (day - date);
}

// `seconds` is the time of day, 0 to 86399.
DATE FromDayAndSeconds(int64_t day, int64_t seconds)
{
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    // Reverses ToLinear for a whole day plus a time of day. Day -1 with 21600 seconds gives -1 -
    // 0.25 = -1.25.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// The OLE date rounded to whole seconds since the epoch; false when it is not finite or too far out.
bool ToEpochSeconds(DATE date, int64_t* seconds)
{
    if (!std::isfinite(date) || std::fabs(date) > kMaxDays)
    {
        return false;
    }
    *seconds = static_cast<int64_t>(std::llround(ToLinear(date) * kSecondsPerDay));
    return true;
}

bool ValidYmd(int64_t y, int64_t m, int64_t d)
{
    // Only years 100 to 9999 pass. The month is tested before DaysInMonth indexes its table.
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
           d <= DaysInMonth(y, static_cast<unsigned>(m));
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
    // Gives days since 1899-12-30; for 1970-01-01 that is 0 - (-25569) = 25569.
    const int64_t day = DaysFromCivil(time->wYear, time->wMonth, time->wDay) - kEpochDay;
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
    // Floor division gives a time of day from 0 to 86399 even before 1899-12-30.
    const int64_t day = FloorDiv(seconds, kSecondsPerDay);
    const int64_t second = seconds - day * kSecondsPerDay;
    int64_t year = 0;
    unsigned month = 0, dayOfMonth = 0;
    CivilFromDays(day + kEpochDay, &year, &month, &dayOfMonth);
    // The day arithmetic reaches years that SYSTEMTIME's range check refuses. Those fail here
    // instead of wrapping.
    if (year < 100 || year > 9999)
    {
        return 0;
    }
    // 1970-01-01 was a Thursday.
    const int64_t weekday = ((day + kEpochDay) % 7 + 7 + 4) % 7;
    time->wYear = static_cast<uint16_t>(year);
    time->wMonth = static_cast<uint16_t>(month);
    time->wDay = static_cast<uint16_t>(dayOfMonth);
    time->wDayOfWeek = static_cast<uint16_t>(weekday);
    time->wHour = static_cast<uint16_t>(second / 3600);
    time->wMinute = static_cast<uint16_t>(second / 60 % 60);
    time->wSecond = static_cast<uint16_t>(second % 60);
    // Dates are rounded to whole seconds, so milliseconds are always 0.
    time->wMilliseconds = 0;
    return 1;
}

bool OleDateFromYmd(int year, int month, int day, DATE* date)
{
    if (date == nullptr || !ValidYmd(year, month, day))
    {
        return false;
    }
    *date = static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDay);
    return true;
}

bool OleDateToYmd(DATE date, int* year, int* month, int* day)
{
    SYSTEMTIME time{};
    // The time of day is rounded to the second first. So 0.99999999, a moment before midnight,
    // becomes 86400 seconds and yields 1899-12-31.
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
    const int64_t day = FloorDiv(seconds, kSecondsPerDay);
    // For -1, one second before 1970: day -1 and 86399 seconds, so OLE day 25568 plus 86399/86400.
    return FromDayAndSeconds(day - kEpochDay, seconds - day * kSecondsPerDay);
}

int64_t OleDateToUnixSeconds(DATE date)
{
    int64_t seconds = 0;
    if (!ToEpochSeconds(date, &seconds))
    {
        // A date that is not finite or lies beyond kMaxDays yields 0, the same value as 1970-01-01
        // 00:00:00.
        return 0;
    }
    return seconds + kEpochDay * kSecondsPerDay;
}

DATE OleDateFromUnixMillis(int64_t millis)
{
    const int64_t kMillisPerDay = kSecondsPerDay * 1000;
    const int64_t day = FloorDiv(millis, kMillisPerDay);
    const double fraction =
        static_cast<double>(millis - day * kMillisPerDay) / static_cast<double>(kMillisPerDay);
    const int64_t oleDay = day - kEpochDay;
    // Uses the same sign rule as FromDayAndSeconds, at millisecond resolution.
    return oleDay >= 0 ? static_cast<double>(oleDay) + fraction : static_cast<double>(oleDay) - fraction;
}

bool OleDateToUnixMillis(DATE date, int64_t* millis)
{
    int64_t linear = 0;
    if (millis == nullptr || !ToEpochMillis(date, &linear))
    {
        return false;
    }
    *millis = linear + kEpochDay * kSecondsPerDay * 1000;
    return true;
}
