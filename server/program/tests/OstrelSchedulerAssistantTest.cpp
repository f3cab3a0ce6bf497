// The scheduler assistant's requests: the status handles of the interface and the loop of the
// assistant's thread over a stand-in knowledge base.
#include "program/tests/AssistantClient.h"

#include "model/PDDBLock.h"
#include "model/PDKanban.h"
#include "model/PDRequestStatus.h"
#include "rules/PDSchedulerAssistantThread.h"

#include "com/CallContext.h"
#include "com/Utf.h"
#include "com/Variant.h"
#include "deducta/DXParser.h"
#include "halcyn/HMMemoryPool.h"
#include "halcyn/tests/PoolUnderSanitizer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
const std::string theLoopBase = std::string(RULES_KB_DIR) + "/loop.pl";

// Every RequestTest connects with this knowledge base; the rules in it decide what each run does
// to the fixture's kanbans, and Mark reads that back.
class RequestTest : public AssistantTest
{
protected:
    // The plant has one item, one calendar, one mixed cell and ten production kanbans, each with
    // sequence number 1. The manager is connected only after the plant is built.
    void SetUp() override
    {
        AssistantTest::SetUp();
        plant_.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
        // The same ten ids are reset before each row of TheLoopStopsAtAFour..., so an id added
        // here must be added there too.
        for (const wchar_t* id :
             {L"K1", L"K2", L"K3", L"A4", L"A2", L"NONE", L"TWO", L"BOOM", L"KEEP", L"RES"})
            plant_.ProductionKanban(id, 1, L"A", L"C1");
        ConnectWith(theLoopBase);
    }

    // A record of the database with the flags of a row, as a run leaves them.
    int32_t Record(bool prmRunning, bool prmPending, bool prmFinished)
    {
        int32_t handle = 0;
        // Creating the record directly, with no run behind it, lets the test set flag combinations
        // that no client request has to produce.
        database_->CreateRequestStatus(handle);
        PDRequestStatus* statusP = database_->GetRequestStatus(handle);
        statusP->SetRunning(prmRunning);
        statusP->SetQuestionPending(prmPending);
        statusP->SetFinished(prmFinished);
        // A request text is set so that GetDXRequest has something to return for this record.
        statusP->SetRequest(L"<DXQuestion/>");
        return handle;
    }

    // What the loop left on a kanban: 0 when no goal ran for it, else 1 + 1 (last) + 2 (warnings shown).
    int Mark(const wchar_t* prmId) const
    {
        const HCDateEx& start = database_->FindKanban(prmId, 1)->GetStartDate();
        // The rules mark a kanban they ran a goal for by giving it a start date in 2030, with the
        // month holding the code. Each row resets start dates to HCDateEx::minimum, so any other
        // year reads as 0. For example, month 3 is 1 + 2 (ran, warnings shown) and month 4 is 1 +
        // 1 + 2 (also the last).
        return start.GetYear() == 2030 ? start.GetMonth() : 0;
    }
};
} // namespace

TEST_F(RequestTest, TheStatusFollowsTheFlagsTheLaterOnesWinning)
{
    struct Row
    {
        bool running, pending, finished;
        int32_t status;
    };
    // These rows show that finished gives 2 whatever else is set, pending gives 0 even while
    // running, running alone gives 1, and no flag gives -1.
    for (const Row& row : {Row{false, false, false, -1}, Row{true, false, false, 1},
                           Row{true, true, false, 0}, Row{false, true, false, 0}, Row{true, true, true, 2},
                           Row{false, false, true, 2}, Row{true, false, true, 2}})
    {
        // Each row gets a fresh record, so no row's flags carry over into the next.
        const int32_t handle = Record(row.running, row.pending, row.finished);
        EXPECT_EQ(Status(handle), row.status) << row.running << row.pending << row.finished;
    }
}

