#pragma once

// Calendar days as whole numbers (days since 1970-01-01) and their "YYYY-MM-DD" texts.

#include <optional>
#include <string>
#include <string_view>

namespace plantgen
{

using Day = int;

// "YYYY-MM-DD" of a real calendar date, or nothing.
std::optional<Day> ParseDay(std::string_view text);
std::string DayText(Day day);
// "YYYY-MM-DD HH:MM:SS" of a minute of a day.
std::string DateTimeText(Day day, int minuteOfDay);
// 0 Sunday, 1 Monday ... 6 Saturday.
int Weekday(Day day);

} // namespace plantgen
