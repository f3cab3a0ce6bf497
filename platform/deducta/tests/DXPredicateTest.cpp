// External predicates: creation at load, refused uses, call state, specific data and warnings.
#include "DXTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class DXPredicateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parserP_ = SampleParser(transaction_);
        ASSERT_NE(parserP_, nullptr);
    }
    DXTransaction transaction_;
    DXParser* parserP_ = nullptr;
};

TEST_F(DXPredicateTest, CallbackRunsOncePerUseWithNamesOptionsFileAndLine)
{
    std::vector<SampleUse> notes;
    std::vector<SampleUse> waits;
    for (const SampleUse& use : SampleUses())
    {
        if (use.predicate == L"Note")
            notes.push_back(use);
        if (use.predicate == L"Wait")
            waits.push_back(use);
    }
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].names, (std::vector<HCString>{L"First"}));
    EXPECT_EQ(notes[0].options, (std::vector<HCString>{L"warning"}));
    EXPECT_EQ(notes[0].lineNumber, 11);
    EXPECT_EQ(notes[1].options, (std::vector<HCString>{L"ERROR"}));
    EXPECT_EQ(notes[1].names, (std::vector<HCString>{L"Second"}));
    EXPECT_NE(notes[0].fileName.Find(L"tests/kb/sample.pl"), HCString::npos);
    EXPECT_TRUE(notes[0].hasTransaction);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].names, (std::vector<HCString>{L"Milliseconds", L"Out"}));
    EXPECT_EQ(waits[0].texts, (std::vector<HCString>{L"", L""}));
    EXPECT_EQ(waits[0].lineNumber, 18);
}

TEST_F(DXPredicateTest, RefusedUseRaisesOnlyWhenReached)
{
    bool refusedAtLoad = false;
    for (const SampleUse& use : SampleUses())
        if (use.predicate == L"Tally" && !use.accepted)
        {
            refusedAtLoad = true;
            EXPECT_EQ(use.names, (std::vector<HCString>{L"a", L"b"}));
            EXPECT_EQ(use.texts, (std::vector<HCString>{L"a", L"b"}));
            EXPECT_EQ(use.lineNumber, 20);
        }
    EXPECT_TRUE(refusedAtLoad);
    // The base loaded; the rest of it works.
    EXPECT_EQ(RunGoal(transaction_, parserP_, L"tally(N)", {L"N"}).outputs, (std::vector<HCString>{L"1"}));
    DXGoalOutcome outcome = RunGoal(transaction_, parserP_, L"wrong_use");
    ASSERT_TRUE(outcome.exception);
    EXPECT_EQ(outcome.exception->Find(L"-2147467259||the use of Tally at "), 0u)
        << outcome.exception->ToUtf8();
    EXPECT_NE(outcome.exception->Find(L"line 20"), HCString::npos);
}

TEST_F(DXPredicateTest, RefusedUseLoggedWithFileAndLine)
{
    char folder[] = "/tmp/deducta-use-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/wrong.pl";
    std::ofstream(file) << "ok(N) :- 'Tally'(N).\n\nwrong :-\n    'Tally'(a, b).\n";
    DXLogCapture log;
    DXParser* parserP = DXAccessParser(&transaction_, L"wrong")
                            .GetParser(HCString::FromUtf8(std::string(folder) + "/x.ini"), false);
    ASSERT_NE(parserP, nullptr) << "a refused use does not refuse the base";
    EXPECT_TRUE(log.Has(DX_WRONG_USE, L"Tally at " + HCString::FromUtf8(file) + L" line 3"));
    EXPECT_EQ(RunGoal(transaction_, parserP, L"ok(N)", {L"N"}).outputs, (std::vector<HCString>{L"1"}));
    EXPECT_TRUE(RunGoal(transaction_, parserP, L"wrong").exception);
    std::remove(file.c_str());
    rmdir(folder);
}

TEST_F(DXPredicateTest, CallStateKeptWithinGoalFreshInNextGoal)
{
    for (int round = 0; round < 2; ++round)
    {
        DXGoalOutcome outcome = RunGoal(transaction_, parserP_, L"tally_three(L), tally(M)", {L"L", L"M"});
        ASSERT_EQ(outcome.size, 1);
        // The one use of Tally counts on through the goal, and starts again in the next goal.
        EXPECT_EQ(outcome.outputs, (std::vector<HCString>{L"[1,2,3]", L"4"}));
    }
}

TEST_F(DXPredicateTest, WarningsInOrderAndPerGoal)
{
    DXGoalOutcome first = RunGoal(transaction_, parserP_, L"notes(\"a\", \"b\")");
    ASSERT_EQ(first.warnings.size(), 2u);
    EXPECT_EQ(first.warnings[0].text, L"a");
    EXPECT_FALSE(first.warnings[0].error);
    EXPECT_EQ(first.warnings[1].text, L"b");
    EXPECT_TRUE(first.warnings[1].error);
    DXGoalOutcome second = RunGoal(transaction_, parserP_, L"notes(\"c\", \"d\")");
    ASSERT_EQ(second.warnings.size(), 2u);
    EXPECT_EQ(second.warnings[0].text, L"c");
}

TEST_F(DXPredicateTest, UnboundInputLoggedAndFails)
{
    DXLogCapture log;
    EXPECT_EQ(RunGoal(transaction_, parserP_, L"notes(_, \"b\")").size, 0);
    EXPECT_TRUE(log.Has(DX_UNBOUND_INPUT, L"First"));
    // A value of the wrong kind for a predicate's argument is an engine error.
    DXGoalOutcome outcome = RunGoal(transaction_, parserP_, L"waited(soon, _)");
    ASSERT_TRUE(outcome.exception);
    EXPECT_EQ(outcome.exception->Find(L"-2147467259||Wait argument Milliseconds: an integer expected"), 0u)
        << outcome.exception->ToUtf8();
}
} // namespace
