#include "base/Utf.h"

#include <gtest/gtest.h>

namespace
{

// ASCII, Latin-1, a three-byte character and two outside the BMP (one at the very top).
const std::wstring kMixed = L"A\u00E9\u20AC\U0001F600z\U0010FFFF";
const std::string kMixedUtf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xF4\x8F\xBF\xBF";

TEST(Utf, Utf8RoundTrip)
{
    EXPECT_EQ(WideToUtf8(kMixed), kMixedUtf8);
    EXPECT_EQ(Utf8ToWide(kMixedUtf8), kMixed);
    EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(Utf, Utf16UsesSurrogatePairsAboveBmp)
{
    const std::u16string utf16 = WideToUtf16(kMixed);
    EXPECT_EQ(utf16, u"A\u00E9\u20AC\xD83D\xDE00z\xDBFF\xDFFF");
    EXPECT_EQ(Utf16ToWide(utf16), kMixed);
}

struct Utf8Case
{
    const char* name;
    std::string bytes;
    std::wstring wide;
};

class Utf8InvalidTest : public testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8InvalidTest, ReplacesAndResynchronises)
{
    EXPECT_EQ(Utf8ToWide(GetParam().bytes), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8InvalidTest,
    testing::Values(Utf8Case{"StrayContinuation", "a\x80z", L"a\uFFFDz"},
                    Utf8Case{"TruncatedAtEnd", "a\xE2\x82", L"a\uFFFD"},
                    // The broken sequence must not swallow the character that follows it.
                    Utf8Case{"TruncatedBeforeAscii", "\xE2\x82z", L"\uFFFDz"},
                    Utf8Case{"TruncatedBeforeLead", "\xF0\x9F\xC3\xA9", L"\uFFFD\u00E9"},
                    Utf8Case{"Overlong", "\xC0\xAF", L"\uFFFD\uFFFD"},
                    Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"InvalidLeadBytes", "\xFF\xFE", L"\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(Utf, LoneSurrogatesInUtf16BecomeReplacement)
{
    EXPECT_EQ(Utf16ToWide(u"a\xD83D"), L"a\uFFFD");           // high at the end
    EXPECT_EQ(Utf16ToWide(u"\xDE00z"), L"\uFFFDz");           // low alone
    EXPECT_EQ(Utf16ToWide(u"\xDE00\xD83D"), L"\uFFFD\uFFFD"); // pair in the wrong order
    EXPECT_EQ(Utf16ToWide(u"\xD83D\xD83D\xDE00"), L"\uFFFD\U0001F600");
}

TEST(Utf, WideValuesThatAreNoCharactersBecomeReplacement)
{
    const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                           static_cast<wchar_t>(-1)};
    EXPECT_EQ(WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf16(bad), u"\uFFFD\uFFFD\uFFFD");
}

} // namespace
