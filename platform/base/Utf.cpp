#include "base/Utf.h"

#include "base/AllUnits.h"

#include <algorithm>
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
    // Without branches, so that counting a long text vectorises.
    return 1u + (c >= 0x80) + (c >= 0x800) + (c - 0x10000u <= 0xFFFFFu);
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

// Documents of several megabytes pass through these conversions. Each converts its text block by
// block into a buffer on the stack and appends the block, so the result is written once (never
// zero-filled first). A block whose every unit passes `plain` is copied unit for unit in a loop the
// compiler vectorises; any other goes to `convert(from, to, out)`, which converts the characters that
// start in [from, to), may read past `to` to finish the last one, and returns where the next block
// starts. A block of input gives at most `Expansion` units per input unit.
constexpr size_t kBlock = 256;

template <class Out, size_t Expansion, class In, class Plain, class Convert>
std::basic_string<Out> Blockwise(std::basic_string_view<In> text, size_t capacity, Plain plain,
                                 Convert convert)
{
    std::basic_string<Out> out;
    out.reserve(capacity);
    Out buffer[kBlock * Expansion];
    size_t i = 0;
    while (i < text.size())
    {
        const size_t to = std::min(text.size(), i + kBlock);
        Out* p = buffer;
        if (AllUnits(text.substr(i, to - i), plain))
        {
            for (; i < to; ++i)
            {
                *p++ = static_cast<Out>(text[i]);
            }
        }
        else
        {
            i = convert(i, to, p);
        }
        out.append(buffer, static_cast<size_t>(p - buffer));
    }
    return out;
}

} // namespace

std::string WideToUtf8(std::wstring_view text)
{
    size_t length = 0;
    for (wchar_t w : text)
    {
        length += Utf8Length(static_cast<char32_t>(w));
    }
    const wchar_t* in = text.data();
    return Blockwise<char, 4>(
        text, length, [](wchar_t w) { return static_cast<char32_t>(w) < 0x80; },
        [in](size_t from, size_t to, char*& out)
        {
            for (size_t i = from; i < to; ++i)
            {
                out = PutUtf8(out, static_cast<char32_t>(in[i]));
            }
            return to;
        });
}

namespace
{

// Decodes strictly (no overlong forms, no encoded surrogates, nothing above U+10FFFF). A broken
// sequence is replaced by one U+FFFD for its longest valid beginning, and decoding resumes at the
// first byte that could not continue it, so a stray byte never swallows the character after it.
// Returns where the character after the one at byte i starts.
size_t DecodeUtf8(std::string_view text, size_t i, wchar_t*& p)
{
    const size_t n = text.size();
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80)
    {
        *p++ = static_cast<wchar_t>(b0);
        return i + 1;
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
        return i + 1;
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
    return i + used;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    // Never more characters than bytes.
    return Blockwise<wchar_t, 1>(
        text, text.size(), [](char b) { return static_cast<uint8_t>(b) < 0x80; },
        [text](size_t from, size_t to, wchar_t*& out)
        {
            size_t i = from;
            while (i < to)
            {
                i = DecodeUtf8(text, i, out);
            }
            return i;
        });
}

std::u16string WideToUtf16(std::wstring_view text)
{
    size_t length = text.size();
    for (wchar_t w : text)
    {
        const auto c = static_cast<char32_t>(w);
        length += c - 0x10000u <= 0xFFFFFu; // one of two units
    }
    const wchar_t* in = text.data();
    return Blockwise<char16_t, 2>(
        text, length, [](wchar_t w) { return static_cast<char32_t>(w) < 0xD800; },
        [in](size_t from, size_t to, char16_t*& out)
        {
            for (size_t i = from; i < to; ++i)
            {
                char32_t c = static_cast<char32_t>(in[i]);
                if (!IsScalar(c))
                {
                    c = kReplacement;
                }
                if (c < 0x10000)
                {
                    *out++ = static_cast<char16_t>(c);
                }
                else
                {
                    c -= 0x10000;
                    *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
                    *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
                }
            }
            return to;
        });
}

namespace
{

// The character that starts at unit i of [in, in + n): a surrogate pair as one, a lone surrogate as
// U+FFFD. Returns where the next character starts.
size_t DecodeUtf16(const char16_t* in, size_t n, size_t i, char32_t& c)
{
    const char16_t u = in[i];
    if (!IsSurrogate(u))
    {
        c = u;
        return i + 1;
    }
    if (u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
    {
        c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        return i + 2;
    }
    c = kReplacement;
    return i + 1;
}

} // namespace

std::wstring Utf16ToWide(std::u16string_view text)
{
    const char16_t* in = text.data();
    const size_t n = text.size();
    // Never more characters than units.
    return Blockwise<wchar_t, 1>(
        text, n, [](char16_t u) { return !IsSurrogate(u); },
        [in, n](size_t from, size_t to, wchar_t*& out)
        {
            size_t i = from;
            while (i < to)
            {
                char32_t c = 0;
                i = DecodeUtf16(in, n, i, c);
                *out++ = static_cast<wchar_t>(c);
            }
            return i;
        });
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    // At most three bytes a unit (a pair's four are two units'); exact for text without pairs.
    size_t length = 0;
    for (char16_t u : text)
    {
        length += 1u + (u >= 0x80) + (u >= 0x800);
    }
    const char16_t* in = text.data();
    const size_t n = text.size();
    // A block's last unit may begin a pair whose four bytes follow three for each unit before it.
    return Blockwise<char, 4>(
        text, length, [](char16_t u) { return u < 0x80; },
        [in, n](size_t from, size_t to, char*& out)
        {
            size_t i = from;
            while (i < to)
            {
                char32_t c = 0;
                i = DecodeUtf16(in, n, i, c);
                out = PutUtf8(out, c);
            }
            return i;
        });
}
