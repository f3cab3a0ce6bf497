#include "vcl/db/TimeStamp.h"

#include <cmath>

namespace
{
// Days from 0001-01-01 to 1899-12-30.
constexpr double DateDelta = 693594.0;
} // namespace

double DateTimeToMSecs(TDateTime prmValue)
{
    // The date part counts whole days; the time of day is the fraction's size, also before 1899.
    const double days = std::trunc(prmValue);
    const double time = std::round(std::fabs(prmValue - days) * MSecsPerDay);
    return (days + DateDelta) * MSecsPerDay + time;
}

TDateTime MSecsToDateTime(double prmMSecs)
{
    const double msecs = std::round(prmMSecs);
    const double days = std::floor(msecs / MSecsPerDay);
    const double time = (msecs - days * MSecsPerDay) / MSecsPerDay;
    const double date = days - DateDelta;
    return date < 0 ? date - time : date + time;
}
