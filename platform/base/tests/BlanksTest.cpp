/*
 * Checks trimming with the default IsBlank and with IsBlankOrControl, including empty and
 * all-blank input.
 */
#include "base/Blanks.h"

#include <gtest/gtest.h>

namespace
{

TEST(Blanks, TrimDropsTheBlanksOfEitherKindAtBothEndsOnly)
{
    EXPECT_EQ(Blanks::Trim(L" \t\r\na b\n"), L"a b");
    EXPECT_EQ(Blanks::TrimLeft(L"  a "), L"a ");
    EXPECT_EQ(Blanks::TrimRight(L"  a "), L"  a");
    EXPECT_EQ(Blanks::Trim(L" \t "), L"");
    EXPECT_EQ(Blanks::Trim(L""), L"");
    // Other control characters are content for the parsers, blanks for the toolkit.
    const std::wstring_view controls(L"\v\f\x01"
                                     L"a\0",
                                     5);
    // The explicit length 5 keeps the trailing NUL inside the view. IsBlank treats none of the
    // five units as a blank, so the whole view stays.
    EXPECT_EQ(Blanks::Trim(controls), controls);
    EXPECT_EQ(Blanks::Trim(controls, Blanks::IsBlankOrControl), L"a");
    EXPECT_FALSE(Blanks::IsBlankOrControl(L'\x7f'));
    // U+00A0, the no-break space, is not counted as a blank.
    EXPECT_FALSE(Blanks::IsBlank(L'\x00a0'));
}

} // namespace
