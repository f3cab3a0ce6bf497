#pragma once

// OLE dates: a DATE counts days since 1899-12-30 00:00, the fraction being the time of day. Before that
// day the integer part is still the day (counted backwards) and the fraction is still the time of day
// forwards, so -1.25 is 1899-12-29 06:00 and -0.5 is the same instant as 0.5. OLE dates carry no time
// zone; the calendar is the proleptic Gregorian one. Valid years are 100 to 9999.

#include <chrono>
#include <cstdint>

using DATE = double;

// The day 1899-12-30, on which OLE dates count 0, as a day number of the civil calendar
// (base/CivilCalendar.h: days since 1970-01-01).
constexpr int64_t kOleDateEpochDay = -25569;

struct SYSTEMTIME
{
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek; // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// Non-zero on success, 0 for a field out of range (wDayOfWeek and wMilliseconds are not read).
int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
// Rounds to the nearest second; fills wDayOfWeek and sets wMilliseconds to 0. Non-zero on success, 0
// when the date is not finite or falls outside the years 100 to 9999.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

bool OleDateFromYmd(int year, int month, int day, DATE* date);
// The calendar day of `date` (rounded to the nearest second first, as VariantTimeToSystemTime does).
bool OleDateToYmd(DATE date, int* year, int* month, int* day);

// Seconds since 1970-01-01 00:00 UTC, taking the OLE date as UTC.
DATE OleDateFromUnixSeconds(int64_t seconds);
// Rounded to the nearest second; 0 for a date that is not finite or lies beyond any representable year.
int64_t OleDateToUnixSeconds(DATE date);

// The same to the millisecond: a change stamp carries its milliseconds through a VT_DATE.
DATE OleDateFromUnixMillis(int64_t millis);
// Rounded to the nearest millisecond; false for a date that is not finite or too far out.
bool OleDateToUnixMillis(DATE date, int64_t* millis);

inline DATE OleDateFromSysSeconds(std::chrono::sys_seconds time)
{
    return OleDateFromUnixSeconds(time.time_since_epoch().count());
}
inline std::chrono::sys_seconds OleDateToSysSeconds(DATE date)
{
    return std::chrono::sys_seconds(std::chrono::seconds(OleDateToUnixSeconds(date)));
}
