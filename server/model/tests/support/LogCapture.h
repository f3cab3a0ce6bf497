#pragma once
// Points the server log at a string for one test, with the wall clock and tick counter fixed.
#include "model/PDLog.h"

#include "halcyn/HCClock.h"

#include <sstream>

class LogCapture
{
public:
    // 2024/03/04 08:05:06 UTC (09:05:06 in Europe/Zurich, which a test that compares the log's
    // local times sets for itself: ZoneGuard).
    static constexpr int64_t fixedMillis = int64_t{1709539506} * 1000;

    explicit LogCapture(int prmLevel)
    {
        HCClock::FixWallClock(fixedMillis);
        HCClock::FixTickCount(1000);
        PDSetLogLevel(prmLevel);
        PDSetLogStream(&stream_);
    }
    ~LogCapture()
    {
        PDSetLogStream(nullptr);
        PDSetLogLevel(0);
        HCClock::ReleaseWallClock();
        HCClock::ReleaseTickCount();
    }
    std::wstring Text() const { return stream_.str(); }

private:
    std::wostringstream stream_;
};
