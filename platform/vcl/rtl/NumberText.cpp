/*
 * Converts integers and doubles to and from text. Every double layout goes through Decimal: Expand
 * writes the value as 17 significant digits with std::to_chars, RoundAt rounds the digit string
 * half away from zero, and Fixed or Scientific lay the digits out with the settings' separators.
 * FloatToStrF chooses among the general, fixed, number and exponent layouts. FormatFloat splits a
 * pattern into positive, negative and zero sections, parses the chosen one into a Section and
 * applies it. Both integer parsers go through ParseInteger, which takes the target range and
 * accepts decimal, "$" or "0x" hexadecimal.
 */
#include "vcl/rtl/NumberText.h"

#include "vcl/rtl/SysExceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A number rounded to some significant digits: Digits without the point, the point after
// Exponent digits (negative: zeros between the point and the digits).
struct Decimal
{
    bool Negative = false;
    std::string Digits; // no trailing zeros; empty for zero
    // Exponent counts the digits before the point. Digits "125" with Exponent 1 is 1.25, with
    // Exponent 4 is 1250, and with Exponent -1 is 0.0125.
    int Exponent = 0;
};

// The shortest exact-enough expansion (17 significant digits), before any rounding.
Decimal Expand(double prmValue)
{
    Decimal result;
    result.Negative = std::signbit(prmValue);
    char buffer[64];
    // Precision 16 in scientific form gives one digit before the point and 16 after, 17
    // significant digits in all.
    const auto converted =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(prmValue), std::chars_format::scientific, 16);
    const std::string text(buffer, converted.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
    {
        if (text[i] != '.')
        {
            result.Digits += text[i];
        }
    }
    // The scientific exponent plus one. For example, 1234.5 gives "1.2345000000000000e+03", so
    // Digits is "12345" and Exponent is 4.
    result.Exponent = std::stoi(text.substr(e + 1)) + 1;
    while (!result.Digits.empty() && result.Digits.back() == '0')
    {
        result.Digits.pop_back();
    }
    // Zero, including -0.0, becomes Decimal{}. That also clears Negative, so zero never shows a
    // sign.
    if (result.Digits.empty())
    {
        result = Decimal{};
    }
    return result;
}

// Keeps prmKeep leading digits, rounding half away from zero as the original platform does.
void RoundAt(Decimal& prmDecimal, int prmKeep)
{
    // A count at or beyond the number of digits changes nothing. A negative count means the value
    // rounds to zero.
    if (prmKeep >= static_cast<int>(prmDecimal.Digits.size()))
    {
        return;
    }
    if (prmKeep < 0)
    {
        prmDecimal = Decimal{};
        return;
    }
    // Only the first dropped digit decides, so rounding is half away from zero on the 17-digit
    // expansion, not on the exact binary value. With prmKeep 0 every digit is dropped, and 0.6
    // becomes "1" with one more integer digit.
    const bool up = prmDecimal.Digits[static_cast<std::size_t>(prmKeep)] >= '5';
    prmDecimal.Digits.resize(static_cast<std::size_t>(prmKeep));
    if (up)
    {
        // Carry example: "12995" kept to 3 gives "129"; the 9 becomes 0 and the 2 becomes 3,
        // giving "130", trimmed to "13". When every kept digit is 9, as with "996" kept to 2, a
        // leading 1 is inserted and Exponent rises.
        int i = prmKeep - 1;
        while (i >= 0 && prmDecimal.Digits[static_cast<std::size_t>(i)] == '9')
        {
            prmDecimal.Digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0)
        {
            ++prmDecimal.Digits[static_cast<std::size_t>(i)];
        }
        else
        {
            prmDecimal.Digits.insert(prmDecimal.Digits.begin(), '1');
            ++prmDecimal.Exponent;
        }
    }
    // Drops trailing zeros to keep the Digits rule. An empty result is zero.
    while (!prmDecimal.Digits.empty() && prmDecimal.Digits.back() == '0')
    {
        prmDecimal.Digits.pop_back();
    }
    if (prmDecimal.Digits.empty())
    {
        prmDecimal = Decimal{};
    }
}

