#pragma once
// Fixes the board date and the wall clock for one test, so that builds from the board date and the
// change stamps come out the same on every run.
#include "model/PDFunctions.h"
#include "model/tests/support/TestPlant.h"

#include "halcyn/HCClock.h"
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>

class BoardClock
{
public:
    // The board date, and the wall clock at 09:00:00 UTC on it.
    explicit BoardClock(const wchar_t* prmBoardDate)
        : start_(HCDateTimeEx(TestDate(prmBoardDate), 9, 0, 0, HCTimeZone::GetUTC()).GetUnixSeconds())
    {
        SetCurrentDate(TestDate(prmBoardDate));
        HCClock::FixWallClock(start_ * 1000);
    }
    ~BoardClock()
    {
        SetCurrentDate(HCDateEx::null);
        HCClock::ReleaseWallClock();
    }
    BoardClock(const BoardClock&) = delete;
    BoardClock& operator=(const BoardClock&) = delete;

    // The time the clock started at, plus some seconds.
    HCDateTimeEx Stamp(int64_t prmSeconds) const
    {
        return HCDateTimeEx::FromUnixSeconds(start_ + prmSeconds);
    }
    void Advance(int64_t prmSeconds) const { HCClock::AdvanceWallClock(prmSeconds * 1000); }

private:
    int64_t start_;
};
