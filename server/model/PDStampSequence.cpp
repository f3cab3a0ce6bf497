#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <algorithm>

namespace
{
constexpr int64_t theSecond = 1000;
// How far a board's stamp may lead the clock: enough that no burst of changes and reloads of a real
// plant reaches it, little enough that the stamps still tell the time.
constexpr int64_t theMostLead = 10 * theSecond;
// A lead past this one is a clock that was set back, not boards following changes: boards are then
// stamped as usual, the clock catches up in its own time.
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
    const std::lock_guard<std::mutex> lock(mutex_);
    if (lastIssued_ == INT64_MIN)
    {
        lastIssued_ = lastBoard_ = FloorSecond(now);
        return HCDateTimeEx::FromUnixMillis(lastBoard_, HCTimeZone::GetUTC());
    }
    const int64_t covering = std::max(FloorSecond(now), CeilSecond(lastIssued_));
    const int64_t lead = covering - now;
    if (lead > theMostLead && lead <= theMostOwnLead)
    {
        // Boards have followed changes faster than the clock, each needing a second of its own: a
        // board that would lead the clock by more than the bound keeps the last board's stamp. It
        // is then older than the changes since that board, which it shows: its polls answer 1 and
        // its changes are refused until it is reloaded once the clock has caught up. Stale at
        // birth is the safe side; a stamp ahead of changes it does not show would lose them.
        lastBoard_ = std::max(FloorSecond(now), lastBoard_);
        return HCDateTimeEx::FromUnixMillis(lastBoard_, HCTimeZone::GetUTC());
    }
    lastIssued_ = lastBoard_ = covering;
    return HCDateTimeEx::FromUnixMillis(covering, HCTimeZone::GetUTC());
}
