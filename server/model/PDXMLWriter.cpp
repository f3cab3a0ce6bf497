#include "model/PDXMLWriter.h"

#include "model/PDFunctions.h"
#include "model/PDStampSequence.h"

#include "base/Utf.h"
#include "com/ComError.h"
#include "com/HResult.h"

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

// Every place holds the text of 0, so a table is right from its start.
constexpr PDXMLWriter::KeptNumbers::KeptNumbers() : tables{}
{
    constexpr char16_t zero[] = u"0.000000000000000";
    for (int table = 0; table < 2; ++table)
    {
        const std::size_t length = table == 0 ? 17 : 8;
        for (KeptNumber& kept : tables[table])
        {
            kept.bits = 0;
            kept.length = length;
            for (std::size_t pos = 0; pos < length; ++pos)
            {
                kept.text[pos] = zero[pos];
            }
        }
    }
}

thread_local constinit PDXMLWriter::KeptNumbers PDXMLWriter::threadNumbers_;

void PDXMLWriter::Head()
{
    Reserve(4096);
    Put(DECLARATION, std::size(DECLARATION) - 1);
    Put(u'<');
    Put(root_.data(), root_.size());
}

PDXMLWriter::PDXMLWriter(const wchar_t* prmRoot) : root_(prmRoot)
{
    Head();
    Put(L">\r\n", 3);
}

PDXMLWriter::PDXMLWriter(const wchar_t* prmRoot, PDStampSequence& prmStamps) : root_(prmRoot)
{
    Head();
    timeStamp_ = StampToString(prmStamps.IssueBoard());
    Put(L" TimeStamp=\"", 12);
    Put(timeStamp_.str().data(), timeStamp_.str().size());
    Put(L"\">\r\n", 4);
}

PDXMLWriter::PDXMLWriter(const wchar_t* prmRoot, PDStampSequence& prmStamps, SizeHint& prmHint)
    : PDXMLWriter(prmRoot, prmStamps)
{
    hintP_ = &prmHint;
    const std::size_t last = prmHint.Get();
    Reserve(last + last / 16);
}

PDXMLWriter::PDXMLWriter()
{
    Reserve(512);
}

PDXMLWriter::~PDXMLWriter()
{
    SysFreeString(text_);
}

namespace
{
// The most a string holds: its length in bytes is a 32-bit number.
constexpr std::size_t mostCharacters = (UINT32_MAX - 16) / sizeof(char16_t);
} // namespace

void PDXMLWriter::Reserve(std::size_t prmCharacters)
{
    // Room is only asked for: what is not written takes no memory. Moving the text moves where the
    // writing goes on.
    prmCharacters = std::min(prmCharacters, mostCharacters);
    const std::size_t used = GetLength();
    if (text_ != nullptr && prmCharacters <= SysStringLen(text_))
    {
        return;
    }
    if (!SysReAllocStringLen(&text_, text_, static_cast<unsigned>(std::max(prmCharacters, used))))
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    out_ = text_ + used;
    limit_ = text_ + SysStringLen(text_);
}

void PDXMLWriter::Grow(std::size_t prmCharacters)
{
    // At least twice the room, so that the text moves seldom (and a long one is moved by the
    // allocator's page mapping, not copied).
    const std::size_t used = GetLength();
    const std::size_t needed = used + prmCharacters;
    if (needed > mostCharacters)
    {
        ThrowComError(E_OUTOFMEMORY);
    }
    Reserve(std::max<std::size_t>(needed, std::size_t{2} * SysStringLen(text_)));
}

void PDXMLWriter::Put(const wchar_t* prmBegin, std::size_t prmLength)
{
    char16_t* out = Room(prmLength);
    for (std::size_t pos = 0; pos < prmLength; ++pos)
    {
        const auto in = static_cast<uint32_t>(prmBegin[pos]);
        if (in > 0xFFFF)
        {
            // The rest, with room for a surrogate pair each.
            out_ = out;
            for (; pos < prmLength; ++pos)
            {
                const auto c = static_cast<uint32_t>(prmBegin[pos]);
                if (c > 0xFFFF)
                {
                    Put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                    Put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                }
                else
                {
                    Put(static_cast<char16_t>(c));
                }
            }
            return;
        }
        *out++ = static_cast<char16_t>(in);
    }
    out_ = out;
}