Decimal ToDecimal(double prmValue, int prmSignificant)
{
    Decimal result = Expand(prmValue);
    RoundAt(result, prmSignificant);
    return result;
}

// Rounded to a count of decimals, and to at most prmSignificant significant digits.
Decimal ToFixedDecimal(double prmValue, int prmSignificant, int prmDecimals)
{
    Decimal result = Expand(prmValue);
    if (!result.Digits.empty())
    {
        // Keeps the integer digits plus prmDecimals, capped at prmSignificant. 0.6 with no
        // decimals keeps 0 digits and rounds up to "1" with Exponent 1. 0.004 with two decimals
        // also keeps 0 digits, but becomes zero.
        RoundAt(result, std::min(prmSignificant, result.Exponent + prmDecimals));
    }
    return result;
}

char DigitAt(const Decimal& prmDecimal, int prmIndex)
{
    // Positions outside Digits read as '0'. Negative indexes supply the zeros right after the
    // point, and indexes past the end supply trailing zeros.
    return prmIndex >= 0 && prmIndex < static_cast<int>(prmDecimal.Digits.size())
               ? prmDecimal.Digits[static_cast<std::size_t>(prmIndex)]
               : '0';
}

// A prmSeparator of 0 turns grouping off. With ',' the input "1234567" gives "1,234,567": a
// separator goes before each digit whose remaining count is a multiple of three.
String GroupThousands(const String& prmIntegerDigits, wchar_t prmSeparator)
{
    String result;
    const std::size_t n = prmIntegerDigits.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i > 0 && (n - i) % 3 == 0 && prmSeparator != 0)
        {
            result += prmSeparator;
        }
        result += prmIntegerDigits[i];
    }
    return result;
}

// For example, -5 with three digits gives "E-005", and 4 with the sign forced and one digit gives
// "E+4".
String ExponentText(int prmExponent, int prmMinDigits, bool prmAlwaysSign)
{
    String text = L"E";
    if (prmExponent < 0)
    {
        text += L'-';
    }
    else if (prmAlwaysSign)
    {
        text += L'+';
    }
    String digits = std::to_wstring(std::abs(prmExponent));
    if (static_cast<int>(digits.size()) < prmMinDigits)
    {
        digits.insert(0, static_cast<std::size_t>(prmMinDigits) - digits.size(), L'0');
    }
    return text + digits;
}

// 12345 rounded to "123" (Exponent 5), shown with three digits and three exponent digits, gives
// "1.23E+004". Missing digits read as '0', so the requested count of digits is always filled.
String Scientific(const Decimal& prmDecimal, int prmShownDigits, int prmExponentDigits, bool prmAlwaysSign,
                  wchar_t prmPoint)
{
    String text;
    text += static_cast<wchar_t>(DigitAt(prmDecimal, 0));
    if (prmShownDigits > 1)
    {
        text += prmPoint;
        for (int i = 1; i < prmShownDigits; ++i)
        {
            text += static_cast<wchar_t>(DigitAt(prmDecimal, i));
        }
    }
    // Zero has no digits and takes exponent 0.
    const int exponent = prmDecimal.Digits.empty() ? 0 : prmDecimal.Exponent - 1;
    return text + ExponentText(exponent, prmExponentDigits, prmAlwaysSign);
}

// Digits "12" with Exponent 4 give "1200". Digits "125" with Exponent -1 and four decimals give
// "0.0125". An integer part with no digits shows as "0".
String Fixed(const Decimal& prmDecimal, int prmDecimals, wchar_t prmPoint, wchar_t prmThousands)
{
    String integer;
    for (int i = 0; i < prmDecimal.Exponent; ++i)
    {
        integer += static_cast<wchar_t>(DigitAt(prmDecimal, i));
    }
    if (integer.empty())
    {
        integer = L"0";
    }
    String text = GroupThousands(integer, prmThousands);
    if (prmDecimals > 0)
    {
        text += prmPoint;
        for (int i = 0; i < prmDecimals; ++i)
        {
            text += static_cast<wchar_t>(DigitAt(prmDecimal, prmDecimal.Exponent + i));
        }
    }
    return text;
}

