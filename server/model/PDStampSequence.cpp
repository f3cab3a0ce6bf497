#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <algorithm>

namespace
{
constexpr int64_t theSecond = 1000;
// How far the stamps may lead the clock before a board waits: enough that a burst of changes and
// reloads never waits (the server runs one call at a time, so a waiting board holds up every
// client), little enough that the stamps still tell the time.
constexpr int64_t theMostLead = 10 * theSecond;
// Past this lead a board's stamp is ahead of a clock that was set back, which no board waits for:
// while boards wait, the sequence's own rules lead the clock by a second more at most (a burst of
// changes can add a few milliseconds).
constexpr int64_t theMostOwnLead = theMostLead + 2 * theSecond;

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
    // clock by more than the bound waits until it leads by the bound, so the stamps stay within a
    // second of it. It holds the database lock meanwhile, so no change comes between its stamp and
    // its document.
    const int64_t lead = issued - now;
    if (lead > theMostLead && lead <= theMostOwnLead)
    {
        lock.unlock();
        HCClock::WaitForWallClock(issued - theMostLead);
    }
    return HCDateTimeEx::FromUnixMillis(issued, HCTimeZone::GetUTC());
}
