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

void AppendUtf8(std::string& out, char32_t c)
{
    if (!IsScalar(c))
    {
        c = kReplacement;
    }
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text)
    {
        AppendUtf8(out, static_cast<char32_t>(w));
    }
    return out;
}

// Decodes strictly (no overlong forms, no encoded surrogates, nothing above U+10FFFF). A broken
// sequence is replaced by one U+FFFD for its longest valid beginning, and decoding resumes at the
// first byte that could not continue it, so a stray byte never swallows the character after it.
std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        const auto b0 = static_cast<uint8_t>(text[i]);
        if (b0 < 0x80)
        {
            out.push_back(static_cast<wchar_t>(b0));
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
            out.push_back(static_cast<wchar_t>(kReplacement));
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
        out.push_back(static_cast<wchar_t>(complete ? c : kReplacement));
        i += used;
    }
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text)
    {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c))
        {
            c = kReplacement;
        }
        if (c < 0x10000)
        {
            out.push_back(static_cast<char16_t>(c));
        }
        else
        {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
        {
            out.push_back(static_cast<wchar_t>(kReplacement));
        }
        else
        {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}
