/*
 * Tests the assistant predicates: messages and navigations stacked as warnings, the check for any
 * warning, questions posted to the client through the run's request status record, and the refusal
 * of wrong predicate uses when a rule base loads. The fixture shortens InvokeWindow's polling and
 * restores the defaults after each test, because the polling settings are static and shared.
 * Helper threads play the client: they wait until a question is pending, then write the answer or
 * release the record under the request status section, as the client does.
 */
#include "model/tests/support/LogCapture.h"
#include "rules/tests/RuleTestSupport.h"

#include "model/PDRequestStatus.h"
#include "rules/PDPred_InvokeWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
class RulePredicateTest : public RuleTest
{
protected:
    void SetUp() override
    {
        RuleTest::SetUp();
        // Polls every 10 ms at most 20 times, so an unanswered question fails after about 200 ms
        // instead of the default wait.
        PDPred_InvokeWindow::SetPolling(10, 20);
    }
    void TearDown() override
    {
        PDPred_InvokeWindow::SetPolling(PDPred_InvokeWindow::theIntervalMillis,
                                        PDPred_InvokeWindow::thePollCount);
    }
    // Answers the record of the run's own handle, which is null once that record has been
    // released.
    PDRequestStatus* Status() const { return db_->GetRequestStatus(run_->Handle()); }
    HCString Request() const
    {
        // Reads under the request status section because helper threads write the record
        // concurrently.
        HCCriticalSection::Lock lock(db_->GetRequestStatusSection());
        return Status()->GetRequest();
    }
    // Answers as the client's SetDXResponse does, once the question has waited some polls.
    std::thread Answer(const wchar_t* prmAnswer, int prmPolls)
    {
        return std::thread(
            [this, prmAnswer, prmPolls]
            {
                while (!pending())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Waits the given number of 10 ms polls plus 5 ms; for example, 3 polls gives 35
                // ms, which lands between the third and fourth poll.
                std::this_thread::sleep_for(std::chrono::milliseconds(10 * prmPolls + 5));
                HCCriticalSection::Lock lock(db_->GetRequestStatusSection());
                // The answer is set before pending is cleared, and both happen under the section,
                // so the polling run never sees a cleared question without its answer.
                Status()->SetAnswer(prmAnswer);
                Status()->SetQuestionPending(false);
            });
    }
    bool pending() const
    {
        HCCriticalSection::Lock lock(db_->GetRequestStatusSection());
        return Status()->IsQuestionPending();
    }
    static HCString Quoted(const HCString& prmText) { return L"\"" + prmText + L"\""; }
};

TEST_F(RulePredicateTest, AddAssistantMessageTakesWholeFragments)
{
    struct Case
    {
        const wchar_t* goal;
        int solutions;
        std::vector<const wchar_t*> warnings;
        bool refused; // error 5509
    };
    LogCapture log(1);
    for (const Case& c : {
             // Message text must be whole Message fragments only: trailing text or an unclosed
             // fragment is refused with error 5509 and no solution, though the fragments before it
             // are still stacked. Navigation text keeps its whole fragments and ignores a trailing
             // rest. An unbound argument yields no solution and logs 5502 instead of 5509.
             Case{L"message(\"<Message>a</Message><Message>b</Message>\")",
                  1,
                  {L"<Message>a</Message>", L"<Message>b</Message>"},
                  false},
             Case{L"message(\"<Message>a</Message><Message>b</Message>tail\")",
                  0,
                  {L"<Message>a</Message>", L"<Message>b</Message>"},
                  true},
             Case{L"message(\"<Message>a</Message><Message x='1'>b\")", 0, {L"<Message>a</Message>"}, true},
             Case{L"message(\"\", \"<Navigation>x</Navigation><Navigation>y</Navigation> rest\")",
                  1,
                  {L"<Navigation>x</Navigation>", L"<Navigation>y</Navigation>"},
                  false},
             Case{L"message(\"\", \"<Navigation>x\")", 0, {}, true},
             Case{L"message(_)", 0, {}, false},
         })
    {
        // The log length is noted before each case, so the search for error 5509 only looks at
        // that case's own log text.
        const std::size_t before = log.Text().size();
        RuleOutcome out = run_->Run(c.goal);
        ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
        EXPECT_EQ(out.size, c.solutions) << HCString(c.goal).ToUtf8();
        ASSERT_EQ(out.warnings.size(), c.warnings.size()) << HCString(c.goal).ToUtf8();
        for (std::size_t i = 0; i < c.warnings.size(); ++i)
        {
            EXPECT_EQ(out.warnings[i].text, HCString(c.warnings[i]));
            EXPECT_FALSE(out.warnings[i].error);
        }
        EXPECT_EQ(log.Text().find(L"DX error 5509", before) != std::wstring::npos, c.refused)
            << HCString(c.goal).ToUtf8();
    }
    EXPECT_NE(log.Text().find(L"DX error 5502 (severity 2): Messages"), std::wstring::npos);
    // The error variant stacks its fragment as a warning marked as an error.
    RuleOutcome error = run_->Run(L"error_message(\"<Message>e</Message>\")");
    ASSERT_EQ(error.warnings.size(), 1u);
    EXPECT_TRUE(error.warnings[0].error);
}

