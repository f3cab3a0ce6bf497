/*
 * Implements the wide text type: UTF-8 conversion, editing that clamps out-of-range positions
 * instead of throwing, ordinal and case-blind comparison, number parsing, and printf-style
 * formatting. Formatting first rewrites the format so that bare %s and %c read wide arguments,
 * then calls vswprintf again with a growing buffer until the text fits.
 */
#include "halcyn/HCString.h"

#include "base/Utf.h"

#include <cwchar>
#include <cwctype>
#include <vector>

HCString HCString::FromUtf8(std::string_view prmText)
{
    return HCString(Utf8ToWide(prmText));
}

std::string HCString::ToUtf8() const
{
    return WideToUtf8(text_);
}

HCString& HCString::Assign(const HCString& prmText)
{
    text_ = prmText.text_;
    return *this;
}

HCString& HCString::Append(const HCString& prmText)
{
    text_ += prmText.text_;
    return *this;
}

HCString& HCString::Append(wchar_t prmChar)
{
    text_ += prmChar;
    return *this;
}

HCString& HCString::Insert(std::size_t prmPos, const HCString& prmText)
{
    // A position past the end appends, so std::wstring's out_of_range is never thrown here.
    text_.insert(prmPos < text_.size() ? prmPos : text_.size(), prmText.text_);
    return *this;
}

HCString& HCString::Remove(std::size_t prmPos, std::size_t prmCount)
{
    // Past the end nothing is removed; erase itself clamps the count to what remains.
    if (prmPos < text_.size())
        text_.erase(prmPos, prmCount);
    return *this;
}

HCString& HCString::Replace(const HCString& prmWhat, const HCString& prmWith)
{
    // An empty pattern would match at every position, so the text is left as it is.
    if (prmWhat.empty())
        return *this;
    std::wstring out;
    out.reserve(text_.size());
    std::size_t from = 0;
    for (;;)
    {
        std::size_t at = text_.find(prmWhat.text_, from);
        if (at == std::wstring::npos)
            break;
        out.append(text_, from, at - from);
        out += prmWith.text_;
        // The search resumes after the match, so text brought in by a replacement is not replaced
        // again: replacing "a" with "aa" in "aba" gives "aabaa".
        from = at + prmWhat.text_.size();
    }
    // from stays 0 only when nothing matched, so the text is kept without the copy.
    if (from == 0)
        return *this;
    out.append(text_, from, std::wstring::npos);
    text_.swap(out);
    return *this;
}

HCString& HCString::RTrim()
{
    std::size_t end = text_.size();
    while (end > 0 && std::iswspace(static_cast<wint_t>(text_[end - 1])))
        --end;
    text_.resize(end);
    return *this;
}

HCString& HCString::LTrim()
{
    std::size_t begin = 0;
    while (begin < text_.size() && std::iswspace(static_cast<wint_t>(text_[begin])))
        ++begin;
    text_.erase(0, begin);
    return *this;
}

HCString& HCString::Trim()
{
    return RTrim().LTrim();
}

HCString HCString::SubStr(std::size_t prmPos, std::size_t prmCount) const
{
    // A start at or past the end gives empty text rather than throwing.
    if (prmPos >= text_.size())
        return HCString();
    return HCString(text_.substr(prmPos, prmCount));
}

std::size_t HCString::Find(const HCString& prmWhat, std::size_t prmFrom) const
{
    return text_.find(prmWhat.text_, prmFrom);
}

std::size_t HCString::Find(wchar_t prmWhat, std::size_t prmFrom) const
{
    return text_.find(prmWhat, prmFrom);
}