String NonFinite(double prmValue)
{
    if (std::isnan(prmValue))
    {
        return L"NAN";
    }
    return prmValue < 0 ? L"-INF" : L"INF";
}

// Accepts leading spaces, one sign, then "$" or "0x"/"0X" for hexadecimal, then only digits up to
// the end; trailing spaces or any other character fail. prmValue is written only on success.
bool ParseInteger(const String& prmText, std::int64_t& prmValue, std::int64_t prmMin, std::int64_t prmMax)
{
    std::size_t i = 0;
    while (i < prmText.size() && prmText[i] == L' ')
    {
        ++i;
    }
    bool negative = false;
    if (i < prmText.size() && (prmText[i] == L'-' || prmText[i] == L'+'))
    {
        negative = prmText[i] == L'-';
        ++i;
    }
    int base = 10;
    if (i < prmText.size() && prmText[i] == L'$')
    {
        base = 16;
        ++i;
    }
    else if (i + 1 < prmText.size() && prmText[i] == L'0' &&
             (prmText[i + 1] == L'x' || prmText[i + 1] == L'X'))
    {
        base = 16;
        i += 2;
    }
    if (i >= prmText.size())
    {
        return false;
    }
    // Accumulated as a magnitude; hexadecimal may fill the type's whole bit width.
    unsigned long long magnitude = 0;
    // Decimal magnitudes may reach prmMax, or one more when negative, so "-2147483648" fits an
    // int. Hexadecimal may fill the whole unsigned width, 2*prmMax+1, such as $FFFFFFFF for 32
    // bits.
    const unsigned long long limit = base == 16
                                         ? static_cast<unsigned long long>(prmMax) * 2 + 1
                                         : static_cast<unsigned long long>(prmMax) + (negative ? 1ULL : 0ULL);
    for (; i < prmText.size(); ++i)
    {
        const wchar_t c = prmText[i];
        int digit = -1;
        if (c >= L'0' && c <= L'9')
        {
            digit = c - L'0';
        }
        else if (base == 16 && c >= L'a' && c <= L'f')
        {
            digit = c - L'a' + 10;
        }
        else if (base == 16 && c >= L'A' && c <= L'F')
        {
            digit = c - L'A' + 10;
        }
        if (digit < 0)
        {
            return false;
        }
        // Checks that magnitude*base+digit stays within limit before computing it, so the
        // accumulator never overflows.
        if (magnitude >
            (limit - static_cast<unsigned long long>(digit)) / static_cast<unsigned long long>(base))
        {
            return false;
        }
        magnitude =
            magnitude * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
    std::int64_t value = 0;
    if (magnitude > static_cast<unsigned long long>(prmMax) && base == 16)
    {
        // "$FFFFFFFF" is -1 as on the original platform: the bits, taken as signed.
        value =
            prmMax == std::numeric_limits<std::int32_t>::max()
                ? static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)))
                : static_cast<std::int64_t>(magnitude);
        value = negative ? -value : value;
    }
    else if (negative && magnitude > 0)
    {
        // Written as -(m-1)-1 so that the minimum's magnitude, 9223372036854775808, converts
        // without passing the int64 maximum.
        value = -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    else
    {
        value = static_cast<std::int64_t>(magnitude);
    }
    // Needed for hexadecimal input, whose limit lets the magnitude exceed prmMax.
    if (value < prmMin || value > prmMax)
    {
        return false;
    }
    prmValue = value;
    return true;
}

String HexDigits(std::uint64_t prmBits, int prmMinDigits)
{
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    String text;
    // The do-while makes zero give "0". prmMinDigits pads with leading zeros; zero or negative
    // adds none.
    do
    {
        text.insert(text.begin(), kHex[prmBits & 0xF]);
        prmBits >>= 4;
    } while (prmBits != 0);
    if (static_cast<int>(text.size()) < prmMinDigits)
    {
        text.insert(0, static_cast<std::size_t>(prmMinDigits) - text.size(), L'0');
    }
    return text;
}
} // namespace

