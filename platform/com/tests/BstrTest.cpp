#include "com/Bstr.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

uint32_t Prefix(BSTR text)
{
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - 4, 4);
    return bytes;
}

TEST(Bstr, ByteCountStandsBeforeTextAndTextIsTerminated)
{
    BStr text(L"Kanban");
    ASSERT_NE(text.get(), nullptr);
    EXPECT_EQ(Prefix(text.get()), 12u);
    EXPECT_EQ(SysStringLen(text.get()), 6u);
    EXPECT_EQ(SysStringByteLen(text.get()), 12u);
    EXPECT_EQ(text.get()[6], u'\0');
    EXPECT_EQ(std::u16string_view(text.get()), u"Kanban");
}

TEST(Bstr, EmbeddedNulsCountAndSurviveConversion)
{
    const OLECHAR source[] = {u'a', u'\0', u'b'};
    BSTR text = SysAllocStringLen(source, 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], u'\0');
    EXPECT_EQ(BstrToWide(text), std::wstring(L"a\0b", 3));
    // SysAllocString stops at the first NUL.
    BSTR cut = SysAllocString(text);
    EXPECT_EQ(SysStringLen(cut), 1u);
    SysFreeString(cut);
    SysFreeString(text);
}

TEST(Bstr, NullSourceWithLengthGivesZeroedCharacters)
{
    BSTR text = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    for (unsigned i = 0; i <= 3; ++i)
    {
        EXPECT_EQ(text[i], u'\0');
    }
    SysFreeString(text);
}

TEST(Bstr, NullBstrReadsAsEmpty)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(BstrToWide(nullptr), L"");
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    SysFreeString(nullptr);
    // An empty text is a real, empty string, not a null one.
    BStr empty(L"");
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty.Length(), 0u);
}

TEST(Bstr, LengthCountsUtf16UnitsAndConversionsRoundTrip)
{
    const std::string utf8 = "Zelle \xC3\xA9 \xF0\x9F\x98\x80";
    BSTR text = SysAllocUtf8(utf8);
    EXPECT_EQ(SysStringLen(text), 10u); // the emoji takes two units
    EXPECT_EQ(BstrToUtf8(text), utf8);
    EXPECT_EQ(BstrToWide(text), L"Zelle \u00E9 \U0001F600");
    SysFreeString(text);
    // A lone surrogate reads as U+FFFD both ways.
    const BSTR lone = SysAllocStringLen(u"a\xD83Dz\xDE00", 4);
    EXPECT_EQ(BstrToUtf8(lone), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
    EXPECT_EQ(BstrToWide(lone), L"a\uFFFDz\uFFFD");
    SysFreeString(lone);
}

// Texts of one unit a character are copied directly, the others converted: both give the units of
// the full conversion.
TEST(Bstr, EveryKindOfTextGivesTheUnitsOfTheFullConversion)
{
    const std::wstring lone(1, static_cast<wchar_t>(0xDC00));
    for (const std::wstring& wide :
         {std::wstring(), std::wstring(L"L-BRK100"), std::wstring(L"\u00E9\u20AC\uFFFD"),
          std::wstring(L"a\U0001F600b"), L"x" + lone})
    {
        SCOPED_TRACE(WideToUtf8(wide));
        const std::u16string expected = WideToUtf16(wide);
        for (BSTR text : {SysAllocWide(wide), SysAllocUtf8(WideToUtf8(wide))})
        {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::u16string(text, SysStringLen(text)), expected);
            SysFreeString(text);
        }
    }
}

TEST(BStrOwner, TransfersOwnership)
{
    BStr a(L"one");
    BSTR raw = a.get();
    BStr b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), raw);

    BSTR detached = b.Detach();
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(detached, raw);
    b.Attach(detached);
    EXPECT_EQ(b.ToWide(), L"one");

    // Out() frees what was held, so a callee may write a fresh string without leaking the old one.
    BSTR* slot = b.Out();
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocWide(L"two");
    EXPECT_EQ(b.ToWide(), L"two");

    b = BStr(L"three");
    EXPECT_EQ(b.ToWide(), L"three");
}

TEST(Bstr, LongTextsReusedAfterFreeKeepTheirOwnLengthAndEnd)
{
    // A long text's block is kept for the next one: the next must still read as itself.
    const std::u16string big(300000, u'x');
    BSTR first = SysAllocStringLen(big.data(), static_cast<unsigned>(big.size()));
    SysFreeString(first);
    const std::u16string smaller(200000, u'y');
    BSTR second = SysAllocStringLen(smaller.data(), static_cast<unsigned>(smaller.size()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SysStringLen(second), 200000u);
    EXPECT_EQ(second[199999], u'y');
    EXPECT_EQ(second[200000], u'\0');
    SysFreeString(second);
    BSTR zeroed = SysAllocStringLen(nullptr, 250000);
    EXPECT_EQ(std::u16string(zeroed, 250000), std::u16string(250000, u'\0'));
    SysFreeString(zeroed);
    // Converted texts are written over the reused block without zeroing it first.
    BSTR converted = SysAllocWide(std::wstring(220000, L'z'));
    EXPECT_EQ(std::u16string(converted, SysStringLen(converted) + 1), std::u16string(220000, u'z') + u'\0');
    SysFreeString(converted);
}

TEST(Bstr, ByteLengthCopiesBytesWhateverTheirAlignment)
{
    const char bytes[] = "\x01\x41\x00\x42\x00\x43";
    BSTR text = SysAllocStringByteLen(bytes + 1, 4); // an odd address
    EXPECT_EQ(SysStringByteLen(text), 4u);
    EXPECT_EQ(SysStringLen(text), 2u);
    EXPECT_EQ(std::u16string(text, 2), u"AB");
    EXPECT_EQ(text[2], u'\0');
    SysFreeString(text);
    BSTR odd = SysAllocStringByteLen(bytes + 1, 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    SysFreeString(odd);
}

// A text written bit by bit grows and is cut to its length in its own block: what it holds stays,
// its length and end are the new ones; from another text it is a copy of that.
TEST(Bstr, ReallocationKeepsTheCharactersAndSetsTheNewLength)
{
    BSTR text = SysAllocString(u"abc");
    ASSERT_TRUE(SysReAllocStringLen(&text, text, 200000));
    EXPECT_EQ(SysStringLen(text), 200000u);
    EXPECT_EQ(std::u16string_view(text, 3), u"abc");
    text[199999] = u'z';
    EXPECT_EQ(text[200000], u'\0');
    ASSERT_TRUE(SysReAllocStringLen(&text, text, 2));
    EXPECT_EQ(SysStringLen(text), 2u);
    EXPECT_EQ(std::u16string_view(text, 3), std::u16string_view(u"ab\0", 3));
    ASSERT_TRUE(SysReAllocStringLen(&text, u"xyz", 3));
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"xyz");
    SysFreeString(text);
    BSTR none = nullptr;
    ASSERT_TRUE(SysReAllocStringLen(&none, nullptr, 4));
    EXPECT_EQ(SysStringLen(none), 4u);
    SysFreeString(none);
}

} // namespace
