/*
 * Converts Unix seconds to and from broken-down wall-clock time in two zones. UTC uses calendar
 * arithmetic on day counts; local time uses the C library and falls back to the UTC arithmetic
 * when the library fails. The shared zones are function-local statics, built once on first use.
 */
#include "halcyn/HCTimeZone.h"

#include "base/CivilCalendar.h"

const HCTimeZone& HCTimeZone::GetLocal()
{
    static const HCTimeZone zone(Local);
    return zone;
}

const HCTimeZone& HCTimeZone::GetUTC()
{
    static const HCTimeZone zone(UTC);
    return zone;
}

const HCPointerVector<const HCTimeZone>& HCTimeZone::GetPredefined()
{
    // Local comes first, then UTC, as the same objects the getters return.
    static const HCPointerVector<const HCTimeZone> zones{&GetLocal(), &GetUTC()};
    return zones;
}

namespace
{
int64_t UtcFromWall(const std::tm& prmWall)
{
    int64_t days =
        CivilCalendar::DaysFromCivil(prmWall.tm_year + 1900, static_cast<unsigned>(prmWall.tm_mon + 1),
                                     static_cast<unsigned>(prmWall.tm_mday));
    // The day count times 86400, plus the time of day: 13:05:07 adds 47107 seconds.
    return days * 86400 + prmWall.tm_hour * 3600 + prmWall.tm_min * 60 + prmWall.tm_sec;
}

void WallFromUtc(int64_t prmSeconds, std::tm& prmWall)
{
    const int64_t days = CivilCalendar::DayOfSeconds(prmSeconds);
    // rest is the second of the day: 47107 splits below into 13 h, 5 min and 7 s.
    const int64_t rest = prmSeconds - days * 86400;
    const CivilCalendar::Date date = CivilCalendar::CivilFromDays(days);
    // Cleared first, so fields not set here, such as tm_yday and tm_isdst, read zero.
    prmWall = std::tm{};
    prmWall.tm_year = static_cast<int>(date.year) - 1900;
    prmWall.tm_mon = static_cast<int>(date.month) - 1;
    prmWall.tm_mday = static_cast<int>(date.day);
    prmWall.tm_hour = static_cast<int>(rest / 3600);
    prmWall.tm_min = static_cast<int>(rest / 60 % 60);
    prmWall.tm_sec = static_cast<int>(rest % 60);
    prmWall.tm_wday = static_cast<int>(CivilCalendar::Weekday(days));
}
} // namespace

void HCTimeZone::ToWallClock(int64_t prmUnixSeconds, std::tm& prmWall) const
{
    if (kind_ == UTC)
    {
        WallFromUtc(prmUnixSeconds, prmWall);
        return;
    }
    // Tests change TZ while the process runs; tzset makes the C library read it again.
    tzset();
    std::time_t t = static_cast<std::time_t>(prmUnixSeconds);
    if (!localtime_r(&t, &prmWall))
        WallFromUtc(prmUnixSeconds, prmWall);
}

int64_t HCTimeZone::FromWallClock(const std::tm& prmWall) const
{
    if (kind_ == UTC)
        return UtcFromWall(prmWall);
    tzset();
    std::tm copy = prmWall;
    // A value of -1 lets mktime decide whether daylight saving applies at that wall time; a copy
    // is used because mktime normalises and rewrites the tm.
    copy.tm_isdst = -1;
    std::time_t t = mktime(&copy);
    // When mktime fails, the wall time is read as UTC.
    if (t == static_cast<std::time_t>(-1))
        return UtcFromWall(prmWall);
    return static_cast<int64_t>(t);
}