String IntToStr(std::int64_t prmValue)
{
    return std::to_wstring(prmValue);
}

String IntToHex(std::int32_t prmValue, int prmDigits)
{
    // Goes through uint32, so -1 gives "FFFFFFFF"; the 64-bit overload gives sixteen F's.
    return HexDigits(static_cast<std::uint32_t>(prmValue), prmDigits);
}

String IntToHex(std::int64_t prmValue, int prmDigits)
{
    return HexDigits(static_cast<std::uint64_t>(prmValue), prmDigits);
}

bool TryStrToInt(const String& prmText, int& prmValue)
{
    std::int64_t value = 0;
    if (!ParseInteger(prmText, value, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max()))
    {
        return false;
    }
    prmValue = static_cast<int>(value);
    return true;
}

int StrToInt(const String& prmText)
{
    int value = 0;
    if (!TryStrToInt(prmText, value))
    {
        throw EConvertError(L"'" + prmText + L"' is not a valid integer value");
    }
    return value;
}

int StrToIntDef(const String& prmText, int prmDefault)
{
    int value = 0;
    // Any text TryStrToInt rejects, including an empty or out-of-range one, yields prmDefault.
    return TryStrToInt(prmText, value) ? value : prmDefault;
}

bool TryStrToInt64(const String& prmText, std::int64_t& prmValue)
{
    return ParseInteger(prmText, prmValue, std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max());
}

std::int64_t StrToInt64(const String& prmText)
{
    std::int64_t value = 0;
    if (!TryStrToInt64(prmText, value))
    {
        throw EConvertError(L"'" + prmText + L"' is not a valid integer value");
    }
    return value;
}

bool TryStrToFloat(const String& prmText, double& prmValue, const TFormatSettings& prmSettings)
{
    // The text is trimmed and rebuilt for std::from_chars, which takes '.' as the point and no
    // leading '+'. With ',' as DecimalSeparator, "-1,5e+3" becomes "-1.5e+3". Thousands separators
    // are not accepted: "1,234" with '.' as the point stops at ',' and fails.
    const String text = Trim(prmText);
    // Rewritten in the "C" form, checking the shape on the way.
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
    {
        if (text[i] == L'-')
        {
            plain += '-';
        }
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9')
        {
            plain += static_cast<char>(c);
            ++mantissaDigits;
        }
        else if (c == prmSettings.DecimalSeparator && !point)
        {
            plain += '.';
            point = true;
        }
        else
        {
            break;
        }
    }
    // The mantissa needs at least one digit: "." and "e5" fail, while ".5" passes.
    if (mantissaDigits == 0)
    {
        return false;
    }
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E'))
    {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        {
            plain += static_cast<char>(text[i]);
            ++i;
        }
        int exponentDigits = 0;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        {
            plain += static_cast<char>(text[i]);
            ++exponentDigits;
        }
        // An "e" needs digits after its optional sign.
        if (exponentDigits == 0)
        {
            return false;
        }
    }
    // Anything left over, such as a trailing letter or space inside the trimmed text, fails.
    if (i != text.size())
    {
        return false;
    }
    double value = 0;
    const auto parsed = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Out-of-range input such as "1e999" fails here instead of giving infinity.
    if (parsed.ec != std::errc() || parsed.ptr != plain.data() + plain.size() || !std::isfinite(value))
    {
        return false;
    }
    prmValue = value;
    return true;
}

double StrToFloat(const String& prmText, const TFormatSettings& prmSettings)
{
    double value = 0;
    if (!TryStrToFloat(prmText, value, prmSettings))
    {
        throw EConvertError(L"'" + prmText + L"' is not a valid floating point value");
    }
    return value;
}

double StrToFloat(const String& prmText)
{
    return StrToFloat(prmText, FormatSettings());
}