namespace
{
// The platform's wide printf reads %s and %c as wide; the C library's reads them as narrow.
std::wstring WidenConversions(const wchar_t* prmFormat)
{
    std::wstring out;
    for (const wchar_t* p = prmFormat; *p; ++p)
    {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        // A %% is copied whole so that its second % does not start a conversion.
        if (*p == L'%')
        {
            out += *p;
            continue;
        }
        // flags, width, precision
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        bool hasLength = false;
        while (*p && std::wcschr(L"hlLqjzt", *p))
        {
            hasLength = true;
            out += *p++;
        }
        // A format that ends inside a conversion is copied up to there and the scan stops.
        if (!*p)
            break;
        // Only a bare %s or %c gains the l: "%-5s" becomes "%-5ls", while "%hs" and "%ls" keep
        // their own length and "%d" is untouched.
        if (!hasLength && (*p == L's' || *p == L'c'))
            out += L'l';
        out += *p;
    }
    return out;
}
} // namespace

HCString& HCString::FormatV(const wchar_t* prmFormat, va_list prmArgs)
{
    // A null format gives empty text.
    const std::wstring format = WidenConversions(prmFormat ? prmFormat : L"");
    std::vector<wchar_t> buffer(256);
    for (;;)
    {
        va_list args;
        // vswprintf consumes the argument list, so each attempt works on a fresh copy and prmArgs
        // stays usable for the next one.
        va_copy(args, prmArgs);
        int n = std::vswprintf(buffer.data(), buffer.size(), format.c_str(), args);
        va_end(args);
        // The result must be below the buffer size, because the buffer also holds the terminating
        // null; a negative result is treated as a buffer that is too small.
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.size())
        {
            text_.assign(buffer.data(), static_cast<std::size_t>(n));
            return *this;
        }
        // Each failed attempt quadruples the buffer, starting at 256 characters; the last attempt
        // uses 2^28 characters, the first size above 2^26, and if it fails the text is left empty.
        if (buffer.size() > (std::size_t{1} << 26))
        {
            // vswprintf gives no length on overflow; a text this long is a caller's fault.
            text_.clear();
            return *this;
        }
        buffer.resize(buffer.size() * 4);
    }
}

HCString& HCString::Format(const wchar_t* prmFormat, ...)
{
    va_list args;
    va_start(args, prmFormat);
    FormatV(prmFormat, args);
    va_end(args);
    return *this;
}

HCString HCString::Formatted(const wchar_t* prmFormat, ...)
{
    HCString out;
    va_list args;
    va_start(args, prmFormat);
    out.FormatV(prmFormat, args);
    va_end(args);
    return out;
}

int HCString::Compare(const HCString& prmOther) const
{
    int c = text_.compare(prmOther.text_);
    // Reduced to -1, 0 or 1, whatever magnitude wstring::compare returns.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int HCString::CompareNoCase(const HCString& prmOther) const
{
    std::size_t n = std::min(text_.size(), prmOther.text_.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Case is folded one character at a time by towlower in the current C locale.
        wint_t a = std::towlower(static_cast<wint_t>(text_[i]));
        wint_t b = std::towlower(static_cast<wint_t>(prmOther.text_[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When the leading characters are equal, the shorter text sorts first: "ab" comes before
    // "AbC".
    if (text_.size() == prmOther.text_.size())
        return 0;
    return text_.size() < prmOther.text_.size() ? -1 : 1;
}

long HCString::AsLong() const
{
    const wchar_t* begin = text_.c_str();
    wchar_t* end = nullptr;
    long value = std::wcstol(begin, &end, 10);
    // wcstol leaves end at begin when it reads no digits, so "x12" gives 0 while "12x" gives 12.
    return end == begin ? 0 : value;
}

double HCString::AsDouble() const
{
    const wchar_t* begin = text_.c_str();
    wchar_t* end = nullptr;
    double value = std::wcstod(begin, &end);
    // As with AsLong, text with no number at its start gives 0.0.
    return end == begin ? 0.0 : value;
}

HCString& HCString::ToUpper()
{
    for (auto& c : text_)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return *this;
}

HCString& HCString::ToLower()
{
    for (auto& c : text_)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return *this;
}
