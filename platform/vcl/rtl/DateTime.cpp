/*
 * Converts between TDateTime and calendar fields. Encoding checks the fields and turns them into
 * days from the epoch plus a fraction of a day; every decoder goes through Split, which rounds to
 * the millisecond and separates whole days from a time of day counted forward from midnight.
 */
#include "vcl/rtl/DateTime.h"

#include "vcl/rtl/SysExceptions.h"

#include "base/CivilCalendar.h"
#include "base/OleDate.h"

#include <cmath>

namespace
{
// The value as whole milliseconds since the epoch, the time of day always counted forward.
void Split(TDateTime prmValue, std::int64_t& prmDays, std::int64_t& prmMilliSeconds)
{
    // 9999-12-31 is day 2958465; beyond the calendar a value has no date.
    if (!std::isfinite(prmValue) || std::fabs(prmValue) > 2958466.0)
    {
        throw EConvertError(L"Invalid date value " + std::to_wstring(prmValue));
    }
    // Rounds the magnitude so the time of day counts forward even below zero: -1.25 gives
    // 108000000 ms, that is 1 day and 21600000 ms (06:00), and the day then becomes -1.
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

bool TryEncodeDate(int prmYear, int prmMonth, int prmDay, TDateTime& prmResult)
{
    if (!CivilCalendar::IsValidDate(prmYear, prmMonth, prmDay, 1, 9999))
    {
        return false;
    }
    const std::int64_t day =
        CivilCalendar::DaysFromCivil(prmYear, static_cast<unsigned>(prmMonth), static_cast<unsigned>(prmDay));
    // Days relative to the epoch's day number: the day after the epoch encodes as 1.0.
    prmResult = static_cast<double>(day - kOleDateEpochDay);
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
    // A fraction of one day: 12:00:00.000 is 43200000 ms, so 0.5.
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
    const CivilCalendar::Date date = CivilCalendar::CivilFromDays(days + kOleDateEpochDay);
    // Values that fall before the calendar's first year decode to 0/0/0 instead of a date.
    if (date.year < 1)
    {
        prmYear = prmMonth = prmDay = 0;
        return;
    }
    prmYear = static_cast<int>(date.year);
    prmMonth = static_cast<int>(date.month);
    prmDay = static_cast<int>(date.day);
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
    // From 0.75: 64800000 ms gives 0 ms, 0 s, 0 min and 18 hours.
    prmHour = static_cast<int>(ms / 60);
}

TDateTime DateOf(TDateTime prmValue)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    // The day part only, keeping its sign: -1.25 gives -1.0.
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime prmValue)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    Split(prmValue, days, ms);
    // -1.25 gives 0.25, the forward-counted 06:00.
    return static_cast<double>(ms) / MSecsPerDay;
}

std::int64_t Trunc(double prmValue)
{
    // Toward zero: -1.25 gives -1, 1.75 gives 1.
    return static_cast<std::int64_t>(std::trunc(prmValue));
}

int DayOfWeek(TDateTime prmValue)
{
    // DateOf first, so the time of day never changes the weekday.
    const auto days = static_cast<std::int64_t>(DateOf(prmValue));
    return static_cast<int>(CivilCalendar::Weekday(days + kOleDateEpochDay)) + 1;
}
