/*
 * Checks HCString's printf-style formatting, ordinal comparison, editing calls, lenient number
 * parsing and UTF-8 conversion by comparing each result with a literal.
 */
#include "halcyn/HCString.h"

#include <gtest/gtest.h>

TEST(HCString, FormatTakesWideTextForPercentS)
{
    HCString s;
    s.Format(L"%s:%d", L"K-100", 7);
    EXPECT_EQ(s, L"K-100:7");
    // Here %s takes a wide string, and 1.005 prints as 1.00 because its nearest double lies just
    // below 1.005.
    EXPECT_EQ(HCString::Formatted(L"%-6s|%5.2f|%c|%ls", L"ab", 1.005, L'x', L"w"), L"ab    | 1.00|x|w");
    EXPECT_EQ(HCString::Formatted(L"%ld", static_cast<long>(static_cast<int32_t>(0x800C010Eu))),
              L"-2146696946");
    EXPECT_EQ(HCString::Formatted(L"100%%"), L"100%");
}

TEST(HCString, FormatGrowsForLongTexts)
{
    std::wstring big(5000, L'a');
    EXPECT_EQ(HCString::Formatted(L"<%s>", big.c_str()).length(), 5002u);
}

TEST(HCString, CompareIsOrdinalAndThreeWay)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    } cases[] = {
        {L"A", L"a", -1}, {L"abc", L"abc", 0}, {L"ab", L"ab ", -1},
        {L"b", L"ab", 1}, {L"", L"", 0},       {L"Z", L"a", -1},
    };
    // Results are clamped to -1, 0 or 1 and compare code units, so 'Z' sorts before 'a' and a
    // prefix sorts before the longer text.
    for (const auto& c : cases)
        EXPECT_EQ(HCString(c.a).Compare(c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(HCString(L"ABC").CompareNoCase(L"abc"), 0);
}

TEST(HCString, EditingOperations)
{
    HCString s(L"a&b&c  ");
    EXPECT_EQ(HCString(s).Replace(L"&", L"&amp;"), L"a&amp;b&amp;c  ");
    // Replace does not rescan inserted text: each of the three a's becomes aa once, giving six.
    EXPECT_EQ(HCString(L"aaa").Replace(L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(HCString(s).RTrim(), L"a&b&c");
    EXPECT_EQ(s.SubStr(2, 1), L"b");
    EXPECT_EQ(s.SubStr(100), L"");
    EXPECT_EQ(s.Find(L"x"), HCString::npos);
    EXPECT_EQ(HCString(L"abc").Insert(1, L"-").Remove(0, 1), L"-bc");
}

TEST(HCString, AsLongGivesZeroOnBadText)
{
    struct Case
    {
        const wchar_t* text;
        long expected;
    } cases[] = {{L"42", 42}, {L"  -7", -7}, {L"12abc", 12}, {L"abc", 0}, {L"", 0}, {L"+3", 3}};
    // Leading spaces and a sign are accepted, parsing stops at the first non-digit, and text with
    // no digits gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(HCString(c.text).AsLong(), c.expected) << c.text;
}

TEST(HCString, Utf8RoundTrip)
{
    HCString s(L"Zürich \U0001F600");
    EXPECT_EQ(s.ToUtf8(), "Z\xC3\xBCrich \xF0\x9F\x98\x80");
    EXPECT_EQ(HCString::FromUtf8(s.ToUtf8()), s);
}