TEST_F(RequestTest, AHandleEndsWithItsResultAndOnlyItsUserMayUseIt)
{
    const int32_t unfinished = Record(true, true, false);
    const int32_t finished = Record(false, false, true);
    // Handles are handed out one after another, so the second record takes the first handle plus
    // one.
    EXPECT_EQ(finished, unfinished + 1);
    // The result is compared only as text, in whatever form it was set.
    database_->GetRequestStatus(finished)->SetResult(L"-2146696950||K1:1");

    // While a record is unfinished its result is refused with E_FAIL and empty text. The record is
    // kept, unlike a finished one, which is gone after its first read.
    EXPECT_EQ(Text(&COstrelManager::GetDXResult, unfinished, E_FAIL), L"");
    EXPECT_NE(database_->GetRequestStatus(unfinished), nullptr) << "an unfinished record is kept";
    EXPECT_EQ(Text(&COstrelManager::GetDXRequest, unfinished), L"<DXQuestion/>");

    // Only an answer the waiting question offers is taken; a ResponseMsg without a Value offers -1.
    database_->GetRequestStatus(unfinished)
        ->SetRequest(
            L"<DXQuestion><Message MsgID=\"12138\"/><Response><ResponseMsg Value = '3' MsgID=\"12141\"/>"
            L"<ResponseMsgs Value=\"1\"/><ResponseMsg MsgID=\"12142\">Value=\"4\"</ResponseMsg></Response>"
            L"</DXQuestion>");
    // 3 is the Value of the first ResponseMsg, even with spaces around '=' and single quotes. -1
    // stands for the ResponseMsg that has no Value attribute.
    for (int32_t answer : {3, -1})
    {
        // An accepted answer clears the pending flag, so it is set again before each try.
        database_->GetRequestStatus(unfinished)->SetQuestionPending(true);
        EXPECT_EQ(manager_->SetDXResponse(unfinished, answer), S_OK);
        EXPECT_EQ(database_->GetRequestStatus(unfinished)->GetAnswer(), HCString::Formatted(L"%d", answer));
        EXPECT_FALSE(database_->GetRequestStatus(unfinished)->IsQuestionPending());
    }
    // 1 is offered only by a ResponseMsgs element, 4 only as element text, and 2 not at all, so
    // all three are rejected.
    for (int32_t answer : {1, 4, 2})
    {
        database_->GetRequestStatus(unfinished)->SetQuestionPending(true);
        EXPECT_EQ(manager_->SetDXResponse(unfinished, answer), E_INVALIDARG);
        EXPECT_EQ(database_->GetRequestStatus(unfinished)->GetAnswer(), L"-1") << "the last answer stays";
        EXPECT_TRUE(database_->GetRequestStatus(unfinished)->IsQuestionPending())
            << "the question stays open";
    }
    // While no question waits an answer answers nothing and is taken, as a late click is.
    database_->GetRequestStatus(unfinished)->SetQuestionPending(false);
    EXPECT_EQ(manager_->SetDXResponse(unfinished, 1), S_OK);

    // The first read of a finished result returns it. After that the handle is unknown to every
    // call, so each one below gives E_INVALIDARG.
    EXPECT_EQ(Text(&COstrelManager::GetDXResult, finished), L"-2146696950||K1:1");
    EXPECT_EQ(Text(&COstrelManager::GetDXResult, finished, E_INVALIDARG), L"");
    int32_t status = 0;
    EXPECT_EQ(manager_->GetDXStatus(finished, &status), E_INVALIDARG);
    EXPECT_EQ(manager_->SetDXResponse(finished, 1), E_INVALIDARG);
    EXPECT_EQ(Text(&COstrelManager::GetDXRequest, finished, E_INVALIDARG), L"");

    // A request made over the network answers its own user only; the process itself may see all.
    const CallerInfo ann{L"ann", ConnectionIdentity()};
    // Both callers share a connection identity and differ only in user name, so only the user name
    // can tell their requests apart.
    const CallerInfo bob{L"bob", ConnectionIdentity()};
    int32_t handle = 0;
    {
        CallContextScope scope(&ann);
        handle = Start(L"K1", L"1", DateVariant(2024, 3, 5));
    }
    EXPECT_GT(handle, finished) << "handles are never reused";
    {
        CallContextScope scope(&bob);
        // To another user, ann's handle looks like an unknown one for every call.
        EXPECT_EQ(manager_->GetDXStatus(handle, &status), E_INVALIDARG);
        EXPECT_EQ(manager_->SetDXResponse(handle, 1), E_INVALIDARG);
        EXPECT_EQ(Text(&COstrelManager::GetDXRequest, handle, E_INVALIDARG), L"");
        EXPECT_EQ(Text(&COstrelManager::GetDXResult, handle, E_INVALIDARG), L"");
    }
    // Outside any CallContextScope the call comes from the process itself, which may drive
    // anyone's request to its end.
    Dialogue inProcess = Converse(handle);
    EXPECT_EQ(inProcess.result, L"");
    {
        CallContextScope scope(&ann);
        handle = Start(L"K2", L"1", DateVariant(2024, 3, 5));
        EXPECT_EQ(Converse(handle).result, L"");
    }
}

