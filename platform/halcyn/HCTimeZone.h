#pragma once
// The two zones the server uses: the process's local zone (it follows TZ) and UTC.
#include "halcyn/HCPointerVector.h"

#include <cstdint>
#include <ctime>

class HCTimeZone
{
public:
    enum Kind
    {
        Local,
        UTC
    };

    // Local first, UTC second, as the server's callers index them.
    static const HCPointerVector<const HCTimeZone>& GetPredefined();
    static const HCTimeZone& GetLocal();
    static const HCTimeZone& GetUTC();

    bool IsUTC() const { return kind_ == UTC; }
    Kind GetKind() const { return kind_; }

    // Wall clock of an instant in this zone, and back (an ambiguous or skipped local time
    // resolves as the C library's mktime does).
    void ToWallClock(int64_t prmUnixSeconds, std::tm& prmWall) const;
    int64_t FromWallClock(const std::tm& prmWall) const;

private:
    explicit HCTimeZone(Kind prmKind) : kind_(prmKind) {}
    Kind kind_;
};