String FloatToStrF(double prmValue, TFloatFormat prmFormat, int prmPrecision, int prmDigits,
                   const TFormatSettings& prmSettings)
{
    // Non-finite values give "NAN", "INF" or "-INF" whatever the format. The precision is then
    // clamped to 1..18 significant digits.
    if (!std::isfinite(prmValue))
    {
        return NonFinite(prmValue);
    }
    const int precision = std::clamp(prmPrecision, 1, 18);
    const wchar_t point = prmSettings.DecimalSeparator;
    switch (prmFormat)
    {
    case ffExponent:
    {
        const Decimal d = ToDecimal(prmValue, precision);
        // prmDigits is the minimum number of exponent digits, clamped to 0..4, and the sign is
        // always shown. For example, 1234.5 with precision 3 and 2 digits gives "1.23E+03".
        return (d.Negative ? L"-" : L"") + Scientific(d, precision, std::clamp(prmDigits, 0, 4), true, point);
    }
    case ffFixed:
    case ffNumber:
    {
        const int decimals = std::clamp(prmDigits, 0, 18);
        const Decimal d = ToFixedDecimal(prmValue, precision, decimals);
        // 1234.5 in ffFixed with precision 3 needs four integer digits, so it comes back in the
        // general form as "1.23E3".
        if (d.Exponent > precision)
        {
            // Too many integer digits for the precision: the general form shows it.
            return FloatToStrF(prmValue, ffGeneral, precision, 0, prmSettings);
        }
        // A separator of 0 turns grouping off, so only ffNumber groups. For example, 1234567.891
        // with two decimals gives "1,234,567.89".
        const wchar_t thousands = prmFormat == ffNumber ? prmSettings.ThousandSeparator : 0;
        return (d.Negative ? L"-" : L"") + Fixed(d, decimals, point, thousands);
    }
    case ffGeneral:
    default:
    {
        const Decimal d = ToDecimal(prmValue, precision);
        // Zero of either sign gives a plain "0".
        if (d.Digits.empty())
        {
            return L"0";
        }
        const String sign = d.Negative ? L"-" : L"";
        const int count = static_cast<int>(d.Digits.size());
        // Plain digits are used when the point falls within the precision and the value is at
        // least 1E-5. For example, 0.00012 has Digits "12" and Exponent -3, so five decimals give
        // "0.00012". Otherwise the scientific form shows exactly the significant digits:
        // FloatToStr gives "1.5E-6" for 1.5e-6 and "1E20" for 1e20.
        if (d.Exponent <= precision && d.Exponent >= -4)
        {
            const int decimals = std::max(0, count - d.Exponent);
            return sign + Fixed(d, decimals, point, 0);
        }
        return sign + Scientific(d, count, std::clamp(prmDigits, 0, 4), false, point);
    }
    }
}

String FloatToStrF(double prmValue, TFloatFormat prmFormat, int prmPrecision, int prmDigits)
{
    return FloatToStrF(prmValue, prmFormat, prmPrecision, prmDigits, FormatSettings());
}

String FloatToStr(double prmValue, const TFormatSettings& prmSettings)
{
    // The general form with 15 significant digits and no minimum exponent width.
    return FloatToStrF(prmValue, ffGeneral, 15, 0, prmSettings);
}

String FloatToStr(double prmValue)
{
    return FloatToStr(prmValue, FormatSettings());
}

