#include "vcl/rtl/DateTime.h"

#include "vcl/rtl/SysExceptions.h"

#include <cmath>

namespace
{
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t kDateDelta = 693594;

std::int64_t DaysBeforeYear(std::int64_t prmYear)
{
    const std::int64_t y = prmYear - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// The value as whole milliseconds since the epoch, the time of day always counted forward.
void Split(TDateTime prmValue, std::int64_t& prmDays, std::int64_t& prmMilliSeconds)
{
    // 9999-12-31 is day 2958465; beyond the calendar a value has no date.
    if (!std::isfinite(prmValue) || std::fabs(prmValue) > 2958466.0)
    {
        throw EConvertError(L"Invalid date value " + std::to_wstring(prmValue));
    }
    const auto total = static_cast<std::int64_t>(std::llround(std::fabs(prmValue) * MSecsPerDay));
    const auto perDay = static_cast<std::int64_t>(MSecsPerDay);
    prmDays = total / perDay;
    prmMilliSeconds = total % perDay;
    if (prmValue < 0)
    {
        prmDays = -prmDays;
    }
}
} // namespace

bool IsLeapYear(int prmYear)
{
    return (prmYear % 4 == 0) && (prmYear % 100 != 0 || prmYear % 400 == 0);
}

int DaysInAMonth(int prmYear, int prmMonth)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (prmMonth < 1 || prmMonth > 12)
    {
        return 0;
    }
    return kDays[prmMonth - 1] + (prmMonth == 2 && IsLeapYear(prmYear) ? 1 : 0);
}

bool TryEncodeDate(int prmYear, int prmMonth, int prmDay, TDateTime& prmResult)
{
    if (prmYear < 1 || prmYear > 9999 || prmMonth < 1 || prmMonth > 12 || prmDay < 1 ||
        prmDay > DaysInAMonth(prmYear, prmMonth))
    {
        return false;
    }
    std::int64_t days = DaysBeforeYear(prmYear);
    for (int m = 1; m < prmMonth; ++m)
    {
        days += DaysInAMonth(prmYear, m);
    }
    days += prmDay;
    prmResult = static_cast<double>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(int prmYear, int prmMonth, int prmDay)
{
    TDateTime result = 0;
    if (!TryEncodeDate(prmYear, prmMonth, prmDay, result))
    {
        throw EConvertError(L"Invalid argument to date encode");
    }
    return result;
}

bool TryEncodeTime(int prmHour, int prmMinute, int prmSecond, int prmMilliSecond, TDateTime& prmResult)
{
    if (prmHour < 0 || prmHour > 23 || prmMinute < 0 || prmMinute > 59 || prmSecond < 0 || prmSecond > 59 ||
        prmMilliSecond < 0 || prmMilliSecond > 999)
    {
        return false;
    }
    prmResult = (((prmHour * 60.0 + prmMinute) * 60.0 + prmSecond) * 1000.0 + prmMilliSecond) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int prmHour, int prmMinute, int prmSecond, int prmMilliSecond)
{
    TDateTime result = 0;
    if (!TryEncodeTime(prmHour, prmMinute, prmSecond, prmMilliSecond, result))
    {
        throw EConvertError(L"Invalid argument to time encode");
    }
    return result;
}

void DecodeDate(TDateTime prmValue, int& prmYear, int& prmMonth, int& prmDay)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    std::int64_t dayNumber = days + kDateDelta; // 1 = 0001-01-01
    if (dayNumber < 1)
    {
        prmYear = prmMonth = prmDay = 0;
        return;
    }
    // Estimate the year, then correct it.
    std::int64_t year = (dayNumber * 400) / 146097 + 1;
    while (DaysBeforeYear(year) >= dayNumber)
    {
        --year;
    }
    while (DaysBeforeYear(year + 1) < dayNumber)
    {
        ++year;
    }
    std::int64_t dayOfYear = dayNumber - DaysBeforeYear(year);
    int month = 1;
    while (dayOfYear > DaysInAMonth(static_cast<int>(year), month))
    {
        dayOfYear -= DaysInAMonth(static_cast<int>(year), month);
        ++month;
    }
    prmYear = static_cast<int>(year);
    prmMonth = month;
    prmDay = static_cast<int>(dayOfYear);
}

void DecodeTime(TDateTime prmValue, int& prmHour, int& prmMinute, int& prmSecond, int& prmMilliSecond)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    prmMilliSecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    prmSecond = static_cast<int>(ms % 60);
    ms /= 60;
    prmMinute = static_cast<int>(ms % 60);
    prmHour = static_cast<int>(ms / 60);
}

TDateTime DateOf(TDateTime prmValue)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime prmValue)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    return static_cast<double>(ms) / MSecsPerDay;
}

std::int64_t Trunc(double prmValue)
{
    return static_cast<std::int64_t>(std::trunc(prmValue));
}

int DayOfWeek(TDateTime prmValue)
{
    // Day 0 (1899-12-30) was a Saturday.
    const std::int64_t days = static_cast<std::int64_t>(DateOf(prmValue));
    return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}
