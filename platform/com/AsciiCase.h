#pragma once

// Names of keys, values, ProgIDs, members and hosts compare without regard to ASCII case only, so that
// no result depends on the process's locale.

#include <string>
#include <string_view>

template <class CharT> constexpr CharT FoldAsciiCase(CharT c)
{
    return c >= CharT('A') && c <= CharT('Z') ? static_cast<CharT>(c - CharT('A') + CharT('a')) : c;
}

template <class CharT> std::basic_string<CharT> FoldAsciiCase(std::basic_string_view<CharT> text)
{
    std::basic_string<CharT> folded(text);
    for (CharT& c : folded)
    {
        c = FoldAsciiCase(c);
    }
    return folded;
}

template <class CharT>
bool EqualsIgnoringAsciiCase(std::basic_string_view<CharT> a, std::basic_string_view<CharT> b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i]))
        {
            return false;
        }
    }
    return true;
}
