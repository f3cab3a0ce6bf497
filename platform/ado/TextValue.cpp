/*
 * Folds wide characters to lower case, compares names with that folding, and turns UTF-8 database
 * text into VT_BSTR values. ASCII takes a shortcut in both jobs: folding by arithmetic with no
 * locale, and text widened byte by byte into the one BSTR allocation. Other characters go through
 * the C.UTF-8 table or SysAllocUtf8.
 */
#include "ado/TextValue.h"

#include "com/ComError.h"

#include <cstdint>
#include <cwctype>
#include <limits>
#include <locale.h>

namespace ADODB
{

namespace
{

// The C.UTF-8 character table, not the process's locale: matching names must not depend on the
// environment a program was started in.
locale_t Utf8Locale()
{
    // A static local, so the locale is created once on first use and kept. If newlocale fails it
    // stays null, and FoldCase then returns non-ASCII characters unchanged.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

wchar_t FoldCase(wchar_t c)
{
    if (c < 0x80)
    {
        // Folding by arithmetic, for example L'Q' (0x51) plus 0x20 gives L'q' (0x71).
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    }
    const locale_t locale = Utf8Locale();
    return locale != static_cast<locale_t>(nullptr) ? static_cast<wchar_t>(towlower_l(c, locale)) : c;
}

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& c : folded)
    {
        c = FoldCase(c);
    }
    return folded;
}

bool EqualFolded(std::wstring_view folded, std::wstring_view text)
{
    if (folded.size() != text.size())
    {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only `text` is folded, so a key folded once can be matched against many names without
        // folding it again.
        if (folded[i] != FoldCase(text[i]))
        {
            return false;
        }
    }
    return true;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Equal characters pass the first test and never reach the two folding calls.
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
        {
            return false;
        }
    }
    return true;
}

void SetUtf8Text(VARIANT* out, const char* text, size_t length)
{
    // This keeps the length within an unsigned even when counted in bytes at two per OLECHAR.
    // UTF-8 never yields more UTF-16 units than it has bytes.
    if (length > std::numeric_limits<unsigned>::max() / 2)
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    bool ascii = true;
    // The scan stops at the first byte of 0x80 or above.
    for (size_t i = 0; i < length && ascii; ++i)
    {
        ascii = static_cast<uint8_t>(text[i]) < 0x80;
    }
    BSTR bstr = nullptr;
    if (ascii)
    {
        // Most values are plain ASCII: widen straight into the string.
        bstr = SysAllocStringLen(nullptr, static_cast<unsigned>(length));
        if (bstr != nullptr)
        {
            for (size_t i = 0; i < length; ++i)
            {
                // An ASCII byte is already its UTF-16 code unit. SysAllocStringLen with a null
                // source leaves the characters for this loop to fill.
                bstr[i] = static_cast<OLECHAR>(text[i]);
            }
        }
    }
    else
    {
        bstr = SysAllocUtf8(std::string_view(text, length));
    }
    if (bstr == nullptr)
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    out->vt = VT_BSTR;
    out->bstrVal = bstr;
}

} // namespace ADODB
