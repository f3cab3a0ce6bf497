#pragma once
// The one source of "now" for the whole program, so tests can fix the wall clock and the tick counter.
#include <cstdint>

class HCClock
{
public:
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    static int64_t NowUnixMillis();
    // Milliseconds of a steady counter, wrapping at 32 bits as the platform's tick counter does.
    static uint32_t GetTickCount();

    static void FixWallClock(int64_t prmUnixMillis);
    static void AdvanceWallClock(int64_t prmMillis);
    static void ReleaseWallClock();
    static void FixTickCount(uint32_t prmTicks);
    static void ReleaseTickCount();
};
