/*
 * Checks how PDException, the log functions and PDTimer write to a log captured by LogCapture,
 * whose argument sets the log level and whose fixed clock and tick count make each line
 * predictable. An exception writes one line when built at level 1 and a framed block at level 2,
 * while messages and timer lines are filtered by their own level. Assertion failures write
 * multi-line blocks, and repeated failures of one check are throttled. Tests that compare stamps
 * set the zone first with ZoneGuard, and HCClock::FixTickCount moves the tick clock between steps.
 */
#include "model/PDException.h"
#include "model/PDLog.h"
#include "model/PDTimer.h"
#include "model/tests/support/LogCapture.h"

#include "base/tests/ZoneGuard.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

// The FILE field of every assertion block shows this source name, so the regexes and counts below
// match on it.
#define PD_SOURCE L"Src/PDTest"

namespace
{
// The log's time is local: the tests that compare it set Zurich, where LogCapture's clock shows this.
const std::wstring stamp = L"2024/03/04 09:05:06";
const char* const stampZone = "Europe/Zurich";
} // namespace

TEST(PDException, ToStringIsSignedCodeAndDetail)
{
    PDException e(PD_E_TRV_DIFFERS, L"K1:3");
    // ToString joins the code, as a signed decimal, and the detail with "||".
    EXPECT_EQ(e.ToString(), L"-2146696946||K1:3");
    // SetCode replaces only the code, and the text stays.
    e.SetCode(PD_E_KANBAN_COMMIT);
    EXPECT_EQ(e.GetCode(), static_cast<HRESULT>(0x800C0121u));
    EXPECT_EQ(e.GetText(), L"K1:3");
}

TEST(PDException, LogEntryPerLevel)
{
    const ZoneGuard zone(stampZone);
    {
        // At level 0 even building an exception writes nothing.
        LogCapture log(0);
        PDException e(PD_E_LOCK_TIMEOUT, L"");
        EXPECT_EQ(log.Text(), L"");
    }
    {
        LogCapture log(1);
        PDException e(PD_E_LOCK_TIMEOUT, L"waited");
        EXPECT_EQ(log.Text(), stamp + L", HRESULT:-2146696937, Description:waited\n");
        PDException copy(e);
        PDException assigned(PD_E_CELL_NOT_FOUND, L"C1");
        assigned = e;
        EXPECT_EQ(assigned.GetCode(), PD_E_LOCK_TIMEOUT);
        // One line for each built exception, none for the copy and the assignment.
        EXPECT_EQ(log.Text(), stamp + L", HRESULT:-2146696937, Description:waited\n" + stamp +
                                  L", HRESULT:-2146696959, Description:C1\n");
    }
    {
        // At level 2 the same header is followed by the base's text with a "Stack: " part, then
        // closed by 23 dashes and a blank line, so the last 25 characters are fixed.
        LogCapture log(2);
        PDException e(PD_E_CELL_NOT_FOUND, L"C9");
        std::wstring text = log.Text();
        std::wstring head = stamp + L", HRESULT:-2146696959, Description:C9\n";
        ASSERT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.size() - 25), L"-----------------------\n\n");
        EXPECT_NE(text.find(L"Stack: "), std::wstring::npos) << "the base's text comes between";
    }
}

TEST(PDException, FromComError)
{
    const ZoneGuard zone(stampZone);
    // The expected text joins the code as a signed decimal, the description and the system's
    // message for the code with "||"; a code without a message gets "Unknown error" and its hex
    // value.
    struct Case
    {
        HRESULT code;
        const wchar_t* description;
        const wchar_t* expected;
    } cases[] = {
        {static_cast<HRESULT>(0x80040205u), L"", L"-2147220987||||IDispatch error #5"},
        {E_INVALIDARG, L"bad column", L"-2147024809||bad column||The parameter is incorrect."},
        {static_cast<HRESULT>(0x800C0101u), L"x", L"-2146696959||x||Unknown error 0x800C0101"},
    };
    for (const auto& c : cases)
    {
        PDException e = PDException::FromComError(ComError(c.code, c.description));
        // Whatever the COM code, the exception itself carries PD_E_COM_ERROR.
        EXPECT_EQ(e.GetCode(), PD_E_COM_ERROR);
        EXPECT_EQ(e.GetText(), c.expected);
    }
    // Building from a COM error writes a single line, under PD_E_COM_ERROR with the composed text
    // as its description.
    LogCapture log(1);
    PDException e = PDException::FromComError(ComError(E_FAIL));
    EXPECT_EQ(log.Text(), stamp + L", HRESULT:-2146696929, Description:-2147467259||||Unspecified error\n");
}

