#include "PDXMLWriter.h"

#include "PDFunctions.h"

#include <algorithm>
#include <bit>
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

template <class Char> void TwoDigits(Char*& prmOut, int prmValue)
{
    *prmOut++ = static_cast<Char>('0' + prmValue / 10);
    *prmOut++ = static_cast<Char>('0' + prmValue % 10);
}

// Decimal digits, as std::to_chars writes them, of any character type.
template <class Char> Char* WriteUnsigned(Char* prmOut, uint64_t prmValue)
{
    char digits[20];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + prmValue % 10);
        prmValue /= 10;
    } while (prmValue != 0);
    while (count > 0)
    {
        *prmOut++ = static_cast<Char>(digits[--count]);
    }
    return prmOut;
}

template <class Char> Char* WriteInteger(Char* prmOut, int64_t prmValue)
{
    auto magnitude = static_cast<uint64_t>(prmValue);
    if (prmValue < 0)
    {
        *prmOut++ = static_cast<Char>('-');
        magnitude = 0 - magnitude;
    }
    return WriteUnsigned(prmOut, magnitude);
}

// "%Y/%m/%d" of a day number; a year has four digits at least, as the core library writes it.
template <class Char> Char* WriteDate(Char* prmOut, int64_t prmDays)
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
        prmOut = WriteInteger(prmOut, year);
    }
    *prmOut++ = '/';
    TwoDigits(prmOut, month);
    *prmOut++ = '/';
    TwoDigits(prmOut, day);
    return prmOut;
}

// Whether the character is one of the five that XML text writes as an entity.
bool NeedsEntity(wchar_t prmChar)
{
    constexpr uint64_t entities = (uint64_t{1} << L'&') | (uint64_t{1} << L'>') | (uint64_t{1} << L'<') |
                                  (uint64_t{1} << L'"') | (uint64_t{1} << L'\'');
    return static_cast<uint32_t>(prmChar) < 64 && ((entities >> prmChar) & 1) != 0;
}

// The most WriteDyadic writes: a sign, 16 digits before the point, the point and 15 decimals (more
// than WriteScaled, whose digits fit in 64 bits).
constexpr std::size_t dyadicRoom = 33;

// Fixed notation with that many decimals (at most 15) of a value that is a whole number of
// 2^-decimals: whole numbers below 2^(53 - decimals), halves, quarters and so on. Such a value's
// decimal expansion ends within the decimals, so its digits are written directly, exactly as printf
// gives them; most quantities and capacities are of this kind. Null for any other value.
template <int prmDecimals, class Char> Char* WriteDyadic(Char* prmOut, double prmValue)
{
    constexpr double exactBelow = 9007199254740992.0; // 2^53
    const double scaled = std::fabs(prmValue) * static_cast<double>(uint64_t{1} << prmDecimals);
    // Scaling by a power of two is exact; NaN and the infinities fail the first test. Below 2^53 the
    // conversion to a whole number and back is exact, and cheaper than rounding down.
    if (!(scaled < exactBelow))
    {
        return nullptr;
    }
    const auto units = static_cast<uint64_t>(scaled);
    if (static_cast<double>(units) != scaled)
    {
        return nullptr;
    }
    if (std::signbit(prmValue))
    {
        *prmOut++ = '-';
    }
    prmOut = WriteUnsigned(prmOut, units >> prmDecimals);
    *prmOut++ = '.';
    const uint64_t mask = (uint64_t{1} << prmDecimals) - 1;
    uint64_t fraction = units & mask;
    int decimal = 0;
    // The digits end where the fraction does; zeros fill the rest.
    for (; decimal < prmDecimals && fraction != 0; ++decimal)
    {
        fraction *= 10;
        *prmOut++ = static_cast<Char>('0' + (fraction >> prmDecimals));
        fraction &= mask;
    }
    for (; decimal < prmDecimals; ++decimal)
    {
        *prmOut++ = '0';
    }
    return prmOut;
}

// Exactly that many digits of the value, leading zeros written, two at a time.
template <int prmCount, class Char> void WriteDigits(Char* prmOut, uint64_t prmValue)
{
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int pos = prmCount;
    for (; pos >= 2; pos -= 2)
    {
        const char* pair = pairs + 2 * (prmValue % 100);
        prmOut[pos - 2] = static_cast<Char>(pair[0]);
        prmOut[pos - 1] = static_cast<Char>(pair[1]);
        prmValue /= 100;
    }
    if (pos == 1)
    {
        prmOut[0] = static_cast<Char>('0' + prmValue % 10);
    }
}

constexpr uint64_t powersOfFive[16] = {1,         5,          25,         125,        625,     3125,
                                       15625,     78125,      390625,     1953125,    9765625, 48828125,
                                       244140625, 1220703125, 6103515625, 30517578125};
constexpr uint64_t powersOfTen[16] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000};

