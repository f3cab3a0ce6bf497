// Goals: reading, binding by name, solution sets, exceptions at the boundary.
#include "DXTestSupport.h"
#include "deducta/DXCPPObjectHolder.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own DXTransaction, which gives the thread an engine, and the sample parser
// loaded through it.
class DXGoalTest : public ::testing::Test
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

TEST_F(DXGoalTest, ServerGoalTextBindsEveryTypeByName)
{
    // The text has tabs, doubled spaces and two final periods, and must still be read as one goal.
    const HCString text =
        L"rSA_ChangeKanbanDate(_Database, \t_StatusHandle,  _LockManager,\t_KanbanID, _SeqNo, "
        L"_NewScheduledDate, _LastKanban, _DisplayWarnings, _Response)..";
    DXAPIGoal goal(&transaction_, parserP_, text);
    SampleRegistry registry;
    DXCPPObjectHolder<SampleRegistry> database(&registry, false);
    // The expected response lists only the handle, kanban, sequence number, date and the two
    // booleans. The three object holders are bound, including the null one, but do not show up in
    // it.
    DXCPPObjectHolder<SampleRegistry> lockManager(nullptr, false);
    int handle = 7;
    HCString kanban = L"K-1";
    // 4294967295 is the largest 32-bit unsigned value, and it must come back in the text digit for
    // digit.
    unsigned long seqNo = 4294967295ul;
    HCDateEx date = HCDateEx::FromYMD(2024, 5, 6);
    bool last = true;
    bool display = false;
    HCString response = L"1";
    DXAPIBindGenericInputTerm(&goal, L"_Database", L"CPPObjectP", &database);
    DXAPIBindGenericInputTerm(&goal, L"_StatusHandle", L"INT", &handle);
    DXAPIBindGenericInputTerm(&goal, L"_LockManager", L"CPPObjectP", &lockManager);
    DXAPIBindGenericInputTerm(&goal, L"_KanbanID", L"STRING", &kanban);
    DXAPIBindGenericInputTerm(&goal, L"_SeqNo", L"ULONG", &seqNo);
    DXAPIBindGenericInputTerm(&goal, L"_NewScheduledDate", L"DATE", &date);
    DXAPIBindGenericInputTerm(&goal, L"_LastKanban", L"BOOL", &last);
    DXAPIBindGenericInputTerm(&goal, L"_DisplayWarnings", L"BOOL", &display);
    DXAPIBindGenericOutputTerm(&goal, L"_Response", L"STRING", &response);
    DXAPISolutionSet solutions = goal.Resolve();
    ASSERT_EQ(solutions.Size(), 1);
    EXPECT_EQ(response, L"1") << "outputs reach their variables only through First";
    ASSERT_TRUE(solutions.First());
    EXPECT_EQ(response, L"7 K-1 4294967295 date(2024,5,6) true false");
}

TEST_F(DXGoalTest, UnknownNamesTypesAndTextsRefused)
{
    DXAPIGoal goal(&transaction_, parserP_, L"tally(N).");
    int value = 1;
    HCString out;
    // Each bind is refused with a DXAPIGoalException. M is not in the text and FLOAT is no type
    // name. The two goals after the binds are refused for an unbalanced text and for a null
    // parser.
    EXPECT_THROW(DXAPIBindGenericInputTerm(&goal, L"M", L"INT", &value), DXAPIGoalException);
    EXPECT_THROW(DXAPIBindGenericInputTerm(&goal, L"N", L"FLOAT", &value), DXAPIGoalException);
    EXPECT_THROW(DXAPIBindGenericOutputTerm(&goal, L"N", L"INT", &out), DXAPIGoalException);
    EXPECT_THROW(DXAPIGoal(&transaction_, parserP_, L"tally(N"), DXAPIGoalException);
    EXPECT_THROW(DXAPIGoal(&transaction_, nullptr, L"true"), DXAPIGoalException);
}

TEST_F(DXGoalTest, SizeCountsNoneOneOrSeveral)
{
    struct Case
    {
        const wchar_t* goal;
        int size;
        const wchar_t* first;
    } cases[] = {{L"member(X, [])", 0, L"unchanged"},
                 {L"member(X, [\"a\"])", 1, L"a"},
                 {L"member(X, [\"a\", \"b\", \"c\"])", 2, L"a"}};
    for (const Case& c : cases)
    {
        DXAPIGoal goal(&transaction_, parserP_, c.goal);
        HCString x = L"unchanged";
        DXAPIBindGenericOutputTerm(&goal, L"X", L"STRING", &x);
        DXAPISolutionSet solutions = goal.Resolve();
        EXPECT_EQ(solutions.Size(), c.size) << HCString(c.goal).ToUtf8();
        // Resolve alone never writes to X. Only First does, and with no solution X keeps its
        // earlier text.
        EXPECT_EQ(x, L"unchanged");
        solutions.First();
        EXPECT_EQ(x, HCString(c.first));
    }
}

// entry(R) has two solutions and raises sampleCalls by two, because finding the second one runs
// the side effect again. entry_once runs it only once.
TEST_F(DXGoalTest, DeterministicEntryRunsNoSecondSideEffect)
{
    int before = sampleCalls;
    EXPECT_EQ(RunGoal(transaction_, parserP_, L"entry_once(R)").size, 1);
    EXPECT_EQ(sampleCalls, before + 1);
    before = sampleCalls;
    EXPECT_EQ(RunGoal(transaction_, parserP_, L"entry(R)").size, 2);
    EXPECT_EQ(sampleCalls, before + 2);
}

TEST_F(DXGoalTest, ExceptionsReachTheGoalAsTheirText)
{
    struct Case
    {
        const wchar_t* goal;
        const wchar_t* message;
    } cases[] = {
        {L"throw(dx_goal_error(\"12159||taken\"))", L"12159||taken"},
        {L"'Fail'(1, _)", L"-2146696946||the kanban is not reserved"},
        {L"'Fail'(2, _)", L"core library failure"},
        {L"'Fail'(3, _)", L"Unknown error has occured"},
        {L"atom_length(_, _)", L"-2147467259||atom_length/2: Arguments are not sufficiently instantiated"},
        {L"no_such_rule(1)", L"-2147467259||call/1: Unknown procedure: kb_sample:no_such_rule/1"},
    };
    for (const Case& c : cases)
    {
        DXGoalOutcome outcome = RunGoal(transaction_, parserP_, c.goal);
        ASSERT_TRUE(outcome.exception) << HCString(c.goal).ToUtf8();
        EXPECT_EQ(outcome.exception->Find(c.message), 0u) << outcome.exception->ToUtf8();
    }
}

TEST_F(DXGoalTest, RulesCatchNativeFailures)
{
    // The rules catch the native failure of case 1 as text in T. Case 4 raises nothing, so U stays
    // unbound and the output reads empty.
    DXGoalOutcome outcome = RunGoal(transaction_, parserP_, L"caught(1, T), caught(4, U)", {L"T", L"U"});
    ASSERT_EQ(outcome.size, 1);
    EXPECT_EQ(outcome.outputs[0], L"-2146696946||the kanban is not reserved");
    EXPECT_EQ(outcome.outputs[1], L"") << "no exception: the text stays unbound";
}
} // namespace
