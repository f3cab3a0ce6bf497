#include "PDXMLWriter.h"

#include "PDFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <utility>

namespace
{

constexpr wchar_t DECLARATION[] = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

// The day numbers that stand for "no date": the open ends and 1970/01/01.
bool IsNoDate(const HCDateEx& prmDate)
{
    return prmDate.IsNull() || prmDate == HCDateEx::minimum || prmDate == HCDateEx::maximum ||
           prmDate.GetDayNumber() == 0;
}

void TwoDigits(char*& prmOut, int prmValue)
{
    *prmOut++ = static_cast<char>('0' + prmValue / 10);
    *prmOut++ = static_cast<char>('0' + prmValue % 10);
}

// "%Y/%m/%d" of a day number; a year has four digits at least, as the core library writes it.
char* WriteDate(char* prmOut, int64_t prmDays)
{
    int year = 0;
    int month = 0;
    int day = 0;
    HCDateEx::CivilFromDays(prmDays, year, month, day);
    if (year >= 0 && year < 10000)
    {
        TwoDigits(prmOut, year / 100);
        TwoDigits(prmOut, year % 100);
    }
    else
    {
        prmOut = std::to_chars(prmOut, prmOut + 12, year).ptr;
    }
    *prmOut++ = '/';
    TwoDigits(prmOut, month);
    *prmOut++ = '/';
    TwoDigits(prmOut, day);
    return prmOut;
}

// Fixed notation with that many decimals (at most 15) of a value that is a whole number of
// 2^-decimals: whole numbers below 2^(53 - decimals), halves, quarters and so on. Such a value's
// decimal expansion ends within the decimals, so its digits are written directly, exactly as printf
// gives them; most quantities and capacities are of this kind. Null for any other value.
char* WriteDyadic(char* prmOut, double prmValue, int prmDecimals)
{
    constexpr double exactBelow = 9007199254740992.0; // 2^53
    const double scaled = std::fabs(prmValue) * static_cast<double>(uint64_t{1} << prmDecimals);
    // Scaling by a power of two is exact; NaN and the infinities fail the first test.
    if (!(scaled < exactBelow) || scaled != std::floor(scaled))
    {
        return nullptr;
    }
    const auto units = static_cast<uint64_t>(scaled);
    if (std::signbit(prmValue))
    {
        *prmOut++ = '-';
    }
    prmOut = std::to_chars(prmOut, prmOut + 20, units >> prmDecimals).ptr;
    *prmOut++ = '.';
    const uint64_t mask = (uint64_t{1} << prmDecimals) - 1;
    uint64_t fraction = units & mask;
    for (int decimal = 0; decimal < prmDecimals; ++decimal)
    {
        fraction *= 10;
        *prmOut++ = static_cast<char>('0' + (fraction >> prmDecimals));
        fraction &= mask;
    }
    return prmOut;
}

} // namespace

PDXMLWriter::PDXMLWriter(const wchar_t* prmRoot, bool prmWithTimeStamp) : root_(prmRoot)
{
    text_.reserve(4096);
    Put(DECLARATION);
    Put(L'<');
    Put(root_.data(), root_.size());
    if (prmWithTimeStamp)
    {
        // Cut down to the second, so the document never carries a time later than itself; every
        // change is stamped past it (PDChangeStamp).
        FormatCurrentTime(timeStamp_, PD_DATE_TIME_FORMAT, HCTimeZone::GetUTC());
        Put(L" TimeStamp=\"");
        Put(timeStamp_.str().data(), timeStamp_.str().size());
        Put(L'"');
    }
    Put(L">\r\n");
}

PDXMLWriter::PDXMLWriter(const wchar_t* prmRoot, bool prmWithTimeStamp, SizeHint& prmHint)
    : PDXMLWriter(prmRoot, prmWithTimeStamp)
{
    hintP_ = &prmHint;
    const std::size_t last = prmHint.Get();
    Reserve(last + last / 16);
}

PDXMLWriter::PDXMLWriter()
{
    text_.reserve(512);
}

void PDXMLWriter::Grow(std::size_t prmCharacters)
{
    // Doubling, within the room reserved as long as that lasts: the string moves only when it must.
    const std::size_t need = used_ + prmCharacters;
    std::size_t size = std::max<std::size_t>(text_.size() * 2, 256);
    if (size > text_.capacity() && need <= text_.capacity())
    {
        size = text_.capacity();
    }
    text_.resize(std::max(size, need));
}

void PDXMLWriter::Put(const wchar_t* prmBegin, std::size_t prmLength)
{
    wchar_t* out = Room(prmLength);
    std::wmemcpy(out, prmBegin, prmLength);
    used_ += prmLength;
}

PDXMLWriter& PDXMLWriter::Open(int prmTabs, Literal prmName)
{
    const auto tabs = static_cast<std::size_t>(prmTabs);
    wchar_t* out = Room(tabs + 1);
    std::wmemset(out, L'\t', tabs);
    out[tabs] = L'<';
    used_ += tabs + 1;
    Put(prmName);
    return *this;
}

PDXMLWriter& PDXMLWriter::EndEmpty()
{
    wchar_t* out = Room(4);
    out[0] = L'/';
    out[1] = L'>';
    out[2] = L'\r';
    out[3] = L'\n';
    used_ += 4;
    return *this;
}

PDXMLWriter& PDXMLWriter::EndStart()
{
    wchar_t* out = Room(3);
    out[0] = L'>';
    out[1] = L'\r';
    out[2] = L'\n';
    used_ += 3;
    return *this;
}

PDXMLWriter& PDXMLWriter::Line(int prmTabs, Literal prmText)
{
    const auto tabs = static_cast<std::size_t>(prmTabs);
    std::wmemset(Room(tabs), L'\t', tabs);
    used_ += tabs;
    Put(prmText);
    Put(L"\r\n", 2);
    return *this;
}

