/*
 * Exercises conversion among wide strings, UTF-8 and UTF-16. Valid text, including embedded NULs,
 * four-byte characters and surrogate pairs, must convert exactly in every direction. Each broken
 * piece must become U+FFFD without swallowing the character after it. A loop over 600 leading
 * lengths moves every kind of character and break across each offset of a longer text.
 */
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// ASCII, Latin-1, a three-byte character and two outside the BMP (one at the very top).
const std::wstring kMixed = L"A\u00E9\u20AC\U0001F600z\U0010FFFF";
// These are the same six characters as kMixed, written out as UTF-8 bytes.
const std::string kMixedUtf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xF4\x8F\xBF\xBF";

TEST(Utf, Utf8RoundTrip)
{
    EXPECT_EQ(WideToUtf8(kMixed), kMixedUtf8);
    EXPECT_EQ(Utf8ToWide(kMixedUtf8), kMixed);
    // The length is given explicitly, so a NUL in the middle must convert like any other character
    // and must not end the text.
    EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(Utf, Utf16UsesSurrogatePairsAboveBmp)
{
    const std::u16string utf16 = WideToUtf16(kMixed);
    // Each of the two characters above U+FFFF takes two units, so six characters become eight
    // units.
    EXPECT_EQ(utf16, u"A\u00E9\u20AC\xD83D\xDE00z\xDBFF\xDFFF");
    EXPECT_EQ(Utf16ToWide(utf16), kMixed);
}

// Valid text converts exactly in every direction, whatever mix of lengths it holds.
struct TextCase
{
    // This becomes the test's name through the lambda at the end of the instantiation.
    const char* name;
    std::wstring wide;
    std::string utf8;
    std::u16string utf16;
};

class ValidTextTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(ValidTextTest, ConvertsExactlyEveryWay)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    EXPECT_EQ(WideToUtf16(c.wide), c.utf16);
    EXPECT_EQ(Utf16ToWide(c.utf16), c.wide);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

// The lengths show the units involved: NulBetweenFourByte is 3 wide characters, 9 bytes (4 + 1 +
// 4) and 5 UTF-16 units (2 + 1 + 2). LengthBoundaries holds the first and last value of each UTF-8
// length and the values on each side of the surrogate range.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidTextTest,
    testing::Values(TextCase{"Empty", L"", "", u""},
                    TextCase{"EmbeddedNuls", std::wstring(L"\0a\0", 3), std::string("\0a\0", 3),
                             std::u16string(u"\0a\0", 3)},
                    TextCase{"NulBetweenFourByte", std::wstring(L"\U0001F600\0\U0001F600", 3),
                             std::string("\xF0\x9F\x98\x80\0\xF0\x9F\x98\x80", 9),
                             std::u16string(u"\xD83D\xDE00\0\xD83D\xDE00", 5)},
                    TextCase{"OnlyFourByte", L"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                             u"\xD800\xDC00\xDBFF\xDFFF"},
                    TextCase{"LengthBoundaries", L"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF",
                             "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
                             u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF"},
                    TextCase{"LongAsciiThenOther", std::wstring(100, L'x') + L"\u00E9",
                             std::string(100, 'x') + "\xC3\xA9", std::u16string(100, u'x') + u"\u00E9"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Long texts are converted in pieces: a character split by a piece's end must come out whole, and a
// broken one just as it would on its own.
TEST(Utf, CharactersAtEveryOffsetOfALongText)
{
    // These are the first three bytes of a four-byte sequence, cut off before its last byte.
    const std::string brokenUtf8 = "\xF0\x9F\x98";
    const std::u16string loneHigh = u"\xD83D";
    // Padding of 0 to 599 characters puts each character and each broken sequence at every offset
    // up to 599, so a split at any of those offsets falls inside one of them.
    for (size_t k = 0; k < 600; ++k)
    {
        // SCOPED_TRACE reports k along with a failure, and ASSERT stops at the first bad offset
        // instead of repeating the failure for every later one.
        SCOPED_TRACE(k);
        const std::wstring pad(k, L'x');
        const std::string pad8(k, 'x');
        const std::u16string pad16(k, u'x');
        ASSERT_EQ(WideToUtf8(pad + kMixed), pad8 + kMixedUtf8);
        ASSERT_EQ(Utf8ToWide(pad8 + kMixedUtf8), pad + kMixed);
        ASSERT_EQ(WideToUtf16(pad + kMixed), pad16 + WideToUtf16(kMixed));
        ASSERT_EQ(Utf16ToWide(pad16 + WideToUtf16(kMixed)), pad + kMixed);
        ASSERT_EQ(Utf16ToUtf8(pad16 + WideToUtf16(kMixed)), pad8 + kMixedUtf8);
        // The cut sequence gives exactly one U+FFFD, and the z after it survives.
        ASSERT_EQ(Utf8ToWide(pad8 + brokenUtf8 + "z"), pad + L"\uFFFDz");
        ASSERT_EQ(Utf16ToWide(pad16 + loneHigh + u"z"), pad + L"\uFFFDz");
        ASSERT_EQ(Utf16ToUtf8(pad16 + loneHigh + u"z"), pad8 + "\xEF\xBF\xBDz");
    }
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

// A cut-off sequence that was valid so far gives one U+FFFD. Overlong forms, encoded surrogates
// and values past the maximum give one per byte, here 2, 3 and 4, and each bad lead byte gives
// one.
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
                    Utf8Case{"InvalidLeadBytes", "\xFF\xFE", L"\uFFFD\uFFFD"},
                    Utf8Case{"LeadAtEnd", "\xC3", L"\uFFFD"},
                    Utf8Case{"TruncatedFourByteAtEnd", "z\xF0\x9F\x98", L"z\uFFFD"},
                    Utf8Case{"TruncatedBeforeNul", std::string("\xE2\x82\0z", 4),
                             std::wstring(L"\uFFFD\0z", 3)},
                    Utf8Case{"TruncatedBetweenFourByte", "\xF0\x9F\x98\x80\xF0\x9F\xF0\x9F\x98\x80",
                             L"\U0001F600\uFFFD\U0001F600"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

// Straight to UTF-8 a lone surrogate comes out as the U+FFFD it is in wide text.
TEST(Utf, LoneSurrogatesInUtf16BecomeReplacement)
{
    // In the fourth case the first high surrogate is followed by another high one, so it stands
    // alone and only the second forms a pair. In the last case a NUL between the two keeps both
    // alone.
    const std::vector<std::pair<std::u16string, std::wstring>> cases = {
        {u"a\xD83D", L"a\uFFFD"},           // high at the end
        {u"\xDE00z", L"\uFFFDz"},           // low alone
        {u"\xDE00\xD83D", L"\uFFFD\uFFFD"}, // pair in the wrong order
        {u"\xD83D\xD83D\xDE00", L"\uFFFD\U0001F600"},
        {std::u16string(u"\xD83D\0\xDE00", 3), std::wstring(L"\uFFFD\0\uFFFD", 3)},
    };
    for (const auto& [utf16, wide] : cases)
    {
        EXPECT_EQ(Utf16ToWide(utf16), wide);
        // Converting straight to UTF-8 must give the same bytes as going through wide text.
        EXPECT_EQ(Utf16ToUtf8(utf16), WideToUtf8(wide));
    }
}

TEST(Utf, WideValuesThatAreNoCharactersBecomeReplacement)
{
    // The three values are a surrogate value, one past the last code point, and -1, which is no
    // character whether wchar_t is signed or not.
    const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                           static_cast<wchar_t>(-1)};
    // Each value becomes one replacement character, so the UTF-8 output holds three copies of the
    // same three bytes.
    EXPECT_EQ(WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf16(bad), u"\uFFFD\uFFFD\uFFFD");
    // Among valid text, including a character that takes a pair, each stands for one U+FFFD.
    const std::wstring mixed = L"a" + std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"\U0001F600" +
                               std::wstring(1, static_cast<wchar_t>(0x110000));
    EXPECT_EQ(WideToUtf8(mixed), "a\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // The character above U+FFFF takes two UTF-16 units and each bad value takes one, so the
    // result is five units in all.
    EXPECT_EQ(WideToUtf16(mixed), u"a\uFFFD\xD83D\xDE00\uFFFD");
}

} // namespace
