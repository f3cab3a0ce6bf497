/*
 * Hands out change stamps and board stamps under one mutex, from a single last-issued value that
 * both kinds read and raise.
 */
#include "model/PDStampSequence.h"

#include "halcyn/HCClock.h"

#include <algorithm>

namespace
{
constexpr int64_t theSecond = 1000;

int64_t FloorSecond(int64_t prmMillis)
{
    // Rounds down toward negative infinity, so negative values floor too: 2500 gives 2000 and
    // -1500 gives -2000.
    return (prmMillis >= 0 ? prmMillis / theSecond : -((-prmMillis + theSecond - 1) / theSecond)) * theSecond;
}
} // namespace

int64_t PDStampSequence::LeastChangeMillis()
{
    const int64_t now = HCClock::NowUnixMillis();
    // Only a clock standing exactly on a second is moved: 5000 gives 5001, while 5320 stays 5320.
    return std::max(now, FloorSecond(now) + 1);
}

int64_t PDStampSequence::IssueChange(int64_t prmLeastMillis)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The first change takes prmLeastMillis as it is; every later one is at least one past the
    // last stamp, so after 5001 a least of 5001 gives 5002.
    lastIssued_ = lastIssued_ == INT64_MIN ? prmLeastMillis : std::max(prmLeastMillis, lastIssued_ + 1);
    lastChange_ = lastIssued_;
    return lastChange_;
}

int64_t PDStampSequence::IssueLearned(int64_t prmLeastMillis)
{
    const int64_t millis = IssueChange(prmLeastMillis);
    // The count is raised under a second hold of the mutex, after the stamp has been issued.
    const std::lock_guard<std::mutex> lock(mutex_);
    ++learned_;
    return millis;
}

uint64_t PDStampSequence::LearnedCount()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return learned_;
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
    // A board is raised to the last stamp but not past it, so boards in the same millisecond share
    // a stamp and never push the changes ahead.
    lastIssued_ = std::max(now, lastIssued_);
    return HCDateTimeEx::FromUnixMillis(lastIssued_, HCTimeZone::GetUTC());
}