// Fixed notation with that many decimals (at most 15) of any other normal value whose digits, the
// point left out, fit in 64 bits: durations, shares and quantities of every day. The value is
// m * 2^e exactly, so the value times 10^decimals is m * 5^decimals / 2^-e, an exact fraction in 128
// bits, rounded to a whole number as printf rounds it (to the nearest, a tie to the even one). Null
// for any other value, which the library's conversion writes.
template <int prmDecimals, class Char> Char* WriteScaled(Char* prmOut, double prmValue)
{
    static_assert(prmDecimals > 0 && prmDecimals <= 15);
    using Wide = unsigned __int128;
    const auto bits = std::bit_cast<uint64_t>(prmValue);
    const auto exponentField = static_cast<int>((bits >> 52) & 0x7ff);
    // Zero, subnormals, the infinities and NaN.
    if (exponentField == 0 || exponentField == 0x7ff)
    {
        return nullptr;
    }
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // The value is mantissa * 2^(exponentField - 1075); its scaled value drops that many bits.
    const int shift = 1075 - exponentField - prmDecimals;
    if (shift <= 0 || shift >= 127)
    {
        return nullptr;
    }
    const Wide product = static_cast<Wide>(mantissa) * powersOfFive[prmDecimals];
    Wide whole = product >> shift;
    const Wide rest = product & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0))
    {
        ++whole;
    }
    if (whole > UINT64_MAX)
    {
        return nullptr;
    }
    const auto units = static_cast<uint64_t>(whole);
    if (std::signbit(prmValue))
    {
        *prmOut++ = '-';
    }
    const uint64_t scale = powersOfTen[prmDecimals];
    prmOut = WriteUnsigned(prmOut, units / scale);
    *prmOut++ = '.';
    const uint64_t fraction = units % scale;
    // Fifteen decimals as two runs that are worked out side by side.
    if constexpr (prmDecimals > 8)
    {
        WriteDigits<prmDecimals - 8>(prmOut, fraction / 100000000);
        WriteDigits<8>(prmOut + prmDecimals - 8, fraction % 100000000);
    }
    else
    {
        WriteDigits<prmDecimals>(prmOut, fraction);
    }
    return prmOut + prmDecimals;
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
    // The string clears what it grows by, so it grows a short step past what is needed: the step is
    // written while still in the cache, instead of a board's megabytes being cleared ahead of it.
    // Past its room the string itself at least doubles its room, and so moves seldom.
    constexpr std::size_t step = 16384;
    text_.resize(used_ + prmCharacters + step);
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
    Written(Value(prmName, 0));
}

wchar_t* PDXMLWriter::Value(Literal prmName, std::size_t prmRoom)
{
    const std::size_t length = prmName.size();
    wchar_t* out = Room(length + 3 + prmRoom);
    *out++ = L' ';
    std::wmemcpy(out, prmName.data(), length);
    out += length;
    *out++ = L'=';
    *out++ = L'"';
    return out;
}

void PDXMLWriter::EndValue(wchar_t* prmEnd)
{
    *prmEnd++ = L'"';
    Written(prmEnd);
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
    // The same entities as XMLEscape, written in one pass. Most values have none of the five
    // characters: they are copied as they are checked, and only from the first one on in runs.
    const wchar_t* begin = prmValue.data();
    const wchar_t* end = begin + prmLength;
    wchar_t* out = Room(prmLength + 1);
    const wchar_t* in = begin;
    for (; in != end && !NeedsEntity(*in); ++in)
    {
        *out++ = *in;
    }
    if (in == end)
    {
        *out++ = L'"';
        Written(out);
        return;
    }
    Written(out);
    const wchar_t* run = in;
    for (; in != end; ++in)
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
    // A sign and 19 digits, and the closing quote.
    EndValue(WriteInteger(Value(prmName, 21), prmValue));
    return *this;
}

PDXMLWriter& PDXMLWriter::Flag(Literal prmName, bool prmValue)
{
    wchar_t* out = Value(prmName, 2);
    *out++ = prmValue ? L'1' : L'0';
    EndValue(out);
    return *this;
}

template <int prmDecimals> PDXMLWriter& PDXMLWriter::Decimals(Literal prmName, double prmValue)
{
    wchar_t* out = Value(prmName, dyadicRoom + 1);
    if (wchar_t* end = WriteDyadic<prmDecimals>(out, prmValue))
    {
        EndValue(end);
        return *this;
    }
    if (wchar_t* end = WriteScaled<prmDecimals>(out, prmValue))
    {
        EndValue(end);
        return *this;
    }
    Written(out);
    // Fixed notation of the largest double has 309 digits before the point.
    char buffer[340];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, prmValue, std::chars_format::fixed, prmDecimals).ptr;
    Ascii(buffer, end);
    Put(L'"');
    return *this;
}

PDXMLWriter& PDXMLWriter::Real(Literal prmName, double prmValue)
{
    return Decimals<15>(prmName, prmValue);
}

PDXMLWriter& PDXMLWriter::ShortReal(Literal prmName, double prmValue)
{
    return Decimals<6>(prmName, prmValue);
}

wchar_t* PDXMLWriter::DateText(wchar_t* prmOut, int64_t prmDays)
{
    KeptDay& kept = keptDays_[static_cast<uint64_t>(prmDays) % keptDayCount];
    if (prmDays != kept.day)
    {
        kept.length = static_cast<std::size_t>(WriteDate(kept.text, prmDays) - kept.text);
        kept.day = prmDays;
    }
    return std::wmemcpy(prmOut, kept.text, kept.length) + kept.length;
}

PDXMLWriter& PDXMLWriter::Date(Literal prmName, const HCDateEx& prmValue)
{
    // A year of up to ten digits and its sign, two of month and day, two slashes, the quote.
    wchar_t* out = Value(prmName, 18);
    if (!IsNoDate(prmValue))
    {
        out = DateText(out, prmValue.GetDayNumber());
    }
    EndValue(out);
    return *this;
}

PDXMLWriter& PDXMLWriter::DateTime(Literal prmName, const HCDateTimeEx& prmValue)
{
    // The date's room and " hh:mm:ss".
    wchar_t* out = Value(prmName, 27);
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
        out = DateText(out, days);
        *out++ = L' ';
        TwoDigits(out, static_cast<int>(rest / 3600));
        *out++ = L':';
        TwoDigits(out, static_cast<int>(rest / 60 % 60));
        *out++ = L':';
        TwoDigits(out, static_cast<int>(rest % 60));
    }
    EndValue(out);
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
