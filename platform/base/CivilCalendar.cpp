#include "base/CivilCalendar.h"

namespace CivilCalendar
{

namespace
{
using namespace std::chrono;

// The Gregorian calendar repeats every 400 years, which are 146097 days, exactly. A date is moved
// by whole cycles into 1970-01-01 .. 2369-12-31, where std::chrono counts it, and moved back;
// so any 64-bit year or day count converts without the year wrapping.
constexpr int64_t kYearsPerCycle = 400;
constexpr int64_t kDaysPerCycle = 146097;
constexpr int64_t kFirstYearOfCycle = 1970;

int64_t FloorDiv(int64_t prmValue, int64_t prmDivisor)
{
    return prmValue / prmDivisor - (prmValue % prmDivisor < 0 ? 1 : 0);
}

// The cycles between the year and the cycle std::chrono counts in.
int64_t CyclesOfYear(int64_t prmYear)
{
    return FloorDiv(prmYear - kFirstYearOfCycle, kYearsPerCycle);
}

year YearInCycle(int64_t prmYear)
{
    return year(static_cast<int>(prmYear - CyclesOfYear(prmYear) * kYearsPerCycle));
}
} // namespace

int64_t DaysFromCivil(int64_t prmYear, unsigned prmMonth, unsigned prmDay)
{
    const sys_days inCycle{YearInCycle(prmYear) / month(prmMonth) / day(prmDay)};
    return inCycle.time_since_epoch().count() + CyclesOfYear(prmYear) * kDaysPerCycle;
}

Date CivilFromDays(int64_t prmDays)
{
    const int64_t cycles = FloorDiv(prmDays, kDaysPerCycle);
    const year_month_day inCycle{sys_days(days(prmDays - cycles * kDaysPerCycle))};
    return Date{static_cast<int>(inCycle.year()) + cycles * kYearsPerCycle,
                static_cast<unsigned>(inCycle.month()), static_cast<unsigned>(inCycle.day())};
}

bool IsLeapYear(int64_t prmYear)
{
    return YearInCycle(prmYear).is_leap();
}

unsigned DaysInMonth(int64_t prmYear, int64_t prmMonth)
{
    if (prmMonth < 1 || prmMonth > 12)
    {
        return 0;
    }
    const year_month_day_last last{YearInCycle(prmYear),
                                   month_day_last(month(static_cast<unsigned>(prmMonth)))};
    return static_cast<unsigned>(last.day());
}

bool IsValidDate(int64_t prmYear, int64_t prmMonth, int64_t prmDay, int64_t prmFirstYear, int64_t prmLastYear)
{
    return prmYear >= prmFirstYear && prmYear <= prmLastYear && prmDay >= 1 &&
           prmDay <= static_cast<int64_t>(DaysInMonth(prmYear, prmMonth));
}

} // namespace CivilCalendar
