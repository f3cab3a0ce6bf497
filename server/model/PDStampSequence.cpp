#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <algorithm>

namespace
{
constexpr int64_t theSecond = 1000;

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
    const int64_t now = FloorSecond(HCClock::NowUnixMillis());
    const std::lock_guard<std::mutex> lock(mutex_);
    const int64_t issued = lastIssued_ == INT64_MIN ? now : std::max(now, CeilSecond(lastIssued_));
    lastIssued_ = issued;
    return HCDateTimeEx::FromUnixMillis(issued, HCTimeZone::GetUTC());
}