TEST_F(RequestTest, ARunThatCannotBeMadeReleasesItsRecordAndFails)
{
    for (bool throws : {true, false})
    {
        // The run maker returns no thread in one pass and throws in the other; both must end in
        // the same way.
        manager_->GetAssistant().SetRunMaker(
            [throws](PDDatabase*, int32_t, const HCString&, const HCString&,
                     const HCDateEx&) -> std::unique_ptr<PDSchedulerAssistantThread>
            {
                if (throws)
                    throw std::bad_alloc();
                return nullptr;
            });
        int32_t before = 0;
        // This record is made only to learn the next handle: the failed request would have taken
        // before + 1, so its absence shows the record was released.
        database_->CreateRequestStatus(before);
        int32_t handle = -7;
        const BStr ids(L"K1");
        const BStr seqNos(L"1");
        VARIANT day = DateVariant(2024, 3, 5);
        VARIANT stamp{};
        EXPECT_EQ(manager_->ChangeKanbanScheduledDate(ids.get(), seqNos.get(), day, &handle, stamp), E_FAIL);
        EXPECT_EQ(handle, -7);
        EXPECT_EQ(database_->GetRequestStatus(before + 1), nullptr) << "no record waits for a run";
        EXPECT_EQ(manager_->GetAssistant().GetNbRuns(), 0u);
    }
    // Passing null restores the default run maker, and the final request shows the assistant still
    // works after the failures.
    manager_->GetAssistant().SetRunMaker(nullptr);
    EXPECT_EQ(Converse(Start(L"K1", L"1", DateVariant(2024, 3, 5))).result, L"");
}