TEST_F(RulePredicateTest, IsThereAnyWarningBeforeAndAfterAMessage)
{
    RuleOutcome out = run_->Run(L"warned_before_after(B, A)");
    EXPECT_EQ(out[L"B"], L"false");
    EXPECT_EQ(out[L"A"], L"true");
}

TEST_F(RulePredicateTest, PostQuestionPutsTheWarningsBeforeTheEndTag)
{
    // One poll of 1 ms makes each unanswered question fail almost at once, while the posted
    // request can still be read back.
    PDPred_InvokeWindow::SetPolling(1, 1);
    const HCString question = L"<DXQuestion><Q/></DXQuestion>";
    struct Case
    {
        const wchar_t* messages;
        const wchar_t* navigations;
        const wchar_t* posted;
    };
    for (const Case& c : {
             // Without messages the question is posted as is; with messages, even empty ones, a
             // WarningStack and then the Navigations are inserted before the closing tag.
             Case{nullptr, nullptr, L"<DXQuestion><Q/></DXQuestion>"},
             Case{L"", L"<Navigation>n1</Navigation><Navigation>n2</Navigation>",
                  L"<DXQuestion><Q/><WarningStack></WarningStack><Navigations><Navigation>n1</Navigation>"
                  L"<Navigation>n2</Navigation></Navigations></DXQuestion>"},
             Case{L"<Message>m1</Message><Message>m2</Message>", L"<Navigation>n1</Navigation>",
                  L"<DXQuestion><Q/><WarningStack><Message>m1</Message><Message>m2</Message></WarningStack>"
                  L"<Navigations><Navigation>n1</Navigation></Navigations></DXQuestion>"},
         })
    {
        const HCString goal = c.messages ? L"ask_after(Db, H, " + Quoted(c.messages) + L", " +
                                               Quoted(c.navigations) + L", " + Quoted(question) + L", A)"
                                         : L"ask(Db, H, " + Quoted(question) + L", A)";
        RuleOutcome out = run_->Run(goal);
        EXPECT_EQ(out.size, 0); // nobody answers
        EXPECT_EQ(Request(), HCString(c.posted));
    }

    LogCapture log(1);
    {
        HCCriticalSection::Lock lock(db_->GetRequestStatusSection());
        // A question without its end tag must not replace the earlier request; the refusal is
        // logged naming the missing tag.
        Status()->SetRequest(L"earlier");
    }
    RuleOutcome open = run_->Run(L"ask_after(Db, H, \"<Message>m</Message>\", \"\", \"<DXQuestion>\", A)");
    EXPECT_EQ(open.size, 0);
    EXPECT_EQ(Request(), L"earlier");
    EXPECT_NE(log.Text().find(L"</DXQuestion>"), std::wstring::npos);
}

TEST_F(RulePredicateTest, InvokeWindowBindsTheClientsAnswer)
{
    // The client answers "2" after three polls; the answer is bound to A and the question is no
    // longer pending.
    std::thread client = Answer(L"2", 3);
    RuleOutcome out = run_->Run(L"ask(Db, H, \"<DXQuestion></DXQuestion>\", A)");
    client.join();
    ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
    EXPECT_EQ(out.size, 1);
    EXPECT_EQ(out[L"A"], L"2");
    EXPECT_FALSE(pending());
}

