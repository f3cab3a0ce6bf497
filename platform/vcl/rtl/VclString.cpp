/*
 * Implements the client's wide-text helpers. UTF-8 conversion is handed to the base Utf functions,
 * and trimming goes to the base Blanks helpers, which remove blanks and control characters. Case
 * mapping works one code point at a time through QChar. AnsiCompareText upper-cases characters
 * with the same Upper helper as UpperCase, so sorting and upper-casing agree on every character.
 */
#include "vcl/rtl/VclString.h"

#include "base/Blanks.h"
#include "base/Utf.h"

#include <QChar>

#include <algorithm>

namespace
{
// wchar_t is 32-bit on Linux: one code point per element.
// Plain letters without the table: codes compared in sorts are mostly plain.
char32_t Upper(wchar_t prmChar)
{
    // Below 0x80 only 'a' to 'z' change, each by the fixed distance between the two letter ranges.
    // For example, 'q' (0x71) becomes 'Q' (0x51), while '`' and '{' stay as they are.
    if (prmChar < 0x80)
    {
        return prmChar >= L'a' && prmChar <= L'z' ? static_cast<char32_t>(prmChar - (L'a' - L'A'))
                                                  : static_cast<char32_t>(prmChar);
    }
    // Every other code point takes Qt's simple upper-case mapping, which yields one code point, so
    // the result fits back into one wchar_t element.
    return QChar::toUpper(static_cast<char32_t>(prmChar));
}

} // namespace

String Utf8ToString(std::string_view prmText)
{
    return Utf8ToWide(prmText);
}

std::string StringToUtf8(const String& prmText)
{
    return WideToUtf8(prmText);
}

String UpperCase(const String& prmText)
{
    String result(prmText);
    for (wchar_t& c : result)
    {
        c = static_cast<wchar_t>(Upper(c));
    }
    return result;
}

String LowerCase(const String& prmText)
{
    String result(prmText);
    for (wchar_t& c : result)
    {
        // Lower-casing has no plain-letter shortcut, so every element goes through Qt's mapping.
        c = static_cast<wchar_t>(QChar::toLower(static_cast<char32_t>(c)));
    }
    return result;
}

String AnsiUpperCase(const String& prmText)
{
    return UpperCase(prmText);
}

int AnsiCompareText(const String& prmLeft, const String& prmRight)
{
    const std::size_t common = std::min(prmLeft.size(), prmRight.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        // Equal elements skip the case mapping, because equal code points always map alike. Only
        // differing pairs need upper-casing.
        if (prmLeft[i] == prmRight[i])
        {
            continue;
        }
        const char32_t a = Upper(prmLeft[i]);
        const char32_t b = Upper(prmRight[i]);
        if (a != b)
        {
            // Order follows the upper-cased code points. For example, "a_" sorts after "A["
            // because '_' (0x5F) is above '[' (0x5B).
            return a < b ? -1 : 1;
        }
    }
    // When one text is a prefix of the other, the shorter one comes first: "ab" against "abc"
    // gives -1.
    if (prmLeft.size() == prmRight.size())
    {
        return 0;
    }
    return prmLeft.size() < prmRight.size() ? -1 : 1;
}

bool AnsiSameText(const String& prmLeft, const String& prmRight)
{
    return AnsiCompareText(prmLeft, prmRight) == 0;
}

int CompareStr(const String& prmLeft, const String& prmRight)
{
    const int order = prmLeft.compare(prmRight);
    // std::wstring::compare may return any negative or positive value, so the result is folded to
    // -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

String TrimLeft(const String& prmText)
{
    return String(Blanks::TrimLeft(prmText, Blanks::IsBlankOrControl));
}

String TrimRight(const String& prmText)
{
    return String(Blanks::TrimRight(prmText, Blanks::IsBlankOrControl));
}

String Trim(const String& prmText)
{
    return String(Blanks::Trim(prmText, Blanks::IsBlankOrControl));
}