namespace
{
std::vector<String> SplitSections(const String& prmPattern)
{
    // Splits on ';' outside single or double quotes, keeping the quotes for ParseSection. For
    // example, "#,##0.00;(#,##0.00);'zero'" gives three sections, and an empty pattern gives one
    // empty section.
    std::vector<String> sections(1);
    wchar_t quote = 0;
    for (wchar_t c : prmPattern)
    {
        if (quote != 0)
        {
            if (c == quote)
            {
                quote = 0;
            }
            sections.back() += c;
        }
        else if (c == L'"' || c == L'\'')
        {
            quote = c;
            sections.back() += c;
        }
        else if (c == L';')
        {
            sections.emplace_back();
        }
        else
        {
            sections.back() += c;
        }
    }
    return sections;
}

// One section of a FormatFloat pattern, taken apart.
struct Section
{
    String Prefix;
    String Suffix;
    // Counts the '0' placeholders before the point, plus every '#' after the first such '0':
    // "#,##0" gives 1 and "0##" gives 3.
    int MinInteger = 0;
    // Position of the last '0' after the point, while MaxDecimals counts all placeholders there.
    // For example, ".0#0#" gives 3 and 4.
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Thousands = false;
    bool Scientific = false;
    bool ExponentSign = false; // "E+": sign always
    int ExponentDigits = 0;
    // Set by any placeholder or by the point. A section without it prints only its literal text.
    bool HasDigits = false;
};

// Text before the first placeholder or point becomes Prefix, and text after becomes Suffix; quoted
// text is taken without its quotes. The placeholders end at the first character that is not a
// placeholder, the point or a ',' before the point, or after an exponent. Any later '0' or '#' is
// then literal text.
Section ParseSection(const String& prmSection)
{
    Section s;
    bool inDigits = false;
    bool afterPoint = false;
    bool done = false;
    std::size_t i = 0;
    auto literal = [&](const String& prmText)
    {
        if (!s.HasDigits)
        {
            s.Prefix += prmText;
        }
        else
        {
            s.Suffix += prmText;
        }
    };
    while (i < prmSection.size())
    {
        const wchar_t c = prmSection[i];
        if (c == L'"' || c == L'\'')
        {
            std::size_t end = prmSection.find(c, i + 1);
            if (end == String::npos)
            {
                end = prmSection.size();
            }
            literal(prmSection.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (!done && (c == L'0' || c == L'#'))
        {
            inDigits = true;
            s.HasDigits = true;
            if (afterPoint)
            {
                ++s.MaxDecimals;
                if (c == L'0')
                {
                    s.MinDecimals = s.MaxDecimals;
                }
            }
            else if (c == L'0' || s.MinInteger > 0)
            {
                ++s.MinInteger;
            }
        }
        else if (!done && c == L'.' && !afterPoint)
        {
            afterPoint = true;
            s.HasDigits = true;
            inDigits = true;
        }
        else if (!done && c == L',' && !afterPoint)
        {
            // A ',' anywhere before the point turns grouping on; its position does not matter.
            s.Thousands = true;
        }
        else if (!done && inDigits && (c == L'E' || c == L'e') && i + 1 < prmSection.size() &&
                 (prmSection[i + 1] == L'+' || prmSection[i + 1] == L'-'))
        {
            s.Scientific = true;
            s.ExponentSign = prmSection[i + 1] == L'+';
            i += 2;
            while (i < prmSection.size() && prmSection[i] == L'0')
            {
                ++s.ExponentDigits;
                ++i;
            }
            done = true;
            continue;
        }
        else
        {
            if (inDigits)
            {
                done = true;
            }
            literal(String(1, c));
        }
        ++i;
    }
    return s;
}

String ApplySection(const Section& prmSection, double prmMagnitude, const TFormatSettings& prmSettings)
{
    if (!prmSection.HasDigits)
    {
        return prmSection.Prefix + prmSection.Suffix;
    }
    String body;
    if (prmSection.Scientific)
    {
        // Uses at least one integer digit. The value is rounded to all integer and decimal places,
        // at most 18 digits, and the exponent makes up the shift. For example, 12345 with
        // "0.00E+00" rounds to "123" (Exponent 5), shows "1.23" and exponent 4, giving "1.23E+04".
        const int integerDigits = std::max(1, prmSection.MinInteger);
        const Decimal d = ToDecimal(prmMagnitude, std::min(18, integerDigits + prmSection.MaxDecimals));
        const int exponent = d.Digits.empty() ? 0 : d.Exponent - integerDigits;
        Decimal shifted = d;
        shifted.Exponent = integerDigits;
        // In this form every decimal place is shown, '#' included, with no trimming of trailing
        // zeros.
        String text = Fixed(shifted, prmSection.MaxDecimals, prmSettings.DecimalSeparator, 0);
        body = text;
        String exp = L"E";
        if (exponent < 0)
        {
            exp += L'-';
        }
        else if (prmSection.ExponentSign)
        {
            exp += L'+';
        }
        String digits = std::to_wstring(std::abs(exponent));
        if (static_cast<int>(digits.size()) < prmSection.ExponentDigits)
        {
            digits.insert(0, static_cast<std::size_t>(prmSection.ExponentDigits) - digits.size(), L'0');
        }
        body += exp + digits;
    }
    else
    {
        // Rounded at MaxDecimals, with up to 18 significant digits.
        const Decimal d = ToFixedDecimal(prmMagnitude, 18, prmSection.MaxDecimals);
        String integer;
        for (int k = 0; k < d.Exponent; ++k)
        {
            integer += static_cast<wchar_t>(DigitAt(d, k));
        }
        // With no '0' before the point, a value below 1 has an empty integer part: "#.##" with 0.5
        // gives ".5".
        if (static_cast<int>(integer.size()) < prmSection.MinInteger)
        {
            integer.insert(0, static_cast<std::size_t>(prmSection.MinInteger) - integer.size(), L'0');
        }
        body = prmSection.Thousands ? GroupThousands(integer, prmSettings.ThousandSeparator) : integer;
        String fraction;
        for (int k = 0; k < prmSection.MaxDecimals; ++k)
        {
            fraction += static_cast<wchar_t>(DigitAt(d, d.Exponent + k));
        }
        // Trailing zeros are removed back to the last '0' placeholder: "0.0#" with 1.5 gives
        // "1.5", and with 1.25 gives "1.25".
        while (static_cast<int>(fraction.size()) > prmSection.MinDecimals && !fraction.empty() &&
               fraction.back() == L'0')
        {
            fraction.pop_back();
        }
        if (!fraction.empty())
        {
            body += prmSettings.DecimalSeparator + fraction;
        }
    }
    return prmSection.Prefix + body + prmSection.Suffix;
}

// The zero and negative cases are decided on the rounded value. A scientific section counts only
// an exact zero.
bool RoundsToZero(const Section& prmSection, double prmMagnitude)
{
    if (prmSection.Scientific)
    {
        return prmMagnitude == 0;
    }
    return ToFixedDecimal(prmMagnitude, 18, prmSection.MaxDecimals).Digits.empty();
}
} // namespace

String FormatFloat(const String& prmPattern, double prmValue, const TFormatSettings& prmSettings)
{
    if (!std::isfinite(prmValue))
    {
        return NonFinite(prmValue);
    }
    const std::vector<String> sections = SplitSections(prmPattern);
    const Section positive = ParseSection(sections[0]);
    const double magnitude = std::fabs(prmValue);
    // A non-empty third section is used whenever the positive section would show zero, and it is
    // applied to 0.0.
    if (sections.size() >= 3 && !sections[2].empty() && RoundsToZero(positive, magnitude))
    {
        return ApplySection(ParseSection(sections[2]), 0.0, prmSettings);
    }
    // The second section gets the magnitude and no sign is added, so "0;(0)" with -5 gives "(5)".
    // Without a second section, a "-" goes before the positive section's prefix. A negative value
    // that rounds to zero takes the positive section unsigned: "0.00" with -0.001 gives "0.00".
    if (prmValue < 0 && !RoundsToZero(positive, magnitude))
    {
        if (sections.size() >= 2 && !sections[1].empty())
        {
            return ApplySection(ParseSection(sections[1]), magnitude, prmSettings);
        }
        return L"-" + ApplySection(positive, magnitude, prmSettings);
    }
    return ApplySection(positive, magnitude, prmSettings);
}

String FormatFloat(const String& prmPattern, double prmValue)
{
    return FormatFloat(prmPattern, prmValue, FormatSettings());
}
