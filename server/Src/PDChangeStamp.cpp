#include "PDChangeStamp.h"

#include "halcyn/HCClock.h"

PDChangeStamp::PDChangeStamp()
{
    const int64_t millis = HCClock::NowUnixMillis();
    // Floor division, then the next whole second, also at an exact second.
    const int64_t seconds = (millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000)) + 1;
    stamp_ = HCDateTimeEx::FromUnixSeconds(seconds, HCTimeZone::GetUTC());
}

void PDChangeStamp::After(const HCDateTimeEx& prmPrevious)
{
    if (prmPrevious.IsNull() || prmPrevious == HCDateTimeEx::minimum || prmPrevious == HCDateTimeEx::maximum)
        return;
    if (stamp_.GetUnixSeconds() <= prmPrevious.GetUnixSeconds())
        stamp_ = HCDateTimeEx::FromUnixSeconds(prmPrevious.GetUnixSeconds() + 1, HCTimeZone::GetUTC());
}
