#pragma once
// Reading and writing of date and time texts, shared by the date and the date-time classes.
#include <string>

struct HCWallClock
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0; // only the formatless reading reads it; no format writes it
};

// The format knows %Y %m %d %H %M %S %% and literal characters; the whole text must match.
bool HCParseWallClock(const std::wstring& prmText, const std::wstring& prmFormat, HCWallClock& prmOut);
// No format: "yyyy/mm/dd" or "yyyy-mm-dd", then optionally a blank or T and "hh:mm[:ss[.mmm]]" (the
// milliseconds three digits).
bool HCParseWallClock(const std::wstring& prmText, HCWallClock& prmOut);
std::wstring HCFormatWallClock(const HCWallClock& prmClock, const std::wstring& prmFormat);
