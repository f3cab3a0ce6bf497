/*
 * Tests the layer's variant functions and its Variant wrapper. A parameter table drives
 * VariantChangeType, and each case runs into a fresh variant, in place and through a by-reference
 * variant, then is compared by type and value. Ownership tests follow strings, and a dispatch stub
 * that counts its references, through VariantCopy, VariantCopyInd, VariantClear and
 * VariantChangeType, checking the count after each step. Small helpers build raw variants and
 * print readable failures.
 */
#include "com/Variant.h"
#include "base/Utf.h"
#include "com/Unknown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace
{

// Writes the whole 64-bit union member, so a variant of any type can be built, including ones the
// wrapper has no constructor for, such as VT_I8 and VT_UI1; the smaller members start at the same
// address.
Variant Raw(VARTYPE vt, int64_t bits = 0)
{
    VARIANT v{};
    v.vt = vt;
    v.llVal = bits;
    return Variant(v);
}

// Builds a VT_R4, which the cases need for float inputs and results, since Variant(2.5) gives
// VT_R8.
Variant R4(float value)
{
    VARIANT v{};
    v.vt = VT_R4;
    v.fltVal = value;
    return Variant(v);
}

// Prints the type number, plus the value for the types the cases use; any other type prints its
// number alone.
std::string Describe(const VARIANT& v)
{
    std::string text = "vt=" + std::to_string(v.vt);
    switch (v.vt)
    {
    case VT_I2:
        return text + " " + std::to_string(v.iVal);
    case VT_I4:
        return text + " " + std::to_string(v.lVal);
    case VT_R4:
        return text + " " + std::to_string(v.fltVal);
    case VT_R8:
    case VT_DATE:
        // VT_DATE is read through dblVal because both are doubles in the same union storage.
        return text + " " + std::to_string(v.dblVal);
    case VT_BOOL:
        return text + " " + std::to_string(v.boolVal);
    case VT_BSTR:
        return text + " \"" + BstrToUtf8(v.bstrVal) + "\"";
    default:
        return text;
    }
}

// Passes when the types match and, for the types the cases use, the values match too; on failure
// it prints both sides with Describe.
testing::AssertionResult SameValue(const VARIANT& actual, const VARIANT& expected)
{
    bool same = actual.vt == expected.vt;
    if (same)
    {
        switch (actual.vt)
        {
        case VT_I2:
            same = actual.iVal == expected.iVal;
            break;
        case VT_I4:
            same = actual.lVal == expected.lVal;
            break;
        case VT_R4:
            // Compared bit for bit, so a NaN matches itself while 0.0 and -0.0 differ.
            same = std::bit_cast<uint32_t>(actual.fltVal) == std::bit_cast<uint32_t>(expected.fltVal);
            break;
        case VT_R8:
            same = std::bit_cast<uint64_t>(actual.dblVal) == std::bit_cast<uint64_t>(expected.dblVal);
            break;
        case VT_DATE:
            // Dates may differ by less than 1e-9 of a day, since expected times such as 45351 +
            // 8.5 / 24 come from double arithmetic whose last bits can differ from the converted
            // value.
            same = std::fabs(actual.date - expected.date) < 1e-9;
            break;
        case VT_BOOL:
            same = actual.boolVal == expected.boolVal;
            break;
        case VT_BSTR:
            // Compared by content, so a copy matches even though its pointer differs.
            same = BstrToWide(actual.bstrVal) == BstrToWide(expected.bstrVal);
            break;
        // Other types, among them VT_EMPTY, VT_NULL and objects, match on type alone.
        default:
            break;
        }
    }
    if (same)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << Describe(actual) << ", want " << Describe(expected);
}

std::string Hex(HRESULT hr)
{
    // Holds "0x", eight digits and the terminator; printing codes as hex makes a mismatched
    // HRESULT readable in EXPECT_EQ output.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// ---- VariantChangeType ----

struct Coercion
{
    const char* name;
    Variant source;
    VARTYPE target;
    // The result VariantChangeType must return; expected is compared only when this succeeds.
    HRESULT hr;
    Variant expected;
};

// googletest calls this to print a case's parameter in failure messages.
void PrintTo(const Coercion& c, std::ostream* os)
{
    *os << c.name << ": " << Describe(c.source) << " -> vt=" << c.target;
}

Coercion Ok(const char* name, Variant source, VARTYPE target, Variant expected)
{
    return {name, std::move(source), target, S_OK, std::move(expected)};
}

// Failing cases leave expected empty, and it is never read for them.
Coercion Fails(const char* name, Variant source, VARTYPE target, HRESULT hr)
{
    return {name, std::move(source), target, hr, {}};
}

// A by-reference variant pointing at the value `source` holds.
VARIANT RefTo(Variant& source)
{
    VARIANT ref{};
    ref.vt = static_cast<VARTYPE>(VT_BYREF | source.vt);
    // llVal begins at the start of the union, so its address serves every member type; for a
    // string it is the address of bstrVal, as VT_BYREF | VT_BSTR expects. source must outlive the
    // result, which owns nothing.
    ref.byref = &source.llVal;
    return ref;
}

// TEST_P needs a fixture type; each case arrives through GetParam.
class ChangeTypeTest : public testing::TestWithParam<Coercion>
{
};

// Each case is run three ways: into a fresh variant, in place, and through a reference to the value.
TEST_P(ChangeTypeTest, Converts)
{
    const Coercion& c = GetParam();
    {
        SCOPED_TRACE("into another variant");
        Variant dest;
        EXPECT_EQ(Hex(VariantChangeType(&dest, &c.source, 0, c.target)), Hex(c.hr));
        // A failed conversion into another variant leaves that variant VT_EMPTY.
        EXPECT_TRUE(SameValue(dest, SUCCEEDED(c.hr) ? c.expected : Variant()));
    }
    {
        SCOPED_TRACE("in place");
        Variant value(c.source);
        EXPECT_EQ(Hex(VariantChangeType(&value, &value, 0, c.target)), Hex(c.hr));
        // In place, a failure must leave the source value as it was.
        EXPECT_TRUE(SameValue(value, SUCCEEDED(c.hr) ? c.expected : c.source));
    }
    // A by-reference VT_EMPTY is itself a bad type, as InvalidTypesAreRejectedAndLeftAlone shows,
    // so the empty and null cases skip this way.
    if (c.source.vt != VT_EMPTY && c.source.vt != VT_NULL)
    {
        SCOPED_TRACE("by reference");
        Variant referenced(c.source);
        VARIANT ref = RefTo(referenced);
        Variant dest;
        EXPECT_EQ(Hex(VariantChangeType(&dest, &ref, 0, c.target)), Hex(c.hr));
        EXPECT_TRUE(SameValue(dest, SUCCEEDED(c.hr) ? c.expected : Variant()));
        EXPECT_TRUE(SameValue(referenced, c.source)); // the referenced value is only read
    }
}

// NaN has no integer or date value; the NaN cases expect DISP_E_OVERFLOW.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Coercions, ChangeTypeTest,
    testing::Values(
        // Numbers to text, "C" locale, R8 with 15 significant digits, R4 with 7.
        Ok("I4ToBstr", 42, VT_BSTR, L"42"),
        Ok("NegativeI2ToBstr", int16_t{-7}, VT_BSTR, L"-7"),
        Ok("R8ToBstr", 1.5, VT_BSTR, L"1.5"),
        Ok("WholeR8ToBstr", 2.0, VT_BSTR, L"2"),
        Ok("R8ToBstrFifteenDigits", 0.1 + 0.2, VT_BSTR, L"0.3"),
        Ok("LargeR8ToBstr", 1e15, VT_BSTR, L"1E+15"),
        Ok("NegativeZeroToBstr", -0.0, VT_BSTR, L"0"),
        Ok("R4ToBstrSevenDigits", R4(1.1f), VT_BSTR, L"1.1"),
        // Text to numbers: the whole text, blanks around it allowed.
        Ok("BstrToI4", L" 12 ", VT_I4, 12),
        Fails("TrailingJunkToI4", L"12x", VT_I4, DISP_E_TYPEMISMATCH),
        Fails("EmptyTextToI4", L"", VT_I4, DISP_E_TYPEMISMATCH),
        Fails("BlankTextToI4", L" \t ", VT_I4, DISP_E_TYPEMISMATCH),
        Ok("PlusSignToI4", L"+7", VT_I4, 7),
        Ok("ExponentToR8", L"-1.5e2", VT_R8, -150.0),
        Ok("LeadingPointToR8", L".25", VT_R8, 0.25),
        Fails("InfinityTextToR8", L"inf", VT_R8, DISP_E_TYPEMISMATCH),
        Fails("HexTextToI4", L"0x10", VT_I4, DISP_E_TYPEMISMATCH),
        Fails("BareExponentToR8", L"1e", VT_R8, DISP_E_TYPEMISMATCH),
        Fails("CommaDecimalToR8", L"1,5", VT_R8, DISP_E_TYPEMISMATCH),
        Fails("HugeTextToR8", L"1e400", VT_R8, DISP_E_OVERFLOW),
        Ok("TinyTextToR8", L"1e-400", VT_R8, 0.0),
        Ok("FractionTextToI4", L"2.5", VT_I4, 2),
        Fails("BigTextToI4", L"99999999999", VT_I4, DISP_E_OVERFLOW),
        Ok("BstrToR4", L"1.5", VT_R4, R4(1.5f)),
        // Rounding to integers: half to even.
        Ok("R8HalfDownToI4", 2.5, VT_I4, 2),
        Ok("R8HalfUpToI4", 3.5, VT_I4, 4),
        Ok("NegativeHalfToI4", -2.5, VT_I4, -2),
        Ok("NegativeOddHalfToI4", -3.5, VT_I4, -4),
        Ok("R8BelowHalfToI4", 2.4999, VT_I4, 2),
        Ok("R8AboveHalfToI4", 2.5000001, VT_I4, 3),
        Ok("DateHalfToI4", Variant::Date(45351.5), VT_I4, 45352),
        Ok("R4HalfToI2", R4(0.5f), VT_I2, int16_t{0}),
        // Ranges.
        Fails("R8TooBigForI4", 1e10, VT_I4, DISP_E_OVERFLOW),
        Fails("NaNToI4", kNaN, VT_I4, DISP_E_OVERFLOW),
        Fails("I4TooBigForI2", 70000, VT_I2, DISP_E_OVERFLOW),
        Ok("I4MinToI2", -32768, VT_I2, int16_t{-32768}),
        Fails("RoundsPastI2", 32767.5, VT_I2, DISP_E_OVERFLOW),
        Ok("I4MaxFromR8", 2147483647.4, VT_I4, 2147483647),
        Fails("R8TooBigForR4", 1e39, VT_R4, DISP_E_OVERFLOW),
        Ok("I2ToI4", int16_t{-5}, VT_I4, -5),
        // VT_NULL and VT_EMPTY.
        Fails("NullToI4", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH),
        Fails("NullToBstr", Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH),
        Fails("NullToR8", Variant::Null(), VT_R8, DISP_E_TYPEMISMATCH),
        Fails("NullToDate", Variant::Null(), VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("NullToBool", Variant::Null(), VT_BOOL, DISP_E_TYPEMISMATCH),
        Fails("NullToEmpty", Variant::Null(), VT_EMPTY, DISP_E_TYPEMISMATCH),
        Ok("NullToNull", Variant::Null(), VT_NULL, Variant::Null()),
        Fails("EmptyToNull", Variant(), VT_NULL, DISP_E_TYPEMISMATCH),
        Ok("EmptyToI4", Variant(), VT_I4, 0),
        Ok("EmptyToBstr", Variant(), VT_BSTR, L""),
        Ok("EmptyToBool", Variant(), VT_BOOL, false),
        Ok("EmptyToDate", Variant(), VT_DATE, Variant::Date(0)),
        Ok("EmptyToEmpty", Variant(), VT_EMPTY, Variant()),
        Fails("I4ToEmpty", 1, VT_EMPTY, DISP_E_TYPEMISMATCH),
        // Booleans.
        Ok("TrueToI4", true, VT_I4, -1),
        Ok("TrueToI2", true, VT_I2, int16_t{-1}),
        Ok("FalseToR8", false, VT_R8, 0.0),
        Ok("TrueToBstr", true, VT_BSTR, L"True"),
        Ok("FalseToBstr", false, VT_BSTR, L"False"),
        Ok("NonZeroToBool", 2, VT_BOOL, true),
        Ok("ZeroToBool", 0.0, VT_BOOL, false),
        Ok("FractionToBool", 0.1, VT_BOOL, true),
        Ok("UpperTextToBool", L"TRUE", VT_BOOL, true),
        Ok("LowerTextToBool", L" false ", VT_BOOL, false),
        Ok("ZeroTextToBool", L"0", VT_BOOL, false),
        Ok("MinusOneTextToBool", L"-1", VT_BOOL, true),
        Fails("WordToBool", L"yes", VT_BOOL, DISP_E_TYPEMISMATCH),
        // Text to dates.
        Ok("SlashDate", L"2024/02/29", VT_DATE, Variant::Date(45351)),
        Ok("DashDate", L"2024-02-29", VT_DATE, Variant::Date(45351)),
        Ok("SingleDigitFields", L"2024/2/9", VT_DATE, Variant::Date(45331)),
        Ok("DateWithMinutes", L"2024-02-29 08:30", VT_DATE, Variant::Date(45351 + 8.5 / 24)),
        Ok("DateWithSecondsAndT", L"2024-02-29T08:30:15", VT_DATE, Variant::Date(45351 + (8.5 * 3600 + 15) / 86400)),
        Ok("DateBeforeEpoch", L"1899/12/29 06:00", VT_DATE, Variant::Date(-1.25)),
        Fails("ImpossibleDate", L"2024-02-30", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("NoLeapDay", L"2023/02/29", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("MonthFirstDate", L"02/29/2024", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("MixedSeparators", L"2024/02-29", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("HourTooBig", L"2024/02/29 24:00", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("ShortMinutes", L"2024/02/29 8:5", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("TrailingWords", L"2024/02/29 12:00:00 UTC", VT_DATE, DISP_E_TYPEMISMATCH),
        Fails("NumberTextToDate", L"45351", VT_DATE, DISP_E_TYPEMISMATCH),
        // Dates to text.
        Ok("DateTimeToBstr", Variant::Date(45351.5), VT_BSTR, L"2024/02/29 12:00:00"),
        Ok("MidnightToBstr", Variant::Date(45351), VT_BSTR, L"2024/02/29"),
        Ok("NegativeDateToBstr", Variant::Date(-1.25), VT_BSTR, L"1899/12/29 06:00:00"),
        Ok("DateRoundsToSecond", Variant::Date(45351 + 43199.6 / 86400), VT_BSTR, L"2024/02/29 12:00:00"),
        Fails("DateOutOfRangeToBstr", Variant::Date(3e6), VT_BSTR, DISP_E_OVERFLOW),
        // Numbers and dates: the OLE date value itself, years 100 to 9999.
        Ok("R8ToDate", 45351.5, VT_DATE, Variant::Date(45351.5)),
        Ok("DateToR8", Variant::Date(-1.25), VT_R8, -1.25),
        Ok("EarliestDate", -657434.5, VT_DATE, Variant::Date(-657434.5)),
        Fails("BeforeEarliestDate", -657435.0, VT_DATE, DISP_E_OVERFLOW),
        Fails("AfterLatestDate", 2958466.0, VT_DATE, DISP_E_OVERFLOW),
        Fails("NaNToDate", kNaN, VT_DATE, DISP_E_OVERFLOW),
        // Types outside the supported set.
        Fails("ToI8", 42, VT_I8, DISP_E_BADVARTYPE),
        Fails("ToArray", 42, VT_ARRAY | VT_I4, DISP_E_BADVARTYPE),
        Fails("ToByref", 42, VT_BYREF | VT_I4, DISP_E_BADVARTYPE),
        Fails("ToCurrency", 42, 6, DISP_E_BADVARTYPE),
        Fails("FromI8", Raw(VT_I8, 42), VT_I4, DISP_E_BADVARTYPE),
        Fails("FromUI1", Raw(VT_UI1, 42), VT_BSTR, DISP_E_BADVARTYPE),
        Fails("NumberToDispatch", 42, VT_DISPATCH, DISP_E_TYPEMISMATCH)),
    [](const testing::TestParamInfo<Coercion>& info) { return info.param.name; });
// clang-format on

TEST(ChangeType, FailureLeavesDestinationUntouched)
{
    Variant dest(L"keep");
    // The pointer is kept to show that the failure neither freed nor replaced the string.
    const BSTR held = dest.bstrVal;
    const Variant source(L"12x");
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_EQ(dest.bstrVal, held);
    EXPECT_EQ(BstrToWide(dest.bstrVal), L"keep");
}

TEST(ChangeType, SuccessReplacesWhatDestinationHeld)
{
    Variant dest(L"old");
    const Variant source(7);
    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToWide(dest.bstrVal), L"7");
}

TEST(ChangeType, InPlaceOnReferenceReplacesReferenceWithValue)
{
    int32_t value = 42;
    VARIANT v{};
    v.vt = VT_BYREF | VT_I4;
    v.plVal = &value;
    // In place on a reference, the result becomes a value of its own; the int it pointed at is
    // only read.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(BstrToWide(v.bstrVal), L"42");
    EXPECT_EQ(value, 42);
    // v now owns a string, so it is cleared by hand.
    VariantClear(&v);
}

TEST(ChangeType, ReferenceToVariantIsFollowed)
{
    Variant inner(L"15");
    VARIANT ref{};
    ref.vt = VT_BYREF | VT_VARIANT;
    // The VT_BYREF | VT_VARIANT reference is followed to the inner variant, whose text "15"
    // converts to a VT_I2 of 15.
    ref.pvarVal = &inner;
    Variant dest;
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_I2), S_OK);
    EXPECT_TRUE(SameValue(dest, Variant(int16_t{15})));
}

TEST(ChangeType, BadArguments)
{
    Variant v(1);
    EXPECT_EQ(VariantChangeType(nullptr, &v, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&v, nullptr, 0, VT_I4), E_INVALIDARG);
    VARIANT nullRef{};
    nullRef.vt = VT_BYREF | VT_I4;
    // A reference holding a null pointer gives E_POINTER, and the destination stays VT_I4.
    EXPECT_EQ(VariantChangeType(&v, &nullRef, 0, VT_BSTR), E_POINTER);
    EXPECT_EQ(v.vt, VT_I4);
}

// ---- ownership: strings ----

TEST(VariantCopy, CopiesStringDeeply)
{
    VARIANT src{};
    src.vt = VT_BSTR;
    // The embedded null shows that the copy goes by length, not by the first terminator.
    const OLECHAR text[] = {u'a', u'\0', u'b'};
    src.bstrVal = SysAllocStringLen(text, 3);
    VARIANT dest{};
    ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_NE(dest.bstrVal, src.bstrVal);
    EXPECT_EQ(SysStringLen(dest.bstrVal), 3u);
    EXPECT_EQ(BstrToWide(dest.bstrVal), BstrToWide(src.bstrVal));
    // Clearing frees the source's string and leaves it VT_EMPTY, while dest must still hold its
    // own copy.
    EXPECT_EQ(VariantClear(&src), S_OK);
    EXPECT_EQ(src.vt, VT_EMPTY);
    EXPECT_EQ(BstrToWide(dest.bstrVal), std::wstring(L"a\0b", 3)); // still alive
    VariantClear(&dest);
}

TEST(VariantCopy, ReferenceCopiesAsReferenceAndCopyIndAsValue)
{
    BSTR owned = SysAllocWide(L"text");
    VARIANT ref{};
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &owned;

    VARIANT same{};
    // VariantCopy keeps the reference: the same type and the same pointer, with nothing allocated.
    ASSERT_EQ(VariantCopy(&same, &ref), S_OK);
    EXPECT_EQ(same.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(same.pbstrVal, &owned);
    EXPECT_EQ(VariantClear(&same), S_OK); // frees nothing: the string belongs to `owned`

    VARIANT value{};
    // VariantCopyInd follows the reference and allocates a new string that the result owns.
    ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_NE(value.bstrVal, owned);
    EXPECT_EQ(BstrToWide(value.bstrVal), L"text");
    VariantClear(&value);

    // In place: the reference is replaced by a copy of what it pointed at.
    ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
    ASSERT_EQ(ref.vt, VT_BSTR);
    EXPECT_NE(ref.bstrVal, owned);
    VariantClear(&ref);
    // The in-place copy never freed owned, so the test frees it last.
    EXPECT_EQ(BstrToWide(owned), L"text");
    SysFreeString(owned);
}

TEST(VariantCopy, InvalidTypesAreRejectedAndLeftAlone)
{
    // Each type here is refused by the layer: every function returns DISP_E_BADVARTYPE and changes
    // neither the bad variant nor dest.
    for (VARTYPE bad : {VARTYPE(VT_ARRAY | VT_I4), VARTYPE(6), VARTYPE(14), VARTYPE(VT_VARIANT),
                        VARTYPE(VT_BYREF | VT_EMPTY), VARTYPE(0x1003), VARTYPE(0x8003)})
    {
        SCOPED_TRACE(bad);
        VARIANT v{};
        v.vt = bad;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
        EXPECT_EQ(v.vt, bad);
        Variant dest(L"keep");
        EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE);
        EXPECT_EQ(VariantCopyInd(&dest, &v), DISP_E_BADVARTYPE);
        EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_BSTR), DISP_E_BADVARTYPE);
        EXPECT_EQ(BstrToWide(dest.bstrVal), L"keep");
    }
    // Null pointers give E_INVALIDARG, VariantInit included.
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    EXPECT_EQ(VariantInit(nullptr), E_INVALIDARG);
}

// ---- ownership: interfaces ----

class CountingDispatch : public IDispatch
{
public:
    // Starts at 1 for the test's own hold on the fixture member; Release only counts down and
    // never deletes, so the count can be checked after every step.
    uint32_t refs = 1;
    // Cleared to make QueryInterface refuse IDispatch, so that a VT_UNKNOWN to VT_DISPATCH
    // conversion fails.
    bool answersDispatch = true;

    // Adds a reference on success, since callers release what they receive; on failure the out
    // pointer is set to null.
    HRESULT QueryInterface(const IID& riid, void** ppv) override
    {
        if (riid == IID_IUnknown || (riid == IID_IDispatch && answersDispatch))
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override
    {
        return E_NOTIMPL;
    }
};

class VariantObjectTest : public testing::Test
{
protected:
    // A VT_DISPATCH variant holding a reference of its own on `object`.
    VARIANT Holding(VARTYPE vt = VT_DISPATCH)
    {
        VARIANT v{};
        // vt may also be VT_UNKNOWN: IDispatch derives from IUnknown, so the same pointer serves
        // as punkVal through the shared union storage.
        v.vt = vt;
        v.pdispVal = &object;
        // The variant owns this reference, and the caller clears or releases the variant.
        object.AddRef();
        return v;
    }

    CountingDispatch object;
};

TEST_F(VariantObjectTest, CopyAddsReferenceAndClearReleasesIt)
{
    // Count trace: 1 at the start, 2 after Holding, 3 after the copy, then back down to 1 as each
    // variant is cleared.
    VARIANT a = Holding();
    ASSERT_EQ(object.refs, 2u);
    VARIANT b{};
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(b.pdispVal, &object);
    EXPECT_EQ(object.refs, 3u);
    EXPECT_EQ(VariantClear(&b), S_OK);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(VariantClear(&a), S_OK); // already empty: nothing more to release
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(VariantObjectTest, CopyOverHeldObjectReleasesIt)
{
    VARIANT dest = Holding();
    const Variant number(5);
    // The copy releases the object dest held before writing the VT_I4, taking the count from 2
    // back to 1.
    ASSERT_EQ(VariantCopy(&dest, &number), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(dest.vt, VT_I4);
}

TEST_F(VariantObjectTest, SelfCopyKeepsCount)
{
    VARIANT v = Holding();
    // A self-copy must not drop the only reference the variant holds, so the count stays 2.
    ASSERT_EQ(VariantCopy(&v, &v), S_OK);
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&v);
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(VariantObjectTest, ReferenceIsNotOwned)
{
    IDispatch* pointer = &object;
    VARIANT ref{};
    ref.vt = VT_BYREF | VT_DISPATCH;
    ref.ppdispVal = &pointer;
    VARIANT copy{};
    // A VT_BYREF | VT_DISPATCH copy points at the caller's pointer and takes no reference, and
    // clearing it releases none.
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(&ref), S_OK);
    EXPECT_EQ(object.refs, 1u);

    ref.vt = VT_BYREF | VT_DISPATCH;
    ref.ppdispVal = &pointer;
    // VariantCopyInd turns the reference into a VT_DISPATCH that owns a reference: 1 to 2.
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_DISPATCH);
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&copy);
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(VariantObjectTest, ChangeTypeBetweenInterfaces)
{
    VARIANT v = Holding();
    VARIANT unknown{};
    // The conversion queries the object for IUnknown, which adds a reference: 2 to 3.
    ASSERT_EQ(VariantChangeType(&unknown, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(unknown.vt, VT_UNKNOWN);
    EXPECT_EQ(object.refs, 3u);

    VARIANT back{};
    // Going back to VT_DISPATCH also goes through QueryInterface: 3 to 4.
    ASSERT_EQ(VariantChangeType(&back, &unknown, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(back.pdispVal, &object);
    EXPECT_EQ(object.refs, 4u);
    VariantClear(&back);
    VariantClear(&unknown);

    // In place the new reference replaces the old one.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(v.vt, VT_UNKNOWN);
    // The new reference comes from QueryInterface and the old one is released, so the count stays
    // 2.
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&v);
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(VariantObjectTest, FailedObjectConversionsTakeNoReference)
{
    VARIANT v = Holding();
    for (VARTYPE to : {VT_I4, VT_BSTR, VT_BOOL, VT_DATE, VT_NULL})
    {
        SCOPED_TRACE(to);
        Variant dest;
        // Objects convert to no value type and not to VT_NULL; each failure leaves dest VT_EMPTY
        // and the count at 2.
        EXPECT_EQ(VariantChangeType(&dest, &v, 0, to), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(dest.vt, VT_EMPTY);
        EXPECT_EQ(object.refs, 2u);
    }
    object.answersDispatch = false;
    VARIANT unknown = Holding(VT_UNKNOWN);
    // Refused in place: v and this variant each hold one reference besides the test's own, 3 in
    // all.
    EXPECT_EQ(VariantChangeType(&unknown, &unknown, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(unknown.vt, VT_UNKNOWN);
    EXPECT_EQ(object.refs, 3u);
    VariantClear(&unknown);
    VariantClear(&v);
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(VariantObjectTest, WrapperCopiesShareAndDestructionReleases)
{
    {
        Variant a(Holding());
        object.Release(); // the wrapper copied the variant, so drop the reference Holding() took
        EXPECT_EQ(object.refs, 2u);
        // Copy construction adds a reference (3); a move takes it over without counting (still 3)
        // and leaves b empty.
        Variant b(a);
        EXPECT_EQ(object.refs, 3u);
        Variant c(std::move(b));
        EXPECT_EQ(object.refs, 3u);
        EXPECT_EQ(b.vt, VT_EMPTY);
        // Assigning a number releases c's reference: 2.
        c = Variant(1);
        EXPECT_EQ(object.refs, 2u);
    }
    // Leaving the scope destroys a, which releases the last extra reference.
    EXPECT_EQ(object.refs, 1u);
}

// ---- the wrapper ----

TEST(VariantWrapper, HoldsWhatItWasMadeFrom)
{
    EXPECT_TRUE(SameValue(Variant(int16_t{3}), Raw(VT_I2, 3)));
    EXPECT_EQ(Variant(3).Type(), VT_I4);
    EXPECT_EQ(Variant(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(Variant(false).boolVal, VARIANT_FALSE);
    EXPECT_EQ(Variant(2.5).Type(), VT_R8);
    EXPECT_EQ(Variant::Null().Type(), VT_NULL);
    EXPECT_EQ(Variant::Date(45351.5).date, 45351.5);
    // A character outside the 16-bit range survives the round trip through the wide string.
    EXPECT_EQ(BstrToWide(Variant(std::wstring(L"\U0001F600")).bstrVal), L"\U0001F600");
    EXPECT_EQ(Variant(static_cast<const wchar_t*>(nullptr)).Type(), VT_BSTR);
}

TEST(VariantWrapper, CopiesAreIndependent)
{
    Variant a(L"text");
    Variant b(a);
    // Copies hold separate strings, so changing a leaves b's text as it was.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    a = Variant(5);
    EXPECT_EQ(BstrToWide(b.bstrVal), L"text");
    b = b; // self-assignment keeps the value
    EXPECT_EQ(BstrToWide(b.bstrVal), L"text");
}

TEST(VariantWrapper, ChangeDetachAndOut)
{
    Variant v(L"2024/02/29");
    ASSERT_EQ(v.ChangeType(VT_DATE), S_OK);
    EXPECT_EQ(v.date, 45351.0);
    // A failed member ChangeType leaves the wrapper holding the date it converted to earlier.
    EXPECT_EQ(v.ChangeType(VT_NULL), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.Type(), VT_DATE);

    Variant text(L"owned");
    // Detach hands the raw variant over and empties the wrapper, so the caller must clear it.
    VARIANT raw = text.Detach();
    EXPECT_EQ(text.Type(), VT_EMPTY);
    EXPECT_EQ(BstrToWide(raw.bstrVal), L"owned");
    VariantClear(&raw);

    Variant out(L"before");
    // Out empties the wrapper before handing out its storage, so a callee can write a new value
    // without clearing the old one.
    VARIANT* slot = out.Out();
    EXPECT_EQ(slot->vt, VT_EMPTY);
    slot->vt = VT_I4;
    slot->lVal = 9;
    EXPECT_EQ(out.lVal, 9);
}

} // namespace
