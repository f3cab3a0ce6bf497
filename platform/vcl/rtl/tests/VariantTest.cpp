// Variant kinds, conversions and the equality rule.
#include "vcl/rtl/Variant.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

namespace
{
using namespace System;

TEST(Variant, KindsKeepTheirTypeCodes)
{
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant::Null().VarType(), varNull);
    EXPECT_EQ(Variant(short{3}).VarType(), varSmallint);
    EXPECT_EQ(Variant(3).VarType(), varInteger);
    EXPECT_EQ(Variant(1.5f).VarType(), varSingle);
    EXPECT_EQ(Variant(1.5).VarType(), varDouble);
    EXPECT_EQ(Variant::Currency(1.5).VarType(), varCurrency);
    EXPECT_EQ(Variant::Date(46463.5).VarType(), varDate);
    EXPECT_EQ(Variant(L"w").VarType(), varOleStr);
    EXPECT_EQ(Variant::AnsiText(L"s").VarType(), varString);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant::Byte(1).VarType(), varByte);
    EXPECT_EQ(Variant::Word(1).VarType(), varWord);
    EXPECT_EQ(Variant::Int64(1).VarType(), varInt64);
    // Currency keeps four decimals as a scaled integer: 1.23456 × 10 000 rounds to 12346.
    EXPECT_EQ(Variant::Currency(1.23456).CurrencyScaled(), 12346);
}

TEST(Variant, EqualityAcrossKinds)
{
    struct Case
    {
        Variant Left;
        Variant Right;
        bool Equal;
    };
    // Each pair is checked in both orders below, since the result must not depend on the order.
    const Case cases[] = {
        {Variant(3), Variant(3.0), true},
        {Variant(short{3}), Variant::Currency(3), true},
        {Variant(true), Variant(-1), true},
        {Variant(false), Variant(0.0), true},
        {Variant::Date(46463.5), Variant(46463.5), true},
        {Variant(L"abc"), Variant::AnsiText(L"abc"), true},
        {Variant(L"abc"), Variant(L"ABC"), false},
        {Variant(L"1.5"), Variant(1.5), true},
        {Variant(L"1,5"), Variant(1.5), false}, // texts convert in the "C" locale
        {Variant(L"x"), Variant(0), false},
        {Variant(), Variant(), true},
        {Variant(), Variant(0), false},
        {Variant::Null(), Variant::Null(), true},
        {Variant::Null(), Variant(), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Left == c.Right, c.Equal) << StringToUtf8(VarTypeName(c.Left.VarType())) << " "
                                              << StringToUtf8(VarTypeName(c.Right.VarType()));
        // The reversed comparison must agree with the forward one for every case.
        EXPECT_EQ(c.Right == c.Left, c.Equal);
    }
}

TEST(Variant, ConversionsAndTheirErrors)
{
    // 2.5 rounds to its even neighbour, 2, unlike FloatToStrF, which rounds half away from zero.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // half to even
    EXPECT_EQ(Variant(L"42").AsInteger(), 42);
    EXPECT_TRUE(Variant(L"True").AsBoolean());
    // Booleans print as "True", and 0.1 prints in its shortest form.
    EXPECT_EQ(Variant(true).AsString(), L"True");
    EXPECT_EQ(Variant(0.1).AsString(), L"0.1");
    // Empty converts to an empty text, but Null refuses to convert.
    EXPECT_EQ(Variant().AsString(), L"");
    EXPECT_THROW(Variant::Null().AsString(), EConvertError);
    try
    {
        Variant(L"abc").AsInteger();
        FAIL();
    }
    catch (const EConvertError& e)
    {
        // The message names both kinds the way VarTypeName shows them.
        EXPECT_EQ(e.Message(), L"Could not convert variant of type (OleStr) into type (Integer)");
    }
    // A 64-bit value outside the range of int raises rather than wrapping.
    EXPECT_THROW(Variant::Int64(1LL << 40).AsInteger(), EConvertError);
}
} // namespace
