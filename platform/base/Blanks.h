#pragma once
// The blanks at the ends of a text: what counts as one, and trimming them.

#include <string_view>

namespace Blanks
{

// Space, tab, carriage return and line feed: what connection strings, the text of a VARIANT and
// the text of an XML node may carry around their content.
bool IsBlank(wchar_t prmChar);
// The space and every control character below it, as the toolkit's trimming functions drop them.
bool IsBlankOrControl(wchar_t prmChar);

using BlankTest = bool (*)(wchar_t);

std::wstring_view TrimLeft(std::wstring_view prmText, BlankTest prmIsBlank = IsBlank);
std::wstring_view TrimRight(std::wstring_view prmText, BlankTest prmIsBlank = IsBlank);
std::wstring_view Trim(std::wstring_view prmText, BlankTest prmIsBlank = IsBlank);

} // namespace Blanks
