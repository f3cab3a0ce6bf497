#pragma once
// The program's clocks. Tests fix them; production reads the system.
#include "vcl/rtl/DateTime.h"

#include <cstdint>
#include <functional>

// Local time, to the millisecond, in the process's zone (TZ).
TDateTime Now();
// Today at midnight.
TDateTime Date();
// Milliseconds from a fixed point; never goes backwards. Wraps like the 32-bit original.
std::uint32_t GetTickCount();

// Test hooks: an empty function restores the system clock.
void SetNowForTesting(std::function<TDateTime()> prmNow);
void SetTickCountForTesting(std::function<std::uint32_t()> prmTickCount);