// KillServer ends the process without waiting for the runs still going, but joins the finished ones
// first: a thread that ended and was never joined would be left behind. This run's thread goes on
// for a while after its record is finished.
TEST_F(RequestTest, TheServersEndJoinsTheFinishedRunsFirst)
{
    class LingeringRun : public PDSchedulerAssistantThread
    {
    public:
        LingeringRun(std::atomic<bool>* prmEndedP, PDDatabase* prmDatabaseP, int32_t prmHandle,
                     const HCString& prmIds, const HCString& prmSeqNos, const HCDateEx& prmDate)
            : PDSchedulerAssistantThread(prmDatabaseP, prmHandle, prmIds, prmSeqNos, prmDate),
              endedP_(prmEndedP)
        {
        }
        // Joining in the destructor keeps the thread from outliving the object that owns it.
        ~LingeringRun() override { Join(); }

    protected:
        void Run() override
        {
            PDSchedulerAssistantThread::Run();
            // The base Run finishes the record first, so the status reads 2 while this thread
            // still runs for 300 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            *endedP_ = true;
        }

    private:
        std::atomic<bool>* endedP_;
    };
    std::atomic<bool> runEnded{false};
    bool endedBeforeTheRun = false;
    manager_->GetAssistant().SetRunMaker(
        [&runEnded](PDDatabase* prmDatabaseP, int32_t prmHandle, const HCString& prmIds,
                    const HCString& prmSeqNos,
                    const HCDateEx& prmDate) -> std::unique_ptr<PDSchedulerAssistantThread> {
            return std::make_unique<LingeringRun>(&runEnded, prmDatabaseP, prmHandle, prmIds, prmSeqNos,
                                                  prmDate);
        });
    // The process-end hook records whether the run's thread had already ended when the end was
    // reached, and counts the end instead of ending the process.
    COstrelManager::SetProcessEnd(
        [&]
        {
            endedBeforeTheRun = !runEnded;
            ++ended_;
        });
    const int32_t handle = Start(L"K1", L"1", DateVariant(2024, 3, 5));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The wait stops at status 2 (finished), or after 30 seconds so a hung run cannot stall the
    // suite.
    while (Status(handle) != 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // KillServer has to join the finished run, through its 300 ms sleep, before it reaches the
    // process end, so runEnded is already true in the hook.
    EXPECT_EQ(manager_->KillServer(), S_OK);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(endedBeforeTheRun) << "the process ended with a finished run's thread not joined";
    EXPECT_EQ(manager_->GetAssistant().GetNbRuns(), 0u);
    // Both the fixture's process-end hook and the default run maker are put back so that later
    // tests are unaffected.
    COstrelManager::SetProcessEnd([this] { ++ended_; });
    manager_->GetAssistant().SetRunMaker(nullptr);
}

// Memory that runs out on the run's thread, wherever it does, never leaves a client waiting: the
// record is finished, a failed run with its error and with the request's reservations given back.
// Each run refuses one block of its thread, a later one each time, until one is never asked.
TEST_F(RequestTest, ARunShortOfMemoryFinishesItsRecordAndGivesBackItsReservations)
{
    SKIP_WHERE_THE_POOL_SERVES_NO_NEW();
    class CountedRun : public PDSchedulerAssistantThread
    {
    public:
        using PDSchedulerAssistantThread::PDSchedulerAssistantThread;
        ~CountedRun() override { Join(); }

    protected:
        void Run() override
        {
            // Only blocks taken on a thread counted here can be refused by FailCountedBlock.
            HMMemoryPool::CountThisThread();
            PDSchedulerAssistantThread::Run();
        }
    };
    manager_->GetAssistant().SetRunMaker(
        [](PDDatabase* prmDatabaseP, int32_t prmHandle, const HCString& prmIds, const HCString& prmSeqNos,
           const HCDateEx& prmDate) -> std::unique_ptr<PDSchedulerAssistantThread>
        { return std::make_unique<CountedRun>(prmDatabaseP, prmHandle, prmIds, prmSeqNos, prmDate); });
    std::size_t failed = 0;
    // nth grows by about a quarter each time: 1, 2, 3, 4, 6, 8, 11, 14, 18, and so on. This keeps
    // the number of runs small while still reaching blocks late in a run.
    for (std::size_t nth = 1;; nth += nth / 4 + 1)
    {
        SCOPED_TRACE(nth);
        HMMemoryPool::FailCountedBlock(nth);
        const int32_t handle = Start(L"RES,K1", L"1,1", DateVariant(2024, 3, 5));
        const std::wstring result = Converse(handle).result;
        // No counted blocks left means the refused block was actually reached. Otherwise the run
        // never asked for it, and the loop ends with a run that must succeed.
        const bool refused = HMMemoryPool::GetCountedBlocksLeft() == 0;
        HMMemoryPool::FailCountedBlock(0);
        // Refusal is switched off and every run joined before the database is inspected, so no run
        // is still changing it.
        manager_->GetAssistant().JoinAll();
        if (!refused)
        {
            EXPECT_EQ(result, L"");
            break;
        }
        // A refused block does not always fail a run. Only a run that reports an error is counted,
        // and its RES reservation must have been given back.
        if (!result.empty())
        {
            ++failed;
            EXPECT_FALSE(database_->FindKanban(L"RES", 1)->IsBeingScheduled()) << WideToUtf8(result);
        }
        // What a run that went through reserved.
        PDDBLock lock(database_, PD_UPDATE);
        database_->ResetBeingScheduled(handle);
    }
    // If no run ever failed, no refusal reached a failing path and the test proved nothing.
    EXPECT_GT(failed, 0u);
    manager_->GetAssistant().SetRunMaker(nullptr);
}

TEST_F(RequestTest, ADateThatIsNoDateMakesNoRequest)
{
    VARIANT text{};
    text.vt = VT_BSTR;
    BStr notADate(L"tomorrow");
    text.bstrVal = notADate.get();
    int32_t handle = -7;
    const BStr ids(L"K1");
    const BStr seqNos(L"1");
    VARIANT stamp{};
    EXPECT_EQ(manager_->ChangeKanbanScheduledDate(ids.get(), seqNos.get(), text, &handle, stamp),
              E_INVALIDARG);
    // A date the call cannot read fails before any handle is written.
    EXPECT_EQ(handle, -7);
}

TEST(ParseKanbanLists, ItemsAreKeptAsTheyAreAndTheListsMustPair)
{
    struct Row
    {
        const wchar_t* ids;
        const wchar_t* seqNos;
        bool parses;
        std::vector<HCString> idList;
        std::vector<uint32_t> seqNoList;
    };
    // The rows show that parsing stops at the first empty item: ",a" gives empty lists yet
    // succeeds, while a wholly empty list fails. Ids are kept untrimmed, and on failure the lists
    // hold what was read before the bad item.
    for (const Row& row : {
             Row{L"a,b", L"1,2", true, {L"a", L"b"}, {1, 2}},
             Row{L"a,b", L"1", false, {L"a", L"b"}, {1}},
             Row{L"a,,b", L"1,,2", true, {L"a"}, {1}},
             Row{L"a,b,", L"1,2,", true, {L"a", L"b"}, {1, 2}},
             Row{L",a", L",1", true, {}, {}},
             // A sequence number is read whole: "x" is none, and neither are " 3", "1.5", "-1" or
             // one beyond 32 bits, which would name a kanban nobody meant.
             Row{L" a ,b", L"7,x", false, {L" a ", L"b"}, {7}},
             Row{L"a,b", L"7, 3", false, {L"a", L"b"}, {7}},
             Row{L"a", L"1.5", false, {L"a"}, {}},
             Row{L"a", L"-1", false, {L"a"}, {}},
             Row{L"a", L"4294967300", false, {L"a"}, {}},
             Row{L"a", L"2147483647", true, {L"a"}, {2147483647u}},
             Row{L"", L"1", false, {}, {}},
             Row{L"a", L"", false, {}, {}},
         })
    {
        std::vector<HCString> ids;
        std::vector<uint32_t> seqNos;
        EXPECT_EQ(PDSchedulerAssistantThread::ParseKanbanLists(row.ids, row.seqNos, ids, seqNos), row.parses)
            << HCString(row.ids).ToUtf8();
        // On failure the lists are compared only if the parser filled some ids; a failing parse
        // that left them empty passes whatever the row expects.
        if (row.parses || !ids.empty())
        {
            EXPECT_EQ(ids, row.idList) << HCString(row.ids).ToUtf8();
            EXPECT_EQ(seqNos, row.seqNoList) << HCString(row.ids).ToUtf8();
        }
    }
}

TEST_F(RequestTest, TheLoopStopsAtAFourAnEndWithoutOneAnswerOrAnException)
{
    const HCString noAnswer = PDSchedulerAssistantThread::theNoAnswerText;
    struct Row
    {
        const wchar_t* ids;
        const wchar_t* seqNos;
        std::wstring result;
        std::vector<std::pair<const wchar_t*, int>> marks;
    };
    // A4 stops the loop after itself, A2 lets it go on to mark K3 as last, and an unanswered
    // question or an exception ends the run, leaving the later kanbans unmarked. Unpaired lists
    // run no goal at all.
    for (const Row& row : {
             // 1 = ran, +1 last, +2 warnings shown.
             Row{L"A4,K2,K3", L"1,1,1", L"", {{L"A4", 3}, {L"K2", 0}, {L"K3", 0}}},
             Row{L"A2,K2,K3", L"1,1,1", L"", {{L"A2", 3}, {L"K2", 1}, {L"K3", 2}}},
             Row{L"K1,K2", L"1,1", L"", {{L"K1", 3}, {L"K2", 4}}},
             Row{L"NONE,K2", L"1,1", (noAnswer + L"NONE:1.").str(), {{L"NONE", 3}, {L"K2", 0}}},
             Row{L"TWO,K2", L"1,1", (noAnswer + L"TWO:1.").str(), {{L"TWO", 3}, {L"K2", 0}}},
             Row{L"RES,BOOM,K3", L"1,1,1", L"-2147467259||boom", {{L"RES", 3}, {L"BOOM", 3}, {L"K3", 0}}},
             Row{L"K1,KEEP", L"1,1", L"", {{L"K1", 3}, {L"KEEP", 4}}},
             Row{L"K1,K2", L"1", PDSchedulerAssistantThread::theListText, {{L"K1", 0}}},
         })
    {
        for (const wchar_t* id :
             {L"K1", L"K2", L"K3", L"A4", L"A2", L"NONE", L"TWO", L"BOOM", L"KEEP", L"RES"})
            database_->FindKanban(id, 1)->SetStartDate(HCDateEx::minimum);
        const int32_t handle = Start(row.ids, row.seqNos, DateVariant(2024, 3, 5));
        EXPECT_EQ(Converse(handle).result, row.result) << HCString(row.ids).ToUtf8();
        for (const auto& [id, mark] : row.marks)
            EXPECT_EQ(Mark(id), mark) << HCString(row.ids).ToUtf8() << " " << HCString(id).ToUtf8();
        // Whatever the rules left, the run gave the lock and the request's reservations back.
        manager_->GetAssistant().JoinAll();
        EXPECT_FALSE(database_->FindKanban(L"RES", 1)->IsBeingScheduled());
        // With a single retry, the update lock can only be taken if the run released it, so a
        // leftover lock shows up here as a throw.
        database_->SetDBLockRetries(1, 1);
        EXPECT_NO_THROW(PDDBLock(database_, PD_UPDATE)) << HCString(row.ids).ToUtf8();
    }
}

TEST_F(RequestTest, AMissingKnowledgeBaseEndsTheRunWithoutAGoal)
{
    // A process loads its knowledge base once: this needs a process where none loaded yet (ctest
    // runs every test in a process of its own).
    if (DXParser::GetParser(PDSchedulerAssistantThread::theKnowledgeBase)->IsLoaded())
        GTEST_SKIP() << "the knowledge base of this process is loaded already";
    manager_->Release();
    // A fresh manager with its own database factory lets the test connect with a knowledge base
    // path where no file exists.
    manager_ = new COstrelManager();
    manager_->SetDatabaseFactory([this](const HCString&, const HCConfigFile&)
                                 { return std::make_unique<TestDatabase>(plant_); });
    ConnectWith(root_.Path() + "/none.pl");
    const int32_t handle = Start(L"K1", L"1", DateVariant(2024, 3, 5));
    // The run ends with theNoBaseText, and no goal marks K1.
    EXPECT_EQ(Converse(handle).result, PDSchedulerAssistantThread::theNoBaseText);
    EXPECT_EQ(Mark(L"K1"), 0);
}
