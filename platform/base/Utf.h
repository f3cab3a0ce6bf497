#pragma once

// Text conversions at the edges: wide text (wchar_t, UTF-32 on Linux) inside, UTF-8 in files, SQL and
// sockets, UTF-16 in a BSTR. Nothing here throws on bad input; every code unit that does not form a
// valid character becomes U+FFFD.

#include <string>
#include <string_view>

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);
// Straight from UTF-16 to UTF-8, as WideToUtf8(Utf16ToWide(text)) but with no wide text between:
// an answer of hundreds of megabytes is converted once.
std::string Utf16ToUtf8(std::u16string_view text);
