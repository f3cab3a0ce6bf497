#pragma once
// An instant of the C library's clock that streams out as local date and time.
#include <ctime>
#include <iosfwd>

class HCDateTime
{
public:
    explicit HCDateTime(std::time_t prmTime) : time_(prmTime) {}
    std::time_t GetTime() const { return time_; }

private:
    std::time_t time_;
};

std::wostream& operator<<(std::wostream& prmStream, const HCDateTime& prmTime);