HCString PDXMLWriter::GetText() const
{
    return HCString(Utf16ToWide(std::u16string_view(text_, GetLength())));
}

PDXMLWriter& PDXMLWriter::Append(const HCString& prmLines)
{
    Put(prmLines.str().data(), prmLines.str().size());
    return *this;
}

void PDXMLWriter::EscapedValue(const wchar_t* prmValue, std::size_t prmLength)
{
    // The same entities as XMLEscape, the runs between them copied as they are.
    const wchar_t* end = prmValue + prmLength;
    const wchar_t* run = prmValue;
    for (const wchar_t* in = prmValue; in != end; ++in)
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
    Put(u'"');
}

char16_t* PDXMLWriter::IntegerText(char16_t* prmOut, int64_t prmValue)
{
    return WriteInteger(prmOut, prmValue);
}

template <int prmDecimals>
void PDXMLWriter::NumberText(char16_t* prmOut, double prmValue, KeptNumber& prmKept)
{
    char16_t* end = WriteDyadic<prmDecimals>(prmOut, prmValue);
    if (end == nullptr)
    {
        end = WriteScaled<prmDecimals>(prmOut, prmValue);
    }
    if (end != nullptr)
    {
        const auto length = static_cast<std::size_t>(end - prmOut);
        if (length <= KeptNumber::room)
        {
            prmKept.bits = std::bit_cast<uint64_t>(prmValue);
            prmKept.length = length;
            std::memcpy(prmKept.text, prmOut, length * sizeof(char16_t));
        }
        EndValue(end);
        return;
    }
    out_ = prmOut;
    // Fixed notation of the largest double has 309 digits before the point.
    char buffer[340];
    const char* last =
        std::to_chars(buffer, buffer + sizeof buffer, prmValue, std::chars_format::fixed, prmDecimals).ptr;
    char16_t* out = Room(static_cast<std::size_t>(last - buffer) + 1);
    for (const char* in = buffer; in != last; ++in)
    {
        *out++ = static_cast<char16_t>(*in);
    }
    EndValue(out);
}

template void PDXMLWriter::NumberText<15>(char16_t*, double, KeptNumber&);
template void PDXMLWriter::NumberText<6>(char16_t*, double, KeptNumber&);

char16_t* PDXMLWriter::NewDateText(char16_t* prmOut, int64_t prmDays)
{
    KeptDay& kept = keptDays_[static_cast<uint64_t>(prmDays) % keptDayCount];
    kept.length = static_cast<std::size_t>(WriteDate(kept.text, prmDays) - kept.text);
    kept.day = prmDays;
    std::memcpy(prmOut, kept.text, kept.length * sizeof(char16_t));
    return prmOut + kept.length;
}

PDXMLWriter& PDXMLWriter::DateTime(Literal prmName, const HCDateTimeEx& prmValue)
{
    // The date's room and " hh:mm:ss".
    char16_t* out = Value(prmName, KeptDay::room + 10);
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
        *out++ = u' ';
        TwoDigits(out, static_cast<int>(rest / 3600));
        *out++ = u':';
        TwoDigits(out, static_cast<int>(rest / 60 % 60));
        *out++ = u':';
        TwoDigits(out, static_cast<int>(rest % 60));
    }
    EndValue(out);
    return *this;
}

BStr PDXMLWriter::Finish()
{
    if (!root_.empty())
    {
        Put(L"</", 2);
        Put(root_.data(), root_.size());
        Put(L">\r\n", 3);
    }
    const std::size_t length = GetLength();
    if (hintP_ != nullptr)
        hintP_->Set(length);
    // A document of many megabytes is handed over, not copied: cutting off the room moves nothing.
    SysReAllocStringLen(&text_, text_, static_cast<unsigned>(length));
    BStr text;
    text.Attach(text_);
    text_ = nullptr;
    out_ = nullptr;
    limit_ = nullptr;
    return text;
}
