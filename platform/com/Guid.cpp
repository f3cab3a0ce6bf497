/*
 * Converts GUIDs to and from the 38-character braced text form. One parsing template serves narrow
 * and wide text. It checks the length, braces and dash positions before reading the five hex
 * groups, and writes the result only once all of it is valid.
 */
#include "com/Guid.h"

#include <cstdio>

namespace
{

// Hex digit value in either case, -1 for anything else, including wide characters outside ASCII.
int HexValue(char32_t c)
{
    if (c >= '0' && c <= '9')
    {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f')
    {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F')
    {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// Reads `digits` hex digits starting at `pos`; false when one of them is not a hex digit.
template <class CharT>
bool ReadHex(std::basic_string_view<CharT> text, size_t pos, size_t digits, uint64_t* value)
{
    uint64_t result = 0;
    for (size_t i = 0; i < digits; ++i)
    {
        // Casting through char32_t lets one check serve both char and wchar_t.
        const int v = HexValue(static_cast<char32_t>(text[pos + i]));
        if (v < 0)
        {
            return false;
        }
        result = (result << 4) | static_cast<uint64_t>(v);
    }
    *value = result;
    return true;
}

template <class CharT> bool Parse(std::basic_string_view<CharT> text, GUID* guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    // 0        9    14   19   24          37
    if (guid == nullptr || text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
    {
        return false;
    }
    uint64_t d1 = 0, d2 = 0, d3 = 0, d4a = 0, d4b = 0;
    if (!ReadHex(text, 1, 8, &d1) || !ReadHex(text, 10, 4, &d2) || !ReadHex(text, 15, 4, &d3) ||
        !ReadHex(text, 20, 4, &d4a) || !ReadHex(text, 25, 12, &d4b))
    {
        return false;
    }
    // The text {00112233-4455-6677-8899-AABBCCDDEEFF} gives Data1 0x00112233, Data2 0x4455, Data3
    // 0x6677 and Data4 88 99 AA BB CC DD EE FF. The last group is split most significant byte
    // first.
    GUID result{};
    result.Data1 = static_cast<uint32_t>(d1);
    result.Data2 = static_cast<uint16_t>(d2);
    result.Data3 = static_cast<uint16_t>(d3);
    result.Data4[0] = static_cast<uint8_t>(d4a >> 8);
    result.Data4[1] = static_cast<uint8_t>(d4a);
    for (int i = 0; i < 6; ++i)
    {
        result.Data4[2 + i] = static_cast<uint8_t>(d4b >> (8 * (5 - i)));
    }
    *guid = result;
    return true;
}

} // namespace

bool GuidFromString(std::wstring_view text, GUID* guid)
{
    return Parse(text, guid);
}

bool GuidFromString(std::string_view text, GUID* guid)
{
    return Parse(text, guid);
}

HRESULT CLSIDFromString(const std::wstring& text, CLSID* clsid)
{
    // Checked first so a null pointer reports E_POINTER rather than the parse failure.
    if (clsid == nullptr)
    {
        return E_POINTER;
    }
    return Parse(std::wstring_view(text), clsid) ? S_OK : CO_E_CLASSSTRING;
}

std::string GuidToString(const GUID& guid)
{
    // 38 characters plus the terminator fit in 40.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

std::wstring StringFromGUID(const GUID& guid)
{
    const std::string narrow = GuidToString(guid);
    // The narrow form is all ASCII, so widening byte by byte is exact.
    return std::wstring(narrow.begin(), narrow.end());
}
