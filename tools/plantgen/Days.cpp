/*
 * Converts between whole day numbers and calendar dates through std::chrono's sys_days and
 * year_month_day. ParseDay checks the fixed "YYYY-MM-DD" layout and the date itself. DayText and
 * DateTimeText format a day back, and Weekday uses the C numbering.
 */
#include "Days.h"

#include <chrono>
#include <cstdio>

namespace plantgen
{

namespace
{

using namespace std::chrono;

year_month_day Civil(Day day)
{
    return year_month_day{sys_days{days{day}}};
}

bool Digits(std::string_view text)
{
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Day> ParseDay(std::string_view text)
{
    // The layout is checked before any digit is read, so number() below only ever sees digits in
    // the fixed positions.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4)) ||
        !Digits(text.substr(5, 2)) || !Digits(text.substr(8, 2)))
    {
        return std::nullopt;
    }
    const auto number = [&](size_t at, size_t length)
    {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
        {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    // Digits alone let through dates such as 2023-02-30 or month 13; ok() rejects them.
    if (!date.ok())
    {
        return std::nullopt;
    }
    return static_cast<Day>(sys_days{date}.time_since_epoch().count());
}

std::string DayText(Day day)
{
    const year_month_day date = Civil(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string DateTimeText(Day day, int minuteOfDay)
{
    char time[32];
    // For example, 605 gives " 10:05:00", which is appended to the date text.
    std::snprintf(time, sizeof time, " %02d:%02d:00", minuteOfDay / 60, minuteOfDay % 60);
    return DayText(day) + time;
}

int Weekday(Day day)
{
    return static_cast<int>(weekday{sys_days{days{day}}}.c_encoding());
}

} // namespace plantgen
