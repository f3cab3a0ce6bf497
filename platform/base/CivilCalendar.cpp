#include "base/CivilCalendar.h"

namespace CivilCalendar
{

namespace
{
// Counted in eras of 400 years (146097 days), each starting on 1 March, so that the leap day is
// the last day of its year; 719468 days lie from 0000-03-01 to 1970-01-01.
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kEraStartToEpoch = 719468;

int64_t FloorDiv(int64_t prmValue, int64_t prmDivisor)
{
    return prmValue / prmDivisor - (prmValue % prmDivisor < 0 ? 1 : 0);
}
} // namespace

int64_t DaysFromCivil(int64_t prmYear, unsigned prmMonth, unsigned prmDay)
{
    const int64_t year = prmYear - (prmMonth <= 2 ? 1 : 0);
    const int64_t era = FloorDiv(year, 400);
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (prmMonth > 2 ? prmMonth - 3 : prmMonth + 9) + 2) / 5 + prmDay - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + static_cast<int64_t>(dayOfEra) - kEraStartToEpoch;
}

Date CivilFromDays(int64_t prmDays)
{
    const int64_t days = prmDays + kEraStartToEpoch;
    const int64_t era = FloorDiv(days, kDaysPerEra);
    const auto dayOfEra = static_cast<unsigned>(days - era * kDaysPerEra);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    Date date{};
    date.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    date.year = static_cast<int64_t>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

bool IsLeapYear(int64_t prmYear)
{
    return (prmYear % 4 == 0 && prmYear % 100 != 0) || prmYear % 400 == 0;
}

unsigned DaysInMonth(int64_t prmYear, int64_t prmMonth)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (prmMonth < 1 || prmMonth > 12)
    {
        return 0;
    }
    return prmMonth == 2 && IsLeapYear(prmYear) ? 29 : kDays[prmMonth - 1];
}

bool IsValidDate(int64_t prmYear, int64_t prmMonth, int64_t prmDay, int64_t prmFirstYear, int64_t prmLastYear)
{
    return prmYear >= prmFirstYear && prmYear <= prmLastYear && prmDay >= 1 &&
           prmDay <= static_cast<int64_t>(DaysInMonth(prmYear, prmMonth));
}

} // namespace CivilCalendar
