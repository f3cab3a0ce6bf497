/*
 * Converts between whole seconds since the epoch and the ERP's two date-time texts, which differ
 * only in the date separator. Format splits the instant into UTC parts with gmtime_r and writes
 * each field as fixed-width digits. It falls back to snprintf when the year is outside 0 to 9999.
 * Parse checks the exact 19-character layout, the field ranges and the calendar before timegm
 * turns the parts back into seconds. DayOf uses the same day reader to give either form's day in
 * the dashed form.
 */
#include "erp/ErpTime.h"

#include "base/CivilCalendar.h"

#include <cstdio>
#include <ctime>

namespace
{

// Every text is written digit by digit: the loads format a date of every record they read, and a
// formatted print is most of what that costs.
void PutDigits(char* out, int value, int count)
{
    // Fills from the right, so a short value is zero-padded: value 7 with count 2 gives "07". A
    // value with more digits than count loses its leading digits.
    for (int i = count - 1; i >= 0; --i)
    {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

std::string Format(int64_t seconds, char separator)
{
    const auto time = static_cast<time_t>(seconds);
    struct tm parts
    {
    };
    gmtime_r(&time, &parts);
    const int year = parts.tm_year + 1900;
    // A five-digit or negative year does not fit the fixed 19-character layout, so it takes the
    // printf path, which prints the year at the width it needs.
    if (year < 0 || year > 9999)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%04d%c%02d%c%02d %02d:%02d:%02d", year, separator, parts.tm_mon + 1,
                      separator, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
        return text;
    }
    // Layout: year at 0-3, separators at 4 and 7, month 5-6, day 8-9, the fill space left at 10,
    // hour 11-12, colons at 13 and 16, seconds 17-18.
    std::string text(19, ' ');
    PutDigits(&text[0], year, 4);
    text[4] = separator;
    PutDigits(&text[5], parts.tm_mon + 1, 2);
    text[7] = separator;
    PutDigits(&text[8], parts.tm_mday, 2);
    PutDigits(&text[11], parts.tm_hour, 2);
    text[13] = ':';
    PutDigits(&text[14], parts.tm_min, 2);
    text[16] = ':';
    PutDigits(&text[17], parts.tm_sec, 2);
    return text;
}

// Reads exactly count characters starting at `from`; the callers check the length first. A
// non-digit returns false and leaves *value unwritten.
bool Digits(std::string_view text, size_t from, size_t count, int* value)
{
    int result = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            return false;
        }
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

bool ReadDay(std::string_view text, char separator, int* year, int* month, int* day)
{
    // The length and both separators are checked before any digit is read; month and day ranges
    // are left to the calendar check.
    if (text.size() < 10 || text[4] != separator || text[7] != separator)
    {
        return false;
    }
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day))
    {
        return false;
    }
    return CivilCalendar::IsValidDate(*year, *month, *day, 1, 9999);
}

std::optional<int64_t> Parse(std::string_view text, char separator)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is checked as 19 before the time digits are read, which keeps index 18 inside the
    // text. ReadDay only covers the day, so the hour, minute and second ranges are checked here. A
    // leap second such as "23:59:60" is refused.
    if (text.size() != 19 || !ReadDay(text, separator, &year, &month, &day) || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':' || !Digits(text, 11, 2, &hour) || !Digits(text, 14, 2, &minute) ||
        !Digits(text, 17, 2, &second) || hour > 23 || minute > 59 || second > 59)
    {
        return std::nullopt;
    }
    struct tm parts
    {
    };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC, matching gmtime_r in Format, so a parsed text in range
    // formats back to the same text.
    return static_cast<int64_t>(timegm(&parts));
}

} // namespace

std::string ErpTime::FormatSlashed(int64_t seconds)
{
    return Format(seconds, '/');
}

std::string ErpTime::FormatStored(int64_t seconds)
{
    return Format(seconds, '-');
}

std::optional<int64_t> ErpTime::ParseSlashed(std::string_view text)
{
    return Parse(text, '/');
}

std::optional<int64_t> ErpTime::ParseStored(std::string_view text)
{
    return Parse(text, '-');
}

std::optional<std::string> ErpTime::DayOf(std::string_view text)
{
    int year = 0, month = 0, day = 0;
    // The separator is taken from text[4] itself, so both forms pass through ReadDay, and the
    // check after it limits that separator to '-' or '/'. A mixed "2024-01/05" fails because
    // text[7] must equal text[4].
    if (text.size() < 10 || !ReadDay(text, text[4], &year, &month, &day) ||
        (text[4] != '-' && text[4] != '/'))
    {
        return std::nullopt;
    }
    // Four, two and two digits read: the day is those digits as they stand.
    std::string result(text.substr(0, 10));
    // Slashed days come out dashed: "1900/01/01" becomes "1900-01-01".
    result[4] = '-';
    result[7] = '-';
    return result;
}
