/*
 * Expands the platform's Format strings. Format copies literal characters, turns "%%" into one
 * percent sign, and hands every other "%" to a fresh Directive. The Directive parses the index,
 * alignment, width, precision and type, and returns the padded text. All Directives of one call
 * share Format's argument counter by reference, so arguments are consumed left to right across
 * directives. An index such as "%0:" moves that counter for every later directive. Widths and
 * precisions given as "*" consume arguments from the same counter. Every error surfaces as
 * EConvertError.
 */
#include "vcl/rtl/Format.h"

#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <cwctype>

namespace
{
// Shared by syntax errors and kind mismatches; the message quotes the whole format, not the
// failing directive. A missing argument raises its own message in Take.
[[noreturn]] void Invalid(const String& prmFormat)
{
    throw EConvertError(L"Format '" + prmFormat + L"' invalid or incompatible with argument");
}

// Holds references to the format, the arguments and the caller's counter, so it must not outlive
// the Format call that creates it. Each instance serves a single directive.
class Directive
{
public:
    Directive(const String& prmFormat, const std::vector<TFormatArg>& prmArgs, std::size_t& prmNextArg)
        : format_(prmFormat), args_(prmArgs), next_(prmNextArg)
    {
    }

    // Reads the directive starting after "%" at prmAt; returns its text.
    String Apply(std::size_t& prmAt, const TFormatSettings& prmSettings)
    {
        bool left = false;
        int width = -1;
        int precision = -1;
        // The first number is an argument index only when ':' follows it; otherwise it is already
        // the width. So in "%5d" no "-" is read after the 5, while "%-5d" starts with no number.
        int number = ReadNumber(prmAt);
        if (number >= 0 && prmAt < format_.size() && format_[prmAt] == L':')
        {
            next_ = static_cast<std::size_t>(number);
            ++prmAt;
            // Marks that an index was consumed, so the alignment and width are read next, as in
            // "%1:-8s".
            number = -2;
        }
        if (number == -2 || number == -1)
        {
            if (prmAt < format_.size() && format_[prmAt] == L'-')
            {
                left = true;
                ++prmAt;
            }
            number = ReadNumber(prmAt);
        }
        // Without ':' the first number stays the width. Otherwise this is what ReadNumber just
        // returned: -1 when absent, or any value from a "*" argument.
        width = number;
        if (prmAt < format_.size() && format_[prmAt] == L'.')
        {
            ++prmAt;
            precision = ReadNumber(prmAt);
            // A "." without digits is rejected, and so is a "*" precision whose argument is
            // negative.
            if (precision < 0)
            {
                Invalid(format_);
            }
        }
        // A format ending right after "%" or after the width, such as "abc%" or "%5", has no type
        // letter.
        if (prmAt >= format_.size())
        {
            Invalid(format_);
        }
        // Lower-cased, so "%D" and "%d" behave alike.
        const wchar_t type = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(format_[prmAt])));
        ++prmAt;
        String text;
        switch (type)
        {
        case L'd':
        case L'u':
        {
            const std::int64_t value = Take(TFormatArg::Integer).AsInteger();
            // A negative value for "u" is shown as its low 32 bits read unsigned: -1 gives
            // "4294967295".
            if (type == L'u' && value < 0)
            {
                text = std::to_wstring(static_cast<std::uint32_t>(value));
            }
            else
            {
                text = std::to_wstring(value < 0 ? -value : value);
                // Zeros pad the digits before the sign is added: precision 4 with -12 gives
                // "-0012".
                if (precision > static_cast<int>(text.size()))
                {
                    text.insert(0, static_cast<std::size_t>(precision) - text.size(), L'0');
                }
                if (value < 0)
                {
                    text.insert(0, 1, L'-');
                }
            }
            break;
        }
        case L'x':
        {
            const std::int64_t value = Take(TFormatArg::Integer).AsInteger();
            // Values that fit 32 bits, signed or unsigned, print their 32-bit pattern, so -1 gives
            // "FFFFFFFF" rather than sixteen F's; larger values use all 64 bits. Precision is the
            // minimum digit count, and -1 adds no zeros.
            text = value >= std::int64_t{-0x80000000LL} && value <= 0xFFFFFFFFLL
                       ? IntToHex(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), precision)
                       : IntToHex(value, precision);
            break;
        }
        case L's':
            text = Take(TFormatArg::Text).AsText();
            // Precision cuts the text to that many characters.
            if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
            {
                text.resize(static_cast<std::size_t>(precision));
            }
            break;
        case L'f':
            // Up to 18 significant digits, with two decimals unless a precision is given. The "n"
            // case below is the same but adds thousands separators.
            text = FloatToStrF(Take(TFormatArg::Float).AsFloat(), ffFixed, 18, precision < 0 ? 2 : precision,
                               prmSettings);
            break;
        case L'n':
            text = FloatToStrF(Take(TFormatArg::Float).AsFloat(), ffNumber, 18, precision < 0 ? 2 : precision,
                               prmSettings);
            break;
        case L'e':
            // Here the precision is the count of significant digits, 15 by default, and 3 is the
            // minimum number of exponent digits.
            text = FloatToStrF(Take(TFormatArg::Float).AsFloat(), ffExponent, precision < 0 ? 15 : precision,
                               3, prmSettings);
            break;
        case L'g':
            text = FloatToStrF(Take(TFormatArg::Float).AsFloat(), ffGeneral, precision < 0 ? 15 : precision,
                               3, prmSettings);
            break;
        default:
            Invalid(format_);
        }
        // Width is only a minimum: longer text is never cut, and a negative or absent width adds
        // nothing.
        if (width > static_cast<int>(text.size()))
        {
            const String pad(static_cast<std::size_t>(width) - text.size(), L' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }

private:
    // A number, "*" (taken from the arguments), or -1 when there is none.
    int ReadNumber(std::size_t& prmAt)
    {
        // "*" consumes the next argument from the shared counter, and that argument must be an
        // integer.
        if (prmAt < format_.size() && format_[prmAt] == L'*')
        {
            ++prmAt;
            return static_cast<int>(Take(TFormatArg::Integer).AsInteger());
        }
        int value = -1;
        while (prmAt < format_.size() && format_[prmAt] >= L'0' && format_[prmAt] <= L'9')
        {
            value = (value < 0 ? 0 : value) * 10 + (format_[prmAt] - L'0');
            // Numbers above 100000 are rejected before they can overflow int.
            if (value > 100000)
            {
                Invalid(format_);
            }
            ++prmAt;
        }
        return value;
    }

    const TFormatArg& Take(TFormatArg::Kind prmKind)
    {
        // Running past the last argument raises EConvertError, including after a "%n:" index
        // beyond the list.
        if (next_ >= args_.size())
        {
            throw EConvertError(L"No argument for format '" + format_ + L"'");
        }
        const TFormatArg& arg = args_[next_++];
        // Floating-point directives accept integers; nothing else converts.
        if (arg.GetKind() != prmKind &&
            !(prmKind == TFormatArg::Float && arg.GetKind() == TFormatArg::Integer))
        {
            Invalid(format_);
        }
        return arg;
    }

    const String& format_;
    const std::vector<TFormatArg>& args_;
    std::size_t& next_;
};
} // namespace

String Format(const String& prmFormat, const std::vector<TFormatArg>& prmArgs,
              const TFormatSettings& prmSettings)
{
    String out;
    std::size_t nextArg = 0;
    for (std::size_t i = 0; i < prmFormat.size();)
    {
        const wchar_t c = prmFormat[i];
        if (c != L'%')
        {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // i now points past the "%". The directive's Apply moves it past the type letter.
        if (i < prmFormat.size() && prmFormat[i] == L'%')
        {
            out += L'%';
            ++i;
            continue;
        }
        Directive directive(prmFormat, prmArgs, nextArg);
        out += directive.Apply(i, prmSettings);
    }
    return out;
}

String Format(const String& prmFormat, const std::vector<TFormatArg>& prmArgs)
{
    // Uses the process display settings from FormatSettings(), so the separators follow the
    // environment's locale unless that instance has been changed.
    return Format(prmFormat, prmArgs, FormatSettings());
}

String Format(const String& prmFormat, std::initializer_list<TFormatArg> prmArgs)
{
    return Format(prmFormat, std::vector<TFormatArg>(prmArgs), FormatSettings());
}
