/*
 * Supplies the wall clock and the tick counter, each read live from the standard clocks or pinned
 * to a value a test has fixed. Each Fix call stores the value before raising the flag with release
 * order, and readers load the flag with acquire order, so a reader that sees the flag also sees
 * the value.
 */
#include "halcyn/HCClock.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<bool> wallFixed{false};
std::atomic<int64_t> wallMillis{0};
std::atomic<bool> tickFixed{false};
std::atomic<uint32_t> tickValue{0};
} // namespace

int64_t HCClock::NowUnixMillis()
{
    if (wallFixed.load(std::memory_order_acquire))
        return wallMillis.load(std::memory_order_acquire);
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

uint32_t HCClock::GetTickCount()
{
    if (tickFixed.load(std::memory_order_acquire))
        return tickValue.load(std::memory_order_acquire);
    using namespace std::chrono;
    // The steady clock's milliseconds are cut to 32 bits, so the count wraps.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void HCClock::FixWallClock(int64_t prmUnixMillis)
{
    wallMillis.store(prmUnixMillis, std::memory_order_release);
    wallFixed.store(true, std::memory_order_release);
}

void HCClock::AdvanceWallClock(int64_t prmMillis)
{
    // Shows only while the wall clock is fixed; a later FixWallClock overwrites it.
    wallMillis.fetch_add(prmMillis, std::memory_order_acq_rel);
}

void HCClock::ReleaseWallClock()
{
    wallFixed.store(false, std::memory_order_release);
}

void HCClock::FixTickCount(uint32_t prmTicks)
{
    tickValue.store(prmTicks, std::memory_order_release);
    tickFixed.store(true, std::memory_order_release);
}

void HCClock::ReleaseTickCount()
{
    tickFixed.store(false, std::memory_order_release);
}
