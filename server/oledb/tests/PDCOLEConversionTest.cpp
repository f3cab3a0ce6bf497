// The conversion rules of the loaders, one table of cases per rule. A refused conversion is the COM
// error of the refusal, never a value made up.
#include "oledb/PDCOLEClass.h"

#include "ado/tests/AdoTestSupport.h"
#include "com/OleDate.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// A case of a rule: the column's value and what the rule makes of it, or none for a refusal.
template <class T> struct Case
{
    // The column's value as the loaders receive it.
    Variant value;
    // Empty when the rule must refuse the value by throwing.
    std::optional<T> expected;
};

// The rule is any static conversion taking a VARIANT, such as PDCOLEClass's To functions.
template <class T> void Check(const std::vector<Case<T>>& prmCases, T (*prmRule)(const VARIANT&))
{
    for (const Case<T>& c : prmCases)
    {
        // A failing expectation then names the value that caused it.
        SCOPED_TRACE(Describe(c.value));
        if (c.expected)
        {
            EXPECT_EQ(prmRule(c.value), *c.expected);
            continue;
        }
        // A refusal case passes only if the rule throws; any value it returns instead is a
        // failure.
        EXPECT_TRUE(ErrorOf([&] { prmRule(c.value); }).has_value());
    }
}

TEST(PDCOLEConversionTest, Text)
{
    // NULL is refused, but empty text is an empty string, and numbers become their decimal text.
    Check<HCString>({{Text(L"abc"), HCString(L"abc")},
                     {Text(L""), HCString()},
                     {Variant(42), HCString(L"42")},
                     {Real(2.5), HCString(L"2.5")},
                     {Variant::Null(), std::nullopt}},
                    &PDCOLEClass::ToText);
}

TEST(PDCOLEConversionTest, TextOrEmpty)
{
    // Unlike ToText, a NULL here is empty text.
    Check<HCString>({{Text(L"abc"), HCString(L"abc")}, {Variant::Null(), HCString()}},
                    &PDCOLEClass::ToTextOrEmpty);
}

TEST(PDCOLEConversionTest, Integer)
{
    // 3e9 is above the largest 32-bit integer, 2147483647, so it is refused rather than wrapped.
    Check<int32_t>({{Variant(7), 7},
                    {Variant(-7), -7},
                    {Real(2.5), 2}, // halves to even, as the VARIANT rules round
                    {Real(3.5), 4},
                    {Text(L"12"), 12},
                    {Real(3e9), std::nullopt},
                    {Text(L"twelve"), std::nullopt},
                    {Variant::Null(), std::nullopt}},
                   &PDCOLEClass::ToInteger);
}

TEST(PDCOLEConversionTest, ShortInteger)
{
    // The 16-bit range is -32768 to 32767: the lowest value converts, and 40000 is refused.
    Check<int16_t>({{Variant(3), int16_t{3}},
                    {Variant(-32768), int16_t{-32768}},
                    {Variant(40000), std::nullopt},
                    {Variant::Null(), std::nullopt}},
                   &PDCOLEClass::ToShortInteger);
}

TEST(PDCOLEConversionTest, Real)
{
    Check<double>(
        {{Real(0.1), 0.1}, {Variant(3), 3.0}, {Text(L"1.25"), 1.25}, {Variant::Null(), std::nullopt}},
        &PDCOLEClass::ToReal);
}

TEST(PDCOLEConversionTest, SingleReal)
{
    // Through single precision: 0.1 is not 0.1 any more.
    Check<double>(
        {{Real(0.1), static_cast<double>(0.1f)}, {Real(15.5), 15.5}, {Variant::Null(), std::nullopt}},
        &PDCOLEClass::ToSingleReal);
}

// The value is rounded to an integer first, so 2.6 becomes 3.0.
TEST(PDCOLEConversionTest, IntegerAsReal)
{
    Check<double>({{Variant(40), 40.0}, {Real(2.6), 3.0}, {Variant::Null(), std::nullopt}},
                  &PDCOLEClass::ToIntegerAsReal);
}

TEST(PDCOLEConversionTest, YesNo)
{
    // Only 10, as a number or as text, is yes; 20, 0 and 1 are all no.
    Check<bool>({{Variant(10), true},
                 {Variant(20), false},
                 {Variant(0), false},
                 {Variant(1), false},
                 {Text(L"10"), true},
                 {Variant::Null(), std::nullopt}},
                &PDCOLEClass::ToYesNo);
}

TEST(PDCOLEConversionTest, Date)
{
    // The same day as a DATE, so the text and the DATE paths must agree.
    DATE oleDate = 0;
    ASSERT_TRUE(OleDateFromYmd(2027, 3, 17, &oleDate));
    // With openEnd a NULL becomes 2038-01-01, without it 1970-01-01.
    const struct
    {
        Variant value;
        bool openEnd;
        std::optional<HCDateEx> expected; // none: not a date
    } cases[] = {
        {Text(L"2027-03-17"), false, HCDateEx::FromYMD(2027, 3, 17)},
        {Text(L"2027/03/17"), true, HCDateEx::FromYMD(2027, 3, 17)},
        {Variant::Date(oleDate), false, HCDateEx::FromYMD(2027, 3, 17)},
        {Variant::Null(), false, HCDateEx::FromYMD(1970, 1, 1)},
        {Variant::Null(), true, HCDateEx::FromYMD(2038, 1, 1)},
        {Text(L"17.03.2027"), false, std::nullopt},
        {Text(L""), true, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Describe(c.value));
        // The target starts on 2000-01-01 so that a refused case shows it untouched.
        HCDateEx date = HCDateEx::FromYMD(2000, 1, 1);
        // ToDate returns whether it converted the value, and writes the date only then.
        EXPECT_EQ(PDCOLEClass::ToDate(c.value, c.openEnd, date), c.expected.has_value());
        EXPECT_EQ(date, c.expected.value_or(HCDateEx::FromYMD(2000, 1, 1)));
    }
}

// The text is read with no local offset, and times before 1970 give zero seconds, as the third
// case shows.
TEST(PDCOLEConversionTest, DateTimeIsTakenAsUTC)
{
    const struct
    {
        const wchar_t* text;
        std::optional<int64_t> unixSeconds; // none: the text is refused
    } cases[] = {
        {L"2027-03-12 09:15:00", int64_t{1804842900}},
        {L"1970-01-01 00:00:00", int64_t{0}},
        {L"1969-12-31 23:00:00", int64_t{0}},
        {L"yesterday", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WideToUtf8(c.text));
        if (!c.unixSeconds)
        {
            EXPECT_TRUE(ErrorOf([&] { PDCOLEClass::ToDateTime(Text(c.text)); }).has_value());
            continue;
        }
        EXPECT_EQ(PDCOLEClass::ToDateTime(Text(c.text)).GetUnixSeconds(), *c.unixSeconds);
    }
}
} // namespace
