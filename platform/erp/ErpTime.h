#pragma once

// Instants of the ERP: whole seconds since 1970-01-01 00:00:00 UTC, and their texts. Every text here
// is UTC; no local zone is involved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ErpTime
{

// "YYYY/MM/DD HH:MM:SS", the converter's and the tool's form.
std::string FormatSlashed(int64_t seconds);
// "YYYY-MM-DD HH:MM:SS", the form date-time columns are stored in.
std::string FormatStored(int64_t seconds);
// Exactly "YYYY/MM/DD HH:MM:SS" (slashed) or "YYYY-MM-DD HH:MM:SS" (stored), a real calendar
// instant; anything else is none.
std::optional<int64_t> ParseSlashed(std::string_view text);
std::optional<int64_t> ParseStored(std::string_view text);
// The calendar day "YYYY-MM-DD" of a date or date-time text in either form ("1900/01/01 00:00:00"
// gives "1900-01-01"); none when the text does not start with a day.
std::optional<std::string> DayOf(std::string_view text);

} // namespace ErpTime