TEST(PDLog, MessageAndElapsedLines)
{
    const ZoneGuard zone(stampZone);
    {
        LogCapture log(1);
        // A line is written only when the log's level is at least its own.
        LogMessage(L"detail", 2);
        PDTimer timer;
        // The capture's tick count was 1000 when the timer started, so 1500 ms have passed.
        HCClock::FixTickCount(2500);
        timer.LogElapsed(L"Load", 2, true);
        EXPECT_EQ(log.Text(), L"") << "level 1 keeps only errors";
        LogMessage(L"error", 1);
        EXPECT_EQ(log.Text(), stamp + L"  error  \n");
    }
    {
        LogCapture log(2);
        PDTimer timer;
        HCClock::FixTickCount(2500);
        // The last argument chooses whether milliseconds are written: 1500 ms gives "1 seconds"
        // without them and "1 seconds 500 milliseconds" with them.
        timer.LogElapsed(L"Loading", 2, false);
        timer.LogElapsed(L"Loading", 2, true);
        EXPECT_EQ(log.Text(), stamp + L"  Loading  Elapsed Time: 1 seconds\n" + stamp +
                                  L"  Loading  Elapsed Time: 1 seconds 500 milliseconds\n");
    }
    {
        // The tick counter wraps at 32 bits without harm.
        LogCapture log(2);
        HCClock::FixTickCount(0xFFFFFF00u);
        PDTimer timer;
        // From 0xFFFFFF00 it is 0x100 ticks to the wrap and 0x100 after it, 512 ms in all.
        HCClock::FixTickCount(0x00000100u);
        timer.LogElapsed(L"Wrap", 1, true);
        EXPECT_EQ(log.Text(), stamp + L"  Wrap  Elapsed Time: 0 seconds 512 milliseconds\n");
    }
}

namespace
{
// The assertion block reads USERNAME once per process, so each case runs in a fresh process.
void CheckAssertionBlock(const char* prmUser)
{
    // A set USERNAME is appended to each DATE line as ", USER : name"; without it the line ends
    // after the time.
    if (prmUser)
        setenv("USERNAME", prmUser, 1);
    else
        unsetenv("USERNAME");
    std::wstring text;
    {
        LogCapture log(1);
        // Four blocks in order: a failed PD_ASSERT, which yields 0; PD_ASSERT_FAILED with its
        // default text; LogAssertion with nothing, which writes only DATE and STACK; and
        // LogAssertion with an expression but no file, which adds just the ERROR line.
        EXPECT_EQ(PD_ASSERT(1 == 2), 0);
        PD_ASSERT_FAILED();
        LogAssertion(nullptr, nullptr, 0);
        LogAssertion(L"x > 0", nullptr, 0);
        text = log.Text();
    }
    std::wstring user = prmUser ? L", USER : " + HCString::FromUtf8(prmUser).str() : L"";
    std::wstring date = L"\nDATE: \\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}" + user + L"\n";
    // The stack is one line after "STACK : " followed by any number of tab-indented lines.
    std::wstring stack = L"STACK : [^\n]*(\n\t[^\n]*)*\n";
    std::wregex block(date + L"ERROR: 1 == 2\nFILE: Src/PDTest\nLINE: \\d+\n" + stack + date +
                      L"ERROR: \\(\"Default assertion failed\", 0\\)\nFILE: Src/PDTest\nLINE: \\d+\n" +
                      stack + date + stack + date + L"ERROR: x > 0\n" + stack);
    // Inside the child process a mismatch is reported on stderr and by exit code 1, which
    // EXPECT_EXIT sees.
    if (!std::regex_match(text, block))
    {
        std::fprintf(stderr, "unexpected block:\n%s\n", HCString(text).ToUtf8().c_str());
        std::exit(1);
    }
    std::exit(0);
}
} // namespace

