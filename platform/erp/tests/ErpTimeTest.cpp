// The stand-in's date texts: written digit by digit, they must read as the C library prints them.

#include "erp/ErpTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace
{

std::string Printed(int64_t seconds, char separator)
{
    const auto time = static_cast<time_t>(seconds);
    struct tm parts
    {
    };
    gmtime_r(&time, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d %02d:%02d:%02d", parts.tm_year + 1900, separator,
                  parts.tm_mon + 1, separator, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

TEST(ErpTimeTest, FormatsAsPrintedAndReadsBack)
{
    // The epoch, a leap day's last second, before the epoch, far ahead, and a year of five digits.
    for (const int64_t seconds :
         {int64_t{0}, int64_t{1709251199}, int64_t{-86401}, int64_t{7258118400}, int64_t{253402300800}})
    {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(ErpTime::FormatSlashed(seconds), Printed(seconds, '/'));
        EXPECT_EQ(ErpTime::FormatStored(seconds), Printed(seconds, '-'));
        if (seconds >= 0 && seconds < 253402300800)
        {
            EXPECT_EQ(ErpTime::ParseSlashed(ErpTime::FormatSlashed(seconds)), seconds);
            EXPECT_EQ(ErpTime::ParseStored(ErpTime::FormatStored(seconds)), seconds);
        }
    }
}

TEST(ErpTimeTest, DayOfTakesTheDayOfEitherForm)
{
    const struct
    {
        const char* text;
        const char* day; // nullptr: no day
    } cases[] = {
        {"2024-02-29", "2024-02-29"},
        {"2024/02/29 23:59:59", "2024-02-29"},
        {"2024-03-05 08:00:00", "2024-03-05"},
        {"2023-02-29", nullptr},
        {"2024.03.05", nullptr},
        {"2024-3-5", nullptr},
        {"", nullptr},
        {"0000-01-01", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto day = ErpTime::DayOf(c.text);
        if (c.day == nullptr)
            EXPECT_FALSE(day.has_value());
        else
            EXPECT_EQ(day.value_or("none"), c.day);
    }
}

} // namespace
