/*
 * Reads wall-clock texts into HCWallClock fields and writes them back, either by a small format
 * language or, for reading, by one fixed shape of a date and an optional time. Both readers scan
 * with ReadNumber, which advances a shared position, and accept a text only when it is consumed to
 * the end and its time is in range; dates are checked by the callers that build a day from the
 * fields. The out parameter is written only on success.
 */
#include "halcyn/HCDateText.h"

#include <cstdio>
#include <cwctype>

namespace
{
// Takes at most prmMaxDigits digits and moves prmPos past them; fewer are accepted, so "3/" read
// as a month gives 3. False only when no digit is there.
bool ReadNumber(const std::wstring& prmText, std::size_t& prmPos, int prmMaxDigits, int& prmValue)
{
    int digits = 0;
    int value = 0;
    while (prmPos < prmText.size() && digits < prmMaxDigits &&
           std::iswdigit(static_cast<wint_t>(prmText[prmPos])))
    {
        value = value * 10 + (prmText[prmPos] - L'0');
        ++prmPos;
        ++digits;
    }
    prmValue = value;
    return digits > 0;
}

bool ValidTime(const HCWallClock& prmClock)
{
    return prmClock.hour >= 0 && prmClock.hour < 24 && prmClock.minute >= 0 && prmClock.minute < 60 &&
           prmClock.second >= 0 && prmClock.second < 60;
}
} // namespace

bool HCParseWallClock(const std::wstring& prmText, const std::wstring& prmFormat, HCWallClock& prmOut)
{
    HCWallClock c;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < prmFormat.size(); ++i)
    {
        // A "%" that ends the format is matched as a literal character.
        if (prmFormat[i] == L'%' && i + 1 < prmFormat.size())
        {
            bool ok = true;
            switch (prmFormat[++i])
            {
            case L'Y':
                ok = ReadNumber(prmText, pos, 4, c.year);
                break;
            case L'm':
                ok = ReadNumber(prmText, pos, 2, c.month);
                break;
            case L'd':
                ok = ReadNumber(prmText, pos, 2, c.day);
                break;
            case L'H':
                ok = ReadNumber(prmText, pos, 2, c.hour);
                break;
            case L'M':
                ok = ReadNumber(prmText, pos, 2, c.minute);
                break;
            case L'S':
                ok = ReadNumber(prmText, pos, 2, c.second);
                break;
            case L'%':
                ok = pos < prmText.size() && prmText[pos++] == L'%';
                break;
            default:
                // Any other directive fails the whole parse.
                return false;
            }
            if (!ok)
                return false;
        }
        else if (pos >= prmText.size() || prmText[pos++] != prmFormat[i])
            return false;
    }
    // Leftover text fails: "2024/02/29x" against "%Y/%m/%d" stops at "x".
    if (pos != prmText.size() || !ValidTime(c))
        return false;
    prmOut = c;
    return true;
}

bool HCParseWallClock(const std::wstring& prmText, HCWallClock& prmOut)
{
    const std::wstring& t = prmText;
    HCWallClock c;
    std::size_t pos = 0;
    while (pos < t.size() && t[pos] == L' ')
        ++pos;
    // The year is up to four digits, and a separator must follow it.
    if (!ReadNumber(t, pos, 4, c.year) || pos >= t.size())
        return false;
    const wchar_t sep = t[pos];
    if (sep != L'/' && sep != L'-')
        return false;
    ++pos;
    // The second separator must equal the first, so "2024/02-29" fails.
    if (!ReadNumber(t, pos, 2, c.month) || pos >= t.size() || t[pos] != sep)
        return false;
    ++pos;
    if (!ReadNumber(t, pos, 2, c.day))
        return false;
    // After the day only the end, a blank or a "T" may follow; any run of these is then skipped
    // before the time.
    if (pos < t.size() && t[pos] != L' ' && t[pos] != L'T')
        return false;
    while (pos < t.size() && (t[pos] == L' ' || t[pos] == L'T'))
        ++pos;
    if (pos < t.size())
    {
        if (!ReadNumber(t, pos, 2, c.hour) || pos >= t.size() || t[pos++] != L':' ||
            !ReadNumber(t, pos, 2, c.minute))
            return false;
        if (pos < t.size() && t[pos] == L':')
        {
            ++pos;
            if (!ReadNumber(t, pos, 2, c.second))
                return false;
            if (pos < t.size() && t[pos] == L'.')
            {
                const std::size_t from = ++pos;
                // The fraction must be exactly three digits: ".25" reads two and fails, and
                // ".2500" stops after 250 and fails at the end check.
                if (!ReadNumber(t, pos, 3, c.millisecond) || pos - from != 3)
                    return false;
            }
        }
        // Trailing blanks after the time are allowed; anything else fails.
        while (pos < t.size() && t[pos] == L' ')
            ++pos;
        if (pos != t.size())
            return false;
    }
    if (!ValidTime(c))
        return false;
    prmOut = c;
    return true;
}

std::wstring HCFormatWallClock(const HCWallClock& prmClock, const std::wstring& prmFormat)
{
    std::wstring out;
    wchar_t buffer[16];
    for (std::size_t i = 0; i < prmFormat.size(); ++i)
    {
        // A "%" that is last in the format is copied as it is.
        if (prmFormat[i] != L'%' || i + 1 >= prmFormat.size())
        {
            out += prmFormat[i];
            continue;
        }
        switch (prmFormat[++i])
        {
        case L'Y':
            std::swprintf(buffer, 16, L"%04d", prmClock.year);
            break;
        case L'y':
            // Two digits of the year: 2024 writes "24".
            std::swprintf(buffer, 16, L"%02d", prmClock.year % 100);
            break;
        case L'm':
            std::swprintf(buffer, 16, L"%02d", prmClock.month);
            break;
        case L'd':
            std::swprintf(buffer, 16, L"%02d", prmClock.day);
            break;
        case L'H':
            std::swprintf(buffer, 16, L"%02d", prmClock.hour);
            break;
        case L'M':
            std::swprintf(buffer, 16, L"%02d", prmClock.minute);
            break;
        case L'S':
            std::swprintf(buffer, 16, L"%02d", prmClock.second);
            break;
        case L'%':
            std::swprintf(buffer, 16, L"%%");
            break;
        default:
            // An unknown directive is written back unchanged, "%q" as "%q".
            std::swprintf(buffer, 16, L"%%%lc", static_cast<wint_t>(prmFormat[i]));
            break;
        }
        out += buffer;
    }
    return out;
}
