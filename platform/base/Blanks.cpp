/*
 * Trims the blanks at either end of a wide text by narrowing a string_view, so no character is
 * copied. The test that decides what a blank is comes as a parameter, IsBlank by default.
 */
#include "base/Blanks.h"

namespace Blanks
{

bool IsBlank(wchar_t prmChar)
{
    return prmChar == L' ' || prmChar == L'\t' || prmChar == L'\r' || prmChar == L'\n';
}

bool IsBlankOrControl(wchar_t prmChar)
{
    // Every value up to U+0020 counts, so NUL and all C0 controls do, but DEL (0x7F) does not.
    return prmChar <= L' ';
}

std::wstring_view TrimLeft(std::wstring_view prmText, BlankTest prmIsBlank)
{
    while (!prmText.empty() && prmIsBlank(prmText.front()))
    {
        prmText.remove_prefix(1);
    }
    return prmText;
}

std::wstring_view TrimRight(std::wstring_view prmText, BlankTest prmIsBlank)
{
    while (!prmText.empty() && prmIsBlank(prmText.back()))
    {
        prmText.remove_suffix(1);
    }
    return prmText;
}

std::wstring_view Trim(std::wstring_view prmText, BlankTest prmIsBlank)
{
    // On an all-blank text TrimLeft already leaves it empty, and TrimRight returns at once.
    return TrimRight(TrimLeft(prmText, prmIsBlank), prmIsBlank);
}

} // namespace Blanks
