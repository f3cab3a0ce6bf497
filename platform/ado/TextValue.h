#pragma once

// Text helpers of the layer: names matched without regard to case, and UTF-8 values from a database
// turned into BSTRs with no more allocation than the BSTR itself.

#include "com/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ADODB
{

// Simple (one-to-one) lower-case mapping of Unicode, the same on every machine.
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view text);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// `folded` must already be folded; only `text` is folded here.
bool EqualFolded(std::wstring_view folded, std::wstring_view text);

// Stores a VT_BSTR holding the UTF-8 text in `out`, which must hold nothing that needs freeing.
// Throws ComError E_OUTOFMEMORY when the string cannot be allocated.
void SetUtf8Text(VARIANT* out, const char* text, size_t length);

} // namespace ADODB
