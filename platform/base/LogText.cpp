/*
 * Escapes a text for a single log line. One template serves narrow and wide text, and it either
 * copies each character or writes it as a four-unit \xHH escape.
 */
#include "base/LogText.h"

#include <type_traits>

namespace
{

template <class Char> std::basic_string<Char> Escaped(std::basic_string_view<Char> prmText, Char prmQuote)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::basic_string<Char> out;
    out.reserve(prmText.size());
    for (const Char c : prmText)
    {
        // Wide characters past one byte are never controls; the cast only keeps the comparisons unsigned.
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        // NUL is below 0x20 and so is escaped as a control anyway. The quote test adds only a
        // nonzero ASCII quote.
        if (code < 0x20 || code == 0x7F || (code < 0x80 && prmQuote != Char('\0') && c == prmQuote))
        {
            // Every escaped code is below 0x80, so two hex digits cover it: a tab becomes \x09 and
            // DEL becomes \x7F.
            out += {Char('\\'), Char('x'), Char(kHex[code >> 4]), Char(kHex[code & 0xF])};
        }
        else
        {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string EscapeControls(std::string_view prmText, char prmQuote)
{
    return Escaped(prmText, prmQuote);
}

std::wstring EscapeControls(std::wstring_view prmText, wchar_t prmQuote)
{
    return Escaped(prmText, prmQuote);
}
