/*
 * Checks how GUIDs are read from and written to their braced text form. Both the wide
 * CLSIDFromString and GuidFromString must refuse any malformed form, and CLSIDFromString must then
 * leave its output untouched. The tests also check the field-by-field ordering that lets a GUID
 * serve as a std::map key.
 */
#include "com/Guid.h"
#include "com/Unknown.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

constexpr GUID kSample = {0x1F433ECF, 0x4B32, 0x4858, {0x8F, 0x56, 0xFF, 0x83, 0x83, 0x66, 0x2C, 0x3C}};

TEST(Guid, ParsesEachFieldInItsPlace)
{
    GUID g{};
    // Data1, Data2 and Data3 come from the first three groups, and Data4 takes the last eight
    // bytes in text order across the fourth and fifth groups.
    ASSERT_EQ(CLSIDFromString(L"{1F433ECF-4B32-4858-8F56-FF8383662C3C}", &g), S_OK);
    EXPECT_EQ(g.Data1, 0x1F433ECFu);
    EXPECT_EQ(g.Data2, 0x4B32u);
    EXPECT_EQ(g.Data3, 0x4858u);
    const uint8_t data4[8] = {0x8F, 0x56, 0xFF, 0x83, 0x83, 0x66, 0x2C, 0x3C};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(g.Data4[i], data4[i]) << i;
    }
    EXPECT_TRUE(IsEqualGUID(g, kSample));
}

TEST(Guid, FormatsUpperCaseWithBraces)
{
    EXPECT_EQ(StringFromGUID(kSample), L"{1F433ECF-4B32-4858-8F56-FF8383662C3C}");
    // Hex digits come out upper case and zero-padded to full group width, down to the all-zero
    // GUID.
    EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, LowerCaseHexReadsAndRoundTripsToCanonicalForm)
{
    GUID g{};
    ASSERT_TRUE(GuidFromString("{1f433ecf-4b32-4858-8f56-ff8383662c3c}", &g));
    EXPECT_EQ(g, kSample);
    GUID back{};
    ASSERT_EQ(CLSIDFromString(StringFromGUID(IID_IUnknown), &back), S_OK);
    EXPECT_EQ(back, IID_IUnknown);
}

class GuidRejectTest : public testing::TestWithParam<const wchar_t*>
{
};

// The output starts as kSample so that an unchanged value after the refused parse can be seen.
TEST_P(GuidRejectTest, LeavesOutputUnchanged)
{
    GUID g = kSample;
    EXPECT_EQ(CLSIDFromString(GetParam(), &g), CO_E_CLASSSTRING);
    EXPECT_EQ(g, kSample);
    EXPECT_FALSE(GuidFromString(std::wstring_view(GetParam()), &g));
}

INSTANTIATE_TEST_SUITE_P(Malformed, GuidRejectTest,
                         testing::Values(L"", L"1F433ECF-4B32-4858-8F56-FF8383662C3C", // no braces
                                         L"{1F433ECF-4B32-4858-8F56-FF8383662C3C",     // no closing brace
                                         L"(1F433ECF-4B32-4858-8F56-FF8383662C3C)",    // wrong brackets
                                         L"{1F433ECG-4B32-4858-8F56-FF8383662C3C}",    // bad hex digit
                                         L"{1F433EC-4B32-4858-8F56-FF8383662C3C}",     // group too short
                                         L"{1F433ECF-4B32-4858-8F56-FF8383662C3C0}",   // group too long
                                         L"{1F433ECF-4B32-48588-F56-FF8383662C3C}",    // dash out of place
                                         L"{1F433ECF-4B32-4858-8F56-FF8383662C3C} ",   // trailing blank
                                         L"{1F433ECF 4B32 4858 8F56 FF8383662C3C}",    // blanks for dashes
                                         L"{+F433ECF-4B32-4858-8F56-FF8383662C3C}"));  // sign is no digit

TEST(Guid, NullOutPointerIsRejected)
{
    // A null output pointer is refused with E_POINTER even though the text itself is well formed.
    EXPECT_EQ(CLSIDFromString(L"{00000000-0000-0000-0000-000000000000}", nullptr), E_POINTER);
}

TEST(Guid, OrdersFieldByFieldForUseAsMapKey)
{
    GUID a = kSample, b = kSample;
    // The last byte goes from 0x3C to 0x3D, so only Data4 differs and b sorts after a.
    b.Data4[7] += 1;
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    // c has a larger Data1 but a smaller Data4, and it still sorts after b.
    GUID c = kSample;
    c.Data1 += 1;
    c.Data4[0] = 0;
    EXPECT_LT(b, c); // Data1 decides before Data4
    // IID_IUnknown has Data1 0 and IID_IDispatch has 0x00020400, so IUnknown is the map's first
    // key.
    std::map<GUID, int> byId{{IID_IDispatch, 2}, {IID_IUnknown, 1}};
    EXPECT_EQ(byId.begin()->second, 1);
    EXPECT_EQ(byId.at(IID_IDispatch), 2);
}

} // namespace
