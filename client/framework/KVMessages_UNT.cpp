/*
 * Looks up user-visible texts by id in a table parsed from embedded UTF-8 text. The first lookup
 * parses every row into a map, turning the escapes "\n" and "\r" into real characters. Both
 * LoadMessage overloads then read only that map.
 */
#include "framework/KVMessages_UNT.h"

#include <map>
#include <string>
#include <string_view>

extern const char KVMessageTableText[];

namespace
{
// "\n" and "\r" in the table stand for a line feed and a carriage return.
String Unescape(const String& prmText)
{
    String result;
    for (std::size_t i = 0; i < prmText.size(); ++i)
    {
        if (prmText[i] == L'\\' && i + 1 < prmText.size() &&
            (prmText[i + 1] == L'n' || prmText[i + 1] == L'r'))
        {
            result += prmText[i + 1] == L'n' ? L'\n' : L'\r';
            ++i;
        }
        else
        {
            result += prmText[i];
        }
    }
    return result;
}

// Rows of the form | 12000 | "No translation" |; the text is everything between the first and the
// last double quote of the row.
std::map<int, String> ParseTable()
{
    std::map<int, String> table;
    const String text = Utf8ToString(KVMessageTableText);
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find(L'\n', start);
        if (end == String::npos)
        {
            end = text.size();
        }
        const String row = text.substr(start, end - start);
        start = end + 1;
        std::size_t i = 0;
        while (i < row.size() && (row[i] == L'|' || row[i] == L' '))
        {
            ++i;
        }
        int id = 0;
        std::size_t digits = 0;
        while (i < row.size() && row[i] >= L'0' && row[i] <= L'9')
        {
            // Digits build up from left to right: "12000" gives 1, 12, 120, 1200, 12000.
            id = id * 10 + (row[i] - L'0');
            ++i;
            ++digits;
        }
        const std::size_t open = row.find(L'"', i);
        const std::size_t close = row.rfind(L'"');
        // A row needs at least one digit and two distinct quotes. With a single quote, open and
        // close are the same index, so the row is skipped. Header and separator rows without
        // digits are skipped too.
        if (digits == 0 || open == String::npos || close == open)
        {
            continue;
        }
        // When an id appears twice, the later row's text replaces the earlier one.
        table[id] = Unescape(row.substr(open + 1, close - open - 1));
    }
    return table;
}

const std::map<int, String>& Table()
{
    // A function-local static, so the table is parsed on first use and initialised once, even with
    // concurrent callers.
    static const std::map<int, String> table = ParseTable();
    return table;
}
} // namespace

void LoadMessage(int Id, String& Text)
{
    const auto found = Table().find(Id);
    Text = found != Table().end() ? found->second : String(L"No translation");
}

String LoadMessage(int Id)
{
    String text;
    LoadMessage(Id, text);
    return text;
}