PDXMLWriter& PDXMLWriter::Append(const HCString& prmLines)
{
    Put(prmLines.str().data(), prmLines.str().size());
    return *this;
}

void PDXMLWriter::Name(Literal prmName)
{
    const std::size_t length = prmName.size();
    wchar_t* out = Room(length + 3);
    out[0] = L' ';
    std::wmemcpy(out + 1, prmName.data(), length);
    out[length + 1] = L'=';
    out[length + 2] = L'"';
    used_ += length + 3;
}

void PDXMLWriter::Ascii(const char* prmBegin, const char* prmEnd)
{
    wchar_t* out = Room(static_cast<std::size_t>(prmEnd - prmBegin));
    for (const char* in = prmBegin; in != prmEnd; ++in)
    {
        *out++ = static_cast<wchar_t>(*in);
    }
    Written(out);
}

void PDXMLWriter::EscapedValue(const std::wstring& prmValue, std::size_t prmLength)
{
    // The same entities as XMLEscape, written in one pass.
    const wchar_t* begin = prmValue.data();
    const wchar_t* end = begin + prmLength;
    const wchar_t* run = begin;
    for (const wchar_t* in = begin; in != end; ++in)
    {
        std::wstring_view entity;
        switch (*in)
        {
        case L'&':
            entity = L"&amp;";
            break;
        case L'>':
            entity = L"&gt;";
            break;
        case L'<':
            entity = L"&lt;";
            break;
        case L'"':
            entity = L"&quot;";
            break;
        case L'\'':
            entity = L"&apos;";
            break;
        default:
            continue;
        }
        Put(run, static_cast<std::size_t>(in - run));
        Put(entity.data(), entity.size());
        run = in + 1;
    }
    Put(run, static_cast<std::size_t>(end - run));
    Put(L'"');
}

PDXMLWriter& PDXMLWriter::Escaped(Literal prmName, const HCString& prmValue)
{
    Name(prmName);
    const std::wstring& value = prmValue.str();
    std::size_t length = value.size();
    while (length > 0 && value[length - 1] == L' ')
    {
        --length;
    }
    EscapedValue(value, length);
    return *this;
}

PDXMLWriter& PDXMLWriter::Stored(Literal prmName, const HCString& prmValue)
{
    Name(prmName);
    EscapedValue(prmValue.str(), prmValue.str().size());
    return *this;
}

PDXMLWriter& PDXMLWriter::Integer(Literal prmName, int64_t prmValue)
{
    Name(prmName);
    char buffer[24];
    Ascii(buffer, std::to_chars(buffer, buffer + sizeof buffer, prmValue).ptr);
    Put(L'"');
    return *this;
}

PDXMLWriter& PDXMLWriter::Flag(Literal prmName, bool prmValue)
{
    Name(prmName);
    Put(prmValue ? L"1\"" : L"0\"", 2);
    return *this;
}

PDXMLWriter& PDXMLWriter::Real(Literal prmName, double prmValue)
{
    return Decimals(prmName, prmValue, 15);
}

PDXMLWriter& PDXMLWriter::ShortReal(Literal prmName, double prmValue)
{
    return Decimals(prmName, prmValue, 6);
}

PDXMLWriter& PDXMLWriter::Decimals(Literal prmName, double prmValue, int prmDecimals)
{
    Name(prmName);
    // Fixed notation of the largest double has 309 digits before the point.
    char buffer[340];
    char* end = WriteDyadic(buffer, prmValue, prmDecimals);
    if (end == nullptr)
    {
        end = std::to_chars(buffer, buffer + sizeof buffer, prmValue, std::chars_format::fixed, prmDecimals)
                  .ptr;
    }
    Ascii(buffer, end);
    Put(L'"');
    return *this;
}

PDXMLWriter& PDXMLWriter::Date(Literal prmName, const HCDateEx& prmValue)
{
    Name(prmName);
    if (!IsNoDate(prmValue))
    {
        char buffer[24];
        Ascii(buffer, WriteDate(buffer, prmValue.GetDayNumber()));
    }
    Put(L'"');
    return *this;
}

PDXMLWriter& PDXMLWriter::DateTime(Literal prmName, const HCDateTimeEx& prmValue)
{
    Name(prmName);
    const int64_t seconds = prmValue.GetUnixSeconds();
    if (!prmValue.IsNull() && prmValue != HCDateTimeEx::minimum && prmValue != HCDateTimeEx::maximum &&
        seconds != 0)
    {
        int64_t days = seconds / 86400;
        int64_t rest = seconds % 86400;
        if (rest < 0)
        {
            rest += 86400;
            --days;
        }
        char buffer[40];
        char* out = WriteDate(buffer, days);
        *out++ = ' ';
        TwoDigits(out, static_cast<int>(rest / 3600));
        *out++ = ':';
        TwoDigits(out, static_cast<int>(rest / 60 % 60));
        *out++ = ':';
        TwoDigits(out, static_cast<int>(rest % 60));
        Ascii(buffer, out);
    }
    Put(L'"');
    return *this;
}

PDXMLWriter& PDXMLWriter::Fixed(Literal prmName, Literal prmValue)
{
    Name(prmName);
    Put(prmValue);
    Put(L'"');
    return *this;
}

std::wstring PDXMLWriter::Finish()
{
    if (!root_.empty())
    {
        Put(L"</", 2);
        Put(root_.data(), root_.size());
        Put(L">\r\n", 3);
    }
    if (hintP_ != nullptr)
        hintP_->Set(used_);
    // A document of many megabytes is handed over, not copied: cutting off the room moves nothing.
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
}
