#pragma once
// Writes how long something took. Costs one tick read when logging is on, nothing otherwise.
#include "halcyn/HCString.h"

#include <cstdint>

class PDTimer
{
public:
    PDTimer();
    virtual ~PDTimer() = default;

    void LogElapsed(const HCString& prmLabel, int prmLevel, bool prmMilliseconds) const;

private:
    uint32_t startTick_ = 0;
};
