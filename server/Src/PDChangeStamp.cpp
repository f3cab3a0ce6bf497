/*
 * Issues UTC change stamps in whole seconds: a new stamp is the next second after now, and After
 * moves it past a previous stamp. With a database, IssueChangeStamp gets each proposed value and
 * its answer becomes the stamp.
 */
#include "PDChangeStamp.h"

#include "PDDatabase.h"

#include "halcyn/HCClock.h"

PDChangeStamp::PDChangeStamp(PDDatabase* prmDatabaseP) : databaseP_(prmDatabaseP)
{
    // For 1500 ms this gives 1 + 1 = 2, for exactly 2000 ms 2 + 1 = 3, and for -1500 ms -2 + 1 =
    // -1.
    const int64_t millis = HCClock::NowUnixMillis();
    // Floor division, then the next whole second, also at an exact second.
    int64_t seconds = (millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000)) + 1;
    if (databaseP_ != nullptr)
        seconds = databaseP_->IssueChangeStamp(seconds);
    stamp_ = HCDateTimeEx::FromUnixSeconds(seconds, HCTimeZone::GetUTC());
}

void PDChangeStamp::After(const HCDateTimeEx& prmPrevious)
{
    // A null, minimum or maximum previous time sets no bound.
    if (prmPrevious.IsNull() || prmPrevious == HCDateTimeEx::minimum || prmPrevious == HCDateTimeEx::maximum)
        return;
    if (stamp_.GetUnixSeconds() > prmPrevious.GetUnixSeconds())
        return;
    // A stamp at or before the previous one becomes one second after it: a previous 100 s gives
    // 101.
    int64_t seconds = prmPrevious.GetUnixSeconds() + 1;
    if (databaseP_ != nullptr)
        seconds = databaseP_->IssueChangeStamp(seconds);
    stamp_ = HCDateTimeEx::FromUnixSeconds(seconds, HCTimeZone::GetUTC());
}
