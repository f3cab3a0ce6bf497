#include "base/Utf.h"

#include <cstdint>

static_assert(sizeof(wchar_t) == 4, "wide text is expected to hold UTF-32");

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Bytes of the UTF-8 form of c; a value that is no character takes the three of U+FFFD.
size_t Utf8Length(char32_t c)
{
    if (c < 0x80)
    {
        return 1;
    }
    if (c < 0x800)
    {
        return 2;
    }
    if (c < 0x10000 || !IsScalar(c))
    {
        return 3;
    }
    return 4;
}

char* PutUtf8(char* out, char32_t c)
{
    if (!IsScalar(c))
    {
        c = kReplacement;
    }
    if (c < 0x80)
    {
        *out++ = static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

// Documents of several megabytes pass through these conversions, so each one sizes its result once
// and writes through a pointer rather than appending unit by unit.
std::string WideToUtf8(std::wstring_view text)
{
    size_t length = 0;
    for (wchar_t w : text)
    {
        length += Utf8Length(static_cast<char32_t>(w));
    }
    std::string out(length, '\0');
    char* p = out.data();
    if (length == text.size())
    {
        for (wchar_t w : text)
        {
            *p++ = static_cast<char>(w);
        }
        return out;
    }
    for (wchar_t w : text)
    {
        p = PutUtf8(p, static_cast<char32_t>(w));
    }
    return out;
}

// Decodes strictly (no overlong forms, no encoded surrogates, nothing above U+10FFFF). A broken
// sequence is replaced by one U+FFFD for its longest valid beginning, and decoding resumes at the
// first byte that could not continue it, so a stray byte never swallows the character after it.
std::wstring Utf8ToWide(std::string_view text)
{
    // Never more characters than bytes.
    std::wstring out(text.size(), L'\0');
    wchar_t* p = out.data();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        const auto b0 = static_cast<uint8_t>(text[i]);
        if (b0 < 0x80)
        {
            *p++ = static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t c = 0;
        uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            length = 2;
            c = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            length = 3;
            c = b0 & 0x0F;
            if (b0 == 0xE0)
            {
                lo = 0xA0;
            }
            else if (b0 == 0xED)
            {
                hi = 0x9F;
            }
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            length = 4;
            c = b0 & 0x07;
            if (b0 == 0xF0)
            {
                lo = 0x90;
            }
            else if (b0 == 0xF4)
            {
                hi = 0x8F;
            }
        }
        else
        {
            *p++ = static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        size_t used = 1;
        bool complete = true;
        for (; used < length; ++used)
        {
            if (i + used >= n)
            {
                complete = false;
                break;
            }
            const auto b = static_cast<uint8_t>(text[i + used]);
            const uint8_t min = used == 1 ? lo : 0x80;
            const uint8_t max = used == 1 ? hi : 0xBF;
            if (b < min || b > max)
            {
                complete = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        *p++ = static_cast<wchar_t>(complete ? c : kReplacement);
        i += used;
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    size_t length = text.size();
    for (wchar_t w : text)
    {
        const auto c = static_cast<char32_t>(w);
        length += c >= 0x10000 && c <= 0x10FFFF ? 1 : 0;
    }
    std::u16string out(length, u'\0');
    char16_t* p = out.data();
    for (wchar_t w : text)
    {
        char32_t c = static_cast<char32_t>(w);
        if (c < 0xD800)
        {
            *p++ = static_cast<char16_t>(c);
            continue;
        }
        if (!IsScalar(c))
        {
            c = kReplacement;
        }
        if (c < 0x10000)
        {
            *p++ = static_cast<char16_t>(c);
        }
        else
        {
            c -= 0x10000;
            *p++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *p++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text)
{
    // Never more characters than units.
    std::wstring out(text.size(), L'\0');
    wchar_t* p = out.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t u = text[i];
        if (!IsSurrogate(u))
        {
            *p++ = static_cast<wchar_t>(u);
        }
        else if (u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            *p++ = static_cast<wchar_t>(c);
            ++i;
        }
        else
        {
            *p++ = static_cast<wchar_t>(kReplacement);
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}
