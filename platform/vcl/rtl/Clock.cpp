/*
 * Serves the wall clock and the tick count from the system unless a test has set a replacement
 * function, which then answers every call until it is set back to empty.
 */
#include "vcl/rtl/Clock.h"

#include <chrono>
#include <ctime>

namespace
{
std::function<TDateTime()>& NowHook()
{
    // A function-local static, so the hook exists on first use whatever the order in which statics
    // are initialised.
    static std::function<TDateTime()> hook;
    return hook;
}

std::function<std::uint32_t()>& TickHook()
{
    static std::function<std::uint32_t()> hook;
    return hook;
}

TDateTime SystemNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second (tm_sec 60) is clamped to 59, since EncodeTime rejects seconds above 59.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                      static_cast<int>(ms % 1000));
}
} // namespace

TDateTime Now()
{
    return NowHook() ? NowHook()() : SystemNow();
}

TDateTime Date()
{
    return DateOf(Now());
}

std::uint32_t GetTickCount()
{
    if (TickHook())
    {
        return TickHook()();
    }
    using namespace std::chrono;
    // The steady clock does not go backwards; cutting it to 32 bits wraps about every 49.7 days
    // (2^32 ms).
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetNowForTesting(std::function<TDateTime()> prmNow)
{
    NowHook() = std::move(prmNow);
}

void SetTickCountForTesting(std::function<std::uint32_t()> prmTickCount)
{
    TickHook() = std::move(prmTickCount);
}
