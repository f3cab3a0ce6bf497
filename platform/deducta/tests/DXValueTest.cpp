// Values crossing between the rules and native routines, code by code.
#include "DXTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One case is a goal with output R. A refused case expects an exception whose message begins with
// expected.
struct RoundTrip
{
    const wchar_t* goal;
    const wchar_t* expected; // the output R, or the start of the exception's message
    bool refused;
};

// Names each parameterized case by its goal text in the test output.
void PrintTo(const RoundTrip& prmCase, std::ostream* prmStreamP)
{
    *prmStreamP << HCString(prmCase.goal).ToUtf8();
}

class DXValueTest : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(DXValueTest, RoundTripOrRefusalWithoutCall)
{
    DXTransaction transaction;
    DXParser* parserP = SampleParser(transaction);
    ASSERT_NE(parserP, nullptr);
    const RoundTrip& c = GetParam();
    // sampleCalls shows whether the native routine ran. It should run exactly once on success and
    // not at all on a refusal, so a refused value never reaches the routine.
    int callsBefore = sampleCalls;
    DXGoalOutcome outcome = RunGoal(transaction, parserP, c.goal, {L"R"});
    if (c.refused)
    {
        ASSERT_TRUE(outcome.exception) << HCString(c.goal).ToUtf8();
        // Position 0 means the message begins with the expected text, not merely contains it.
        EXPECT_EQ(outcome.exception->Find(c.expected), 0u) << outcome.exception->ToUtf8();
        EXPECT_EQ(sampleCalls, callsBefore) << "the routine ran on a refused value";
    }
    else
    {
        ASSERT_FALSE(outcome.exception) << outcome.exception->ToUtf8();
        ASSERT_EQ(outcome.size, 1) << HCString(c.goal).ToUtf8();
        EXPECT_EQ(outcome.outputs[0], HCString(c.expected)) << HCString(c.goal).ToUtf8();
        EXPECT_EQ(sampleCalls, callsBefore + 1);
    }
}

// The shared beginning of every refusal message. Only this prefix is checked, so the message tail
// is not compared.
const wchar_t* const range = L"-2147467259||argument 1 of ";

// The cases probe each type's edges. EchoInt accepts 2147483647 and -2147483648 but refuses
// 2147483648, 1.5 and an unbound variable. EchoReal turns 3 into "3.0". EchoDate accepts 29
// February 2024 but refuses it in 2023. Null passes through for dates and items.
INSTANTIATE_TEST_SUITE_P(
    Codes, DXValueTest,
    ::testing::Values(
        RoundTrip{L"'EchoBool'(true, R)", L"true", false},
        RoundTrip{L"'EchoBool'(false, R)", L"false", false}, RoundTrip{L"'EchoBool'(yes, R)", range, true},
        RoundTrip{L"'EchoInt'(2147483647, R)", L"2147483647", false},
        RoundTrip{L"'EchoInt'(-2147483648, R)", L"-2147483648", false},
        RoundTrip{L"'EchoInt'(2147483648, R)", range, true}, RoundTrip{L"'EchoInt'(1.5, R)", range, true},
        RoundTrip{L"'EchoInt'(_, R)", range, true},
        RoundTrip{L"'EchoUInt'(4294967295, R)", L"4294967295", false},
        RoundTrip{L"'EchoUInt'(-1, R)", range, true},
        RoundTrip{L"'EchoLong'(-9223372036854775808, R)", L"-9223372036854775808", false},
        RoundTrip{L"'EchoLong'(9223372036854775808, R)", range, true},
        RoundTrip{L"'EchoULong'(18446744073709551615, R)", L"18446744073709551615", false},
        RoundTrip{L"'EchoULong'(18446744073709551616, R)", range, true},
        RoundTrip{L"'EchoReal'(2.5, R)", L"2.5", false}, RoundTrip{L"'EchoReal'(3, R)", L"3.0", false},
        RoundTrip{L"'EchoReal'(\"x\", R)", range, true},
        RoundTrip{L"'EchoDate'(date(2024, 2, 29), R)", L"date(2024,2,29)", false},
        RoundTrip{L"dx_date_min(D), 'EchoDate'(D, R)", L"date(1,1,1)", false},
        RoundTrip{L"dx_date_max(D), 'EchoDate'(D, R)", L"date(9999,12,31)", false},
        RoundTrip{L"'EchoDate'(null, R)", L"null", false},
        RoundTrip{L"'EchoDate'(date(2023, 2, 29), R)", range, true},
        RoundTrip{L"'EchoDate'(date(2023, 2), R)", range, true},
        RoundTrip{L"'EchoDateTime'(datetime(2024, 3, 31, 23, 59, 59), R)", L"datetime(2024,3,31,23,59,59)",
                  false},
        RoundTrip{L"'EchoDateTime'(datetime(2024, 3, 31, 24, 0, 0), R)", range, true},
        RoundTrip{L"'EchoText'(\"Zürich – 東京 ✓\", R)", L"Zürich – 東京 ✓", false},
        RoundTrip{L"'EchoText'(plain, R)", L"plain", false}, RoundTrip{L"'EchoText'(\"\", R)", L"", false},
        RoundTrip{L"'EchoText'(12, R)", range, true}, RoundTrip{L"'EchoItem'(null, R)", L"null", false},
        RoundTrip{L"'EchoItem'(\"I1\", R)", range, true}));

// A bound second argument turns the call into a test: 'EchoInt'(7, 7) has one solution and (7, 8)
// has none. The atom abc matches the text "abc".
TEST(DXValue, BoundResultIsATest)
{
    DXTransaction transaction;
    DXParser* parserP = SampleParser(transaction);
    EXPECT_EQ(RunGoal(transaction, parserP, L"'EchoInt'(7, 7)").size, 1);
    EXPECT_EQ(RunGoal(transaction, parserP, L"'EchoInt'(7, 8)").size, 0);
    EXPECT_EQ(RunGoal(transaction, parserP, L"'EchoText'(abc, \"abc\")").size, 1);
}
} // namespace
