#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <algorithm>

namespace
{
constexpr int64_t theSecond = 1000;
// Past this lead a board's stamp is ahead of a clock that was set back, which no board waits for;
// the sequence's own rules lead it by two seconds at most while boards wait (a burst of changes
// can add a few milliseconds).
constexpr int64_t theMostOwnLead = 3 * theSecond;

int64_t FloorSecond(int64_t prmMillis)
{
    return (prmMillis >= 0 ? prmMillis / theSecond : -((-prmMillis + theSecond - 1) / theSecond)) * theSecond;
}

int64_t CeilSecond(int64_t prmMillis)
{
    const int64_t floor = FloorSecond(prmMillis);
    return floor == prmMillis ? floor : floor + theSecond;
}
} // namespace

int64_t PDStampSequence::LeastChangeMillis()
{
    const int64_t now = HCClock::NowUnixMillis();
    return std::max(now, FloorSecond(now) + 1);
}

int64_t PDStampSequence::IssueChange(int64_t prmLeastMillis)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const int64_t issued =
        lastIssued_ == INT64_MIN ? prmLeastMillis : std::max(prmLeastMillis, lastIssued_ + 1);
    lastChange_ = issued;
    lastIssued_ = issued;
    return issued;
}

int64_t PDStampSequence::LastChange()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastChange_;
}

HCDateTimeEx PDStampSequence::IssueBoard()
{
    const int64_t now = HCClock::NowUnixMillis();
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t issued =
        lastIssued_ == INT64_MIN ? FloorSecond(now) : std::max(FloorSecond(now), CeilSecond(lastIssued_));
    lastIssued_ = issued;
    // Where boards follow changes more than once a second, each such board needs a second of its
    // own and the stamps would run ever further ahead of the clock: a board whose stamp leads the
    // clock by more than a second waits until the lead is back to a second, so the stamps stay
    // within two seconds of the clock. It holds the database lock meanwhile, so no change comes
    // between its stamp and its document.
    const int64_t lead = issued - now;
    if (lead > theSecond && lead <= theMostOwnLead)
    {
        lock.unlock();
        HCClock::WaitForWallClock(issued - theSecond);
    }
    return HCDateTimeEx::FromUnixMillis(issued, HCTimeZone::GetUTC());
}
