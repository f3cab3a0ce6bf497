// The text form of persisted settings: what is written for each kind, what reads back, and what is
// refused.
#include "framework/KVTypedValueText.h"

#include "testsupport/ClientTestSupport.h"

#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using System::Variant;

namespace
{
// One row of the round-trip table: a label for SCOPED_TRACE, the Variant to write, and the exact
// text it must become.
struct RoundTrip
{
    const char* Case;
    Variant Value;
    const wchar_t* Text;
};

// A comma decimal separator and a dot thousand separator, so that if writing used the display
// settings, "f_1,5" would appear instead of "f_1.5".
TFormatSettings CommaDecimal()
{
    TFormatSettings settings;
    settings.DecimalSeparator = L',';
    settings.ThousandSeparator = L'.';
    return settings;
}
} // namespace

// Each text is a tag, an underscore and the value: v, i, f, d, s and b, with true written as -1.
// Empty and null are compared by kind only; every other value must read back equal to what was
// written.
TEST(TypedValueText, WritesEachKindAndReadsItBack)
{
    // The display settings use a comma; the stored texts never do.
    ScopedFormatSettings comma(CommaDecimal());
    const RoundTrip cases[] = {
        {"empty", Variant(), L"v_empty"},
        {"null", Variant::Null(), L"v_null"},
        {"negative smallint", Variant(static_cast<short>(-32768)), L"i_-32768"},
        {"negative integer", Variant(-2147483647 - 1), L"i_-2147483648"},
        {"one and a half", Variant(1.5), L"f_1.5"},
        {"single", Variant(0.25f), L"f_0.25"},
        {"currency", Variant::Currency(12.3456), L"f_12.3456"},
        {"very large double", Variant(-1.25e300), L"f_-1.25E300"},
        {"very small double", Variant(1.5e-300), L"f_1.5E-300"},
        {"date-time", Variant::Date(45000.75), L"d_45000.75"},
        {"non-ASCII text", Variant(String(L"Zürich – 東京 ¶")), L"s_Zürich – 東京 ¶"},
        {"true", Variant(true), L"b_-1"},
        {"false", Variant(false), L"b_0"},
    };
    for (const RoundTrip& c : cases)
    {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(VariantToTypedValueText(c.Value), c.Text);
        const Variant back = TypedValueTextToVariant(c.Text);
        if (c.Value.IsEmpty() || c.Value.IsNull())
        {
            EXPECT_EQ(back.VarType(), c.Value.VarType());
        }
        else
        {
            EXPECT_TRUE(back == c.Value) << StringToUtf8(back.AsString());
        }
    }
}

// "w_" reads back as an OLE string, although no case here writes that tag.
TEST(TypedValueText, KindsReadBack)
{
    EXPECT_EQ(TypedValueTextToVariant(L"i_-7").VarType(), System::varInteger);
    EXPECT_EQ(TypedValueTextToVariant(L"f_2").VarType(), System::varDouble);
    EXPECT_EQ(TypedValueTextToVariant(L"d_2").VarType(), System::varDate);
    EXPECT_EQ(TypedValueTextToVariant(L"w_x").VarType(), System::varOleStr);
    EXPECT_EQ(TypedValueTextToVariant(L"s_x").VarType(), System::varString);
    EXPECT_EQ(TypedValueTextToVariant(L"b_-1").VarType(), System::varBoolean);
}

// Each double is written with few enough digits that the text still reads back to the identical
// value, so 100.0 becomes "f_100" and carries no trailing zeros.
TEST(TypedValueText, ShortestTextThatReadsBack)
{
    for (double value : {0.1, 1.0 / 3.0 * 3.0, 123456789012345.0, 2.5e-7, -0.001, 100.0})
    {
        const String text = VariantToTypedValueText(Variant(value));
        SCOPED_TRACE(StringToUtf8(text));
        EXPECT_EQ(TypedValueTextToVariant(text).AsDouble(), value);
    }
    EXPECT_EQ(VariantToTypedValueText(Variant(100.0)), L"f_100");
    EXPECT_EQ(VariantToTypedValueText(Variant(-0.001)), L"f_-0.001");
}

TEST(TypedValueText, LargestDoubleStaysReadable)
{
    // Rounded to 15 digits it would lie beyond the range of doubles.
    const double largest = std::numeric_limits<double>::max();
    const String text = VariantToTypedValueText(Variant(largest));
    EXPECT_EQ(text, L"f_1.7976931348623E308");
    // The 14 digits written lie just below the true maximum, so the read-back is checked only to a
    // relative 1e-13.
    EXPECT_NEAR(TypedValueTextToVariant(text).AsDouble() / largest, 1.0, 1e-13);
}

// Byte, Word and Int64 Variants have no tag, and writing any of them raises a plain Exception
// carrying this message.
TEST(TypedValueText, RefusedKinds)
{
    for (const Variant& value : {Variant::Byte(1), Variant::Word(2), Variant::Int64(3)})
    {
        try
        {
            VariantToTypedValueText(value);
            ADD_FAILURE() << "no error for kind " << value.VarType();
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.Message(), L"Unsupported variant type!");
        }
    }
}

TEST(TypedValueText, ReadTable)
{
    EXPECT_TRUE(TypedValueTextToVariant(L"v_empty").IsEmpty());
    EXPECT_TRUE(TypedValueTextToVariant(L"v_null").IsNull());
    EXPECT_TRUE(TypedValueTextToVariant(L"").IsEmpty());
    // The tag's second character is not examined.
    EXPECT_EQ(TypedValueTextToVariant(L"ix5").AsInteger(), 5);
    // Only "-1" is true.
    const Variant one = TypedValueTextToVariant(L"b_1");
    EXPECT_EQ(one.VarType(), System::varBoolean);
    EXPECT_FALSE(one.AsBoolean());

    // An unknown tag, a "v_" that is neither "empty" nor "null", or a text too short for a tag
    // must raise the plain "Bad type format!" error, not an EConvertError.
    for (const wchar_t* bad : {L"v_x", L"q_1", L"v_", L"x"})
    {
        try
        {
            TypedValueTextToVariant(bad);
            ADD_FAILURE() << "no error for " << StringToUtf8(bad);
        }
        catch (const EConvertError&)
        {
            ADD_FAILURE() << "a conversion error for " << StringToUtf8(bad);
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.Message(), L"Bad type format!") << StringToUtf8(bad);
        }
    }
    // Once the tag is known, a malformed number does raise EConvertError, and a comma is not taken
    // as the decimal point.
    EXPECT_THROW(TypedValueTextToVariant(L"i_abc"), EConvertError);
    EXPECT_THROW(TypedValueTextToVariant(L"f_1,5"), EConvertError);
}