TEST(PDLog, AssertionBlockLayout)
{
    // The threadsafe style runs each death test in a freshly started process, so each USERNAME
    // setting is read anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckAssertionBlock("planner"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(CheckAssertionBlock(nullptr), ::testing::ExitedWithCode(0), "");
}

TEST(PDLog, LevelZeroWritesNothing)
{
    LogCapture log(0);
    // Level 0 suppresses assertion blocks, messages and timer lines, even those given level 0.
    PD_ASSERT(false);
    LogMessage(L"x", 0);
    PDTimer().LogElapsed(L"x", 0, true);
    EXPECT_EQ(log.Text(), L"");
}

namespace
{
// One place of a check, whatever the value.
void CheckNegative(int prmValue)
{
    PD_ASSERT(prmValue < 0);
}
} // namespace

TEST(PDLog, TheSameCheckFailingAgainIsCountedAndWrittenAtABoundedRate)
{
    // Counts whole blocks for one expression by the ERROR line followed by FILE; the one-line
    // repeat notice puts FILE in parentheses and is not counted.
    const auto blocks = [](const std::wstring& prmText, const std::wstring& prmExpression)
    {
        std::size_t count = 0;
        for (std::size_t at = prmText.find(L"ERROR: " + prmExpression + L"\nFILE: ");
             at != std::wstring::npos; at = prmText.find(L"ERROR: " + prmExpression + L"\nFILE: ", at + 1))
            ++count;
        return count;
    };
    // The repeat notice carries the stamp, expression and place, with the number of failures since
    // the last write as group 1.
    const std::wregex counted(
        L"\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}  ERROR: prmValue < 0 \\(FILE: Src/PDTest, "
        L"LINE: \\d+\\) failed (\\d+) more times since it was last written  \n");
    {
        LogCapture log(1);
        // Each value from 0 to 999 fails the same check: the first writes a block, the other 999
        // are only counted.
        for (int i = 0; i < 1000; ++i)
            CheckNegative(i);
        PD_ASSERT(false);
        std::wstring text = log.Text();
        EXPECT_EQ(blocks(text, L"prmValue < 0"), 1u) << "written whole once";
        EXPECT_EQ(blocks(text, L"false"), 1u) << "another place is another check";
        const std::size_t written = text.size();

        // Within the rate nothing more is written; once it has passed, a line with the count.
        HCClock::FixTickCount(1000 + theAssertionRepeatMillis - 1);
        CheckNegative(1);
        EXPECT_EQ(log.Text().size(), written);
        HCClock::FixTickCount(1000 + theAssertionRepeatMillis);
        CheckNegative(2);
        text = log.Text().substr(written);
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(text, match, counted)) << HCString(text).ToUtf8();
        // 999 failures from the loop, one inside the interval and this one make 1001.
        EXPECT_EQ(match[1].str(), L"1001");
        HCClock::FixTickCount(1000 + 2 * theAssertionRepeatMillis);
        CheckNegative(3);
        text = log.Text().substr(written + text.size());
        ASSERT_TRUE(std::regex_match(text, match, counted)) << HCString(text).ToUtf8();
        EXPECT_EQ(match[1].str(), L"1") << "counted from the last line";
    }
    // A new log has it whole again.
    LogCapture log(1);
    CheckNegative(1);
    EXPECT_EQ(blocks(log.Text(), L"prmValue < 0"), 1u);
}