TEST_F(RulePredicateTest, InvokeWindowFailsWithoutAnAnswer)
{
    // Four polls of 5 ms make the unanswered question last at least 20 ms, after which the pending
    // flag is cleared.
    PDPred_InvokeWindow::SetPolling(5, 4);
    const auto start = std::chrono::steady_clock::now();
    RuleOutcome out = run_->Run(L"ask(Db, H, \"<DXQuestion></DXQuestion>\", A)");
    EXPECT_EQ(out.size, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(pending());

    // A handle of -1 has no record, so nothing is posted and the request keeps the first
    // question's text.
    RuleOutcome none = run_->Run(L"ask(Db, -1, \"<DXQuestion></DXQuestion>\", A)");
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(Request(), L"<DXQuestion></DXQuestion>"); // from the first question only
}

TEST_F(RulePredicateTest, InvokeWindowFailsAsSoonAsTheRecordIsReleased)
{
    // Waiting out the polls would take 60 s: far more than a busy machine adds.
    PDPred_InvokeWindow::SetPolling(100, 600);
    int32_t handle = run_->Handle();
    std::thread client(
        [&]
        {
            while (!pending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The record is released while the question is pending, which must end the wait long
            // before the 600 polls of 100 ms run out.
            db_->ReleaseRequestStatus(handle);
        });
    const auto start = std::chrono::steady_clock::now();
    RuleOutcome out = run_->Run(L"ask(Db, H, \"<DXQuestion></DXQuestion>\", A)");
    client.join();
    EXPECT_EQ(out.size, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The record is recreated so the run's own release at teardown still finds it.
    db_->CreateRequestStatus(handle); // for the run's own release
}

// The run keeps its record while it works, even when the client has ended the handle.
TEST_F(RulePredicateTest, ARequestRecordOutlivesItsReleaseWhileShared)
{
    int32_t handle = 0;
    db_->CreateRequestStatus(handle);
    // The shared pointer keeps the record alive after its release, although both lookups by handle
    // already answer null.
    std::shared_ptr<PDRequestStatus> shared = db_->GetRequestStatusShared(handle);
    ASSERT_NE(shared, nullptr);
    db_->ReleaseRequestStatus(handle);
    EXPECT_EQ(db_->GetRequestStatus(handle), nullptr);
    EXPECT_EQ(db_->GetRequestStatusShared(handle), nullptr);
    shared->SetResult(L"still here");
    EXPECT_EQ(shared->GetHandle(), handle);
}

TEST_F(RulePredicateTest, AQuestionUnderTheDatabaseLockIsAGoalException)
{
    // A question asked while the database lock is held is a goal exception, and nothing is posted
    // to the request.
    RuleOutcome out =
        run_->Run(L"'PDDBLockManager.Lock'(LM, true), ask(Db, H, \"<DXQuestion></DXQuestion>\", A)");
    ASSERT_TRUE(out.exception);
    EXPECT_EQ(*out.exception, L"-2147467259||A question was asked while the database was locked.");
    EXPECT_EQ(Request(), L"");
}

TEST(RulePredicateUses, WrongUsesAreRefusedWithTheirPlace)
{
    LogCapture log(1);
    DXTransaction transaction;
    // The base loads; a refused use is an engine error when a goal reaches it.
    RuleParser(transaction, L"wrong");
    const std::wstring text = log.Text();
    for (const auto& [name, line] : {std::pair{L"AddAssistantMessage", 2}, std::pair{L"InvokeWindow", 3},
                                     std::pair{L"IsThereAnyWarning", 4}})
    {
        const std::wstring expected = std::wstring(L"DX error 5503 (severity 2): ") + name + L" at ";
        const std::size_t pos = text.find(expected);
        ASSERT_NE(pos, std::wstring::npos) << HCString(name).ToUtf8() << "\n" << HCString(text).ToUtf8();
        // Cuts the log from the match to the end of that line, so the line number is looked for
        // only in this predicate's own entry.
        const std::wstring rest = text.substr(pos, text.find(L'\n', pos) - pos);
        EXPECT_NE(rest.find(L"wrong.pl line " + std::to_wstring(line)), std::wstring::npos)
            << HCString(rest).ToUtf8();
    }
}
} // namespace
