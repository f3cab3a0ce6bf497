#pragma once
// A signed length of time, kept in whole seconds. Dates move by its whole days.
#include <compare>
#include <cstdint>

class HCDurationEx
{
public:
    constexpr HCDurationEx() = default;
    constexpr explicit HCDurationEx(int64_t prmDays, int64_t prmHours = 0, int64_t prmMinutes = 0,
                                    int64_t prmSeconds = 0)
        : seconds_(((prmDays * 24 + prmHours) * 60 + prmMinutes) * 60 + prmSeconds)
    {
    }
    static constexpr HCDurationEx FromSeconds(int64_t prmSeconds)
    {
        HCDurationEx d;
        d.seconds_ = prmSeconds;
        return d;
    }

    constexpr int64_t GetTotalSeconds() const { return seconds_; }
    constexpr int64_t GetDays() const { return seconds_ / 86400; }
    constexpr auto operator<=>(const HCDurationEx&) const = default;

private:
    int64_t seconds_ = 0;
};
