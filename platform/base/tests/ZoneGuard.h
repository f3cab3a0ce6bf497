#pragma once
// Sets TZ for one test (or one case of it) and puts the old one back, so that a test that means a
// zone runs in it whatever zone the machine or the test run gives. It calls tzset, so that the C
// library's local time follows at once, and with it every layer's local zone.
#include <cstdlib>
#include <ctime>
#include <string>

class ZoneGuard
{
public:
    explicit ZoneGuard(const char* prmZone)
    {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("TZ", prmZone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};
