// The manager in this process over the test back end: what needs a refresh thread, a lock held by
// another thread or kanbans of its own, which the demo plant's OLE DB database cannot give.

#include "program/OstrelManager.h"
#include "program/OstrelManagerSingleton.h"

#include "model/tests/support/TestDatabase.h"
#include "program/tests/ManagerFixture.h"
#include "program/tests/ServerFixture.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLog.h"
#include "model/PDSupplierKanban.h"

#include "com/Bstr.h"
#include "com/CallContext.h"
#include "com/Utf.h"
#include "halcyn/HCTimeZone.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

// ---- ForceNetListRefresh

// A refresh pass that moves the last-update time, fails, or does nothing.
enum class Pass
{
    Changes,
    Fails,
    Idle,
};

class RefreshTest : public ManagerTest
{
protected:
    void StartRefresh()
    {
        database_->SetApplyNetList(
            [this]
            {
                if (pass_ == Pass::Changes)
                {
                    database_->SetLastRefresh(HCDateTimeEx::FromUnixSeconds(++passes_));
                }
                else if (pass_ == Pass::Fails)
                {
                    database_->SetLastRefreshError(PDException(PD_E_COM_ERROR, L"erp down"));
                }
            });
        ASSERT_TRUE(database_->StartRefreshThread());
        // A wait for an event, bounded only so that a fault cannot hang the test.
        ASSERT_TRUE(database_->WaitForPasses(1, 60s));
    }

    // The answer, its description and how long it took.
    std::tuple<HRESULT, std::wstring, std::chrono::milliseconds> Force()
    {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = manager_->ForceNetListRefresh();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        return {hr, error ? error->description : L"<none>", took};
    }

    std::atomic<Pass> pass_{Pass::Changes};
    std::atomic<int64_t> passes_{0};
};

TEST_F(RefreshTest, AForcedRefreshAnswersOnceAPassHasRunOrFailed)
{
    // The next pass of its own is 300 s away: one within the time-out was asked for at once. The
    // time-out leaves a busy machine room to run the pass.
    Connect("NetListRefreshRate=300\nNetListTimeOut=60000\n");
    StartRefresh();
    auto [changed, none, quick] = Force();
    EXPECT_EQ(changed, S_OK) << "the pass was not asked for at once";
    EXPECT_EQ(none, L"<none>");

    pass_ = Pass::Fails;
    auto [failed, text, took] = Force();
    EXPECT_EQ(failed, PD_E_COM_ERROR);
    EXPECT_EQ(text, L"erp down");
}

TEST_F(RefreshTest, AForcedRefreshGivesUpAfterItsTimeOutOrTwoRefreshPeriods)
{
    // Bounds that lie far apart, so that a busy machine, which only makes a wait longer, cannot
    // blur them: a time-out of 1200 ms against two refresh periods of 30 s.
    Connect("NetListRefreshRate=15\nNetListTimeOut=1200\n");
    pass_ = Pass::Idle;
    StartRefresh();
    // 1200 ms: two pauses of 500 ms, not the two refresh periods.
    auto [timedOut, empty, took] = Force();
    EXPECT_EQ(timedOut, PD_E_SCHEDULE_NOT_SYNCHRONIZED);
    EXPECT_EQ(empty, L"");
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 25s) << "the time-out was not the wait's bound";

    // No time-out of its own: two refresh periods, here of one second each, not an endless wait.
    database_->SetNetListTimeOut(0);
    database_->SetNetListRefreshRate(1);
    auto [bounded, alsoEmpty, waited] = Force();
    EXPECT_EQ(bounded, PD_E_SCHEDULE_NOT_SYNCHRONIZED);
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 25s) << "the wait without a time-out has no bound";
}

// ---- The update lock of CheckIntegrity and KillServer

TEST_F(ManagerTest, ChangesOfTheModelAndTheEndWaitForTheUpdateLock)
{
    Connect();
    BStr text;
    {
        auto [holder, release] = HoldLock(PD_READ);
        EXPECT_EQ(manager_->CheckIntegrity(text.Out()), PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(manager_->KillServer(), PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(ended_, 0) << "the process ended while a reader held the model";
        EXPECT_EQ(manager_->DumpDatabase(), S_OK) << "the dump reads beside other readers";
        release.set_value();
        holder.join();
    }
    {
        auto [holder, release] = HoldLock(PD_UPDATE);
        EXPECT_EQ(manager_->DumpDatabase(), PD_E_LOCK_TIMEOUT);
        release.set_value();
        holder.join();
    }
    EXPECT_EQ(TakeErrorDetails()->description, PDDBLock::theTimeOutText);
    EXPECT_EQ(manager_->KillServer(), S_OK);
    EXPECT_EQ(ended_, 1);
}

// ---- CheckIntegrity

TEST_F(ManagerTest, CheckIntegrityMovesTheDatesOfTheSupplierKanbansOfItsItem)
{
    plant_.Item(L"CAP-2240").Item(L"CAP-2241").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant_.SupplierKanban(L"S1", 1, L"CAP-2240", L"SUP").SupplierKanban(L"S2", 1, L"CAP-2241", L"SUP");
    plant_.ProductionKanban(L"P1", 1, L"CAP-2240", L"C1");
    Connect();
    auto date = [](int prmMonth, int prmDay) { return HCDateEx::FromYMD(2027, prmMonth, prmDay); };
    const HCDateTimeEx release(date(3, 1), 8, 0, 0, HCTimeZone::GetUTC());
    for (const wchar_t* id : {L"S1", L"S2"})
    {
        auto* kanbanP = static_cast<PDSupplierKanban*>(database_->FindKanban(id, 1));
        ASSERT_NE(kanbanP, nullptr);
        kanbanP->SetStartDate(date(3, 1));
        kanbanP->SetDueDate(date(3, 5));
        kanbanP->SetAckDate(date(3, 2));
        kanbanP->SetShippedDate(HCDateEx::minimum); // not set
        kanbanP->SetReceiptDate(HCDateTimeEx::minimum);
        kanbanP->SetReleaseDate(release);
    }
    PDKanban* productionP = database_->FindKanban(L"P1", 1);
    productionP->SetStartDate(date(3, 1));

    BStr text(L"x");
    ASSERT_EQ(manager_->CheckIntegrity(text.Out()), S_OK);
    EXPECT_EQ(text.ToWide(), L"");

    const auto* moved = static_cast<PDSupplierKanban*>(database_->FindKanban(L"S1", 1));
    const HCDurationEx shift(191);
    EXPECT_EQ(moved->GetStartDate(), date(3, 1) + shift);
    EXPECT_EQ(moved->GetDueDate(), date(3, 5) + shift);
    EXPECT_EQ(moved->GetAckDate(), date(3, 2) + shift);
    EXPECT_EQ(moved->GetShippedDate(), HCDateEx::minimum) << "a date that is not set stays unset";
    EXPECT_EQ(moved->GetReceiptDate(), HCDateTimeEx::FromUnixSeconds(0)) << "never before 1970";
    EXPECT_EQ(moved->GetReleaseDate(), HCDateTimeEx::FromUnixSeconds(release.GetUnixSeconds() + 191 * 86400));
    EXPECT_EQ(moved->GetLastUpdate(), HCDateTimeEx::minimum) << "the hook sets no change stamp";
    EXPECT_EQ(database_->FindKanban(L"S2", 1)->GetStartDate(), date(3, 1)) << "another item moved";
    EXPECT_EQ(productionP->GetStartDate(), date(3, 1)) << "a production kanban moved";
}

// ---- Process and object

TEST_F(ManagerTest, AReloadWithoutADatabaseIsLoggedAsAFailedCheck)
{
    std::wostringstream log;
    PDSetLogLevel(2);
    PDSetLogStream(&log);
    ASSERT_TRUE(PostThreadMessage(manager_->GetWorker(1).GetThreadId(), OSTREL_WM_RELOAD, 0, 0));
    bool logged = false;
    for (auto waited = 0ms; !logged && waited < 2s; waited += 10ms)
    {
        std::this_thread::sleep_for(10ms);
        HCCriticalSection::Lock lock(PDGetLogLock());
        logged = log.str().find(L"ERROR: databaseP_ != NULL") != std::wstring::npos;
    }
    PDSetLogStream(nullptr);
    PDSetLogLevel(0);
    EXPECT_TRUE(logged);
}

TEST_F(ManagerTest, ErrorInformationIsDeclaredForTheInterfaceOnly)
{
    EXPECT_EQ(manager_->InterfaceSupportsErrorInfo(IOstrelManager::Iid), S_OK);
    EXPECT_EQ(manager_->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

// Callers over the network as the remoting layer names them: the user each proved to be, its
// connection. Three entries of ann on "vm" read the same, from three connections; mallory's
// entries between them show by their places which one went. The fixture's own entry of ann, on no
// host, stays throughout.
TEST_F(ManagerTest, AUsersListEntryIsClosedOnlyByItsOwnUserOrTheProcess)
{
    Connect();
    const CallerInfo ann{L"ann", ConnectionIdentity()};
    const CallerInfo mallory{L"mallory", ConnectionIdentity()};
    const CallerInfo annAgain{L"ann", ConnectionIdentity()};
    const CallerInfo annThird{L"ann", ConnectionIdentity()};
    const auto Listed = [&] { return ListedUsers(manager_); };
    const std::pair<const CallerInfo*, const wchar_t*> connections[] = {
        {&ann, L"vm"}, {&mallory, L"vm"}, {&annAgain, L"vm"}, {&mallory, L"lab"}, {&annThird, L"vm"},
    };
    for (const auto& [client, system] : connections)
    {
        const CallContextScope scope(client);
        const BStr user(client->user);
        const BStr host(system);
        ASSERT_EQ(manager_->InitDbConnection(user.get(), nullptr, host.get(), nullptr), S_OK);
    }
    ASSERT_EQ(Listed(), L"ann@ ann@vm mallory@vm ann@vm mallory@lab ann@vm ");

    struct Step
    {
        const CallerInfo* caller; // none: the process itself
        const wchar_t* user;
        const wchar_t* system;
        const char* what;
        const wchar_t* listed;
    } steps[] = {
        {&mallory, L"ann", L"vm", "another user's close removes nothing",
         L"ann@ ann@vm mallory@vm ann@vm mallory@lab ann@vm "},
        {&annAgain, L"ann", L"vm", "the caller's own entry goes, neither the first nor the last of three",
         L"ann@ ann@vm mallory@vm mallory@lab ann@vm "},
        {&annAgain, L"ann", L"vm", "its own gone, the first its user made goes",
         L"ann@ mallory@vm mallory@lab ann@vm "},
        {&ann, L"mallory", L"lab", "nor does a close of another user's entry",
         L"ann@ mallory@vm mallory@lab ann@vm "},
        {&annThird, L"ann", L"vm", "the last of them, the caller's own", L"ann@ mallory@vm mallory@lab "},
        {nullptr, L"mallory", L"lab", "the process itself closes any", L"ann@ mallory@vm "},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const CallContextScope scope(step.caller);
        const BStr user(step.user);
        const BStr host(step.system);
        EXPECT_EQ(manager_->CloseDbConnection(user.get(), host.get()), S_OK);
        EXPECT_EQ(Listed(), step.listed);
    }
}

// Entries stay listed when their connection ends, until the list needs their room. Only open
// connections count against what one user may have: ann, at a thousand entries on 125 connections,
// gets her next entry once one of them has ended. A full list gives a new entry the place of the
// oldest entry of an ended connection, and refuses one when none has ended.
TEST_F(ManagerTest, AnEntryOfAnEndedConnectionNeverRefusesANewOneAndGivesUpItsPlaceWhenTheListIsFull)
{
    Connect(); // the fixture's own entry, of no connection
    std::size_t listed = 1;
    const auto Add = [&](const CallerInfo& prmCaller, const std::wstring& prmHost)
    {
        const CallContextScope scope(&prmCaller);
        const BStr user(prmCaller.user);
        const BStr host(prmHost);
        const HRESULT hr = manager_->InitDbConnection(user.get(), nullptr, host.get(), nullptr);
        listed = std::min(listed + (hr == S_OK ? 1 : 0), COstrelManager::theMostEntries);
        return hr;
    };
    const auto Refusal = []
    {
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        return error ? error->description : L"<none>";
    };
    // Connections that each make as many entries as one may, every entry on a host of its own.
    std::vector<std::unique_ptr<CallerInfo>> callers;
    const auto Fill = [&](const std::wstring& prmUser, std::size_t prmUntil)
    {
        while (listed < prmUntil)
        {
            callers.push_back(std::make_unique<CallerInfo>(CallerInfo{prmUser, ConnectionIdentity()}));
            const std::wstring name = L"c" + std::to_wstring(callers.size() - 1) + L"-";
            for (int i = 0; i < 8 && listed < prmUntil; ++i)
                ASSERT_EQ(Add(*callers.back(), name + std::to_wstring(i)), S_OK) << WideToUtf8(Refusal());
        }
    };

    ASSERT_NO_FATAL_FAILURE(Fill(L"ann", 1001));
    const CallerInfo annLate{L"ann", ConnectionIdentity()};
    EXPECT_EQ(Add(annLate, L"late"), E_FAIL);
    EXPECT_EQ(Refusal(), L"The open connections of user ann have 1000 entries in the user list, the most one "
                         L"user may have; close one (CloseDbConnection) first");
    callers[0]->connection.End();
    EXPECT_EQ(Add(annLate, L"late"), S_OK) << WideToUtf8(Refusal());
    EXPECT_NE(ListedUsers(manager_).find(L"ann@c0-0 "), std::wstring::npos) << "an ended entry stays listed";

    // Everybody else, each user on a connection of their own, up to the list's bound.
    const std::size_t annConnections = callers.size();
    while (listed < COstrelManager::theMostEntries)
    {
        ASSERT_NO_FATAL_FAILURE(Fill(L"u" + std::to_wstring(callers.size()),
                                     std::min(listed + 8, COstrelManager::theMostEntries)));
    }
    // The eight entries of ann's ended connection make room, then none is left.
    const CallerInfo newcomer{L"newcomer", ConnectionIdentity()};
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Add(newcomer, L"n-" + std::to_wstring(i)), S_OK) << i << ": " << WideToUtf8(Refusal());
    EXPECT_EQ(ListedUsers(manager_).find(L"@c0-"), std::wstring::npos);
    const CallerInfo last{L"last", ConnectionIdentity()};
    EXPECT_EQ(Add(last, L"l-0"), E_FAIL);
    EXPECT_EQ(Refusal(), L"The user list has 4096 entries, none of a connection that has ended; close one "
                         L"(CloseDbConnection) first");
    // Of two ended connections, the older one's first entry goes first.
    const std::size_t later = annConnections + 7;
    const std::size_t earlier = annConnections + 3;
    callers[later]->connection.End();
    callers[earlier]->connection.End();
    ASSERT_EQ(Add(last, L"l-0"), S_OK) << WideToUtf8(Refusal());
    const std::wstring users = ListedUsers(manager_);
    const auto Shown = [&](std::size_t prmCaller, int prmEntry)
    {
        const std::wstring entry =
            L"@c" + std::to_wstring(prmCaller) + L"-" + std::to_wstring(prmEntry) + L" ";
        return users.find(entry) != std::wstring::npos;
    };
    EXPECT_FALSE(Shown(earlier, 0));
    EXPECT_TRUE(Shown(earlier, 1));
    EXPECT_TRUE(Shown(later, 0));
    EXPECT_EQ(std::count(users.begin(), users.end(), L'@'), static_cast<std::ptrdiff_t>(4096));
    EXPECT_NE(users.find(L"last@l-0 "), std::wstring::npos);
}

TEST(OstrelManagerSingleton, EveryCreationHandsOutTheOneManager)
{
    const TempFolder home;
    setenv("PLANDECK_HOME", home.Path().c_str(), 1);
    OstrelManagerSingleton* factory = new OstrelManagerSingleton();
    IUnknown* outer = factory; // any object will do as an outer one
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(outer, IOstrelManager::Iid, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    ComPtr<IOstrelManager> first;
    ComPtr<IOstrelManager> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IOstrelManager::Iid, first.PutVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IOstrelManager::Iid, second.PutVoid()), S_OK);
    EXPECT_EQ(first.get(), second.get());
    // The factory keeps its own reference: the manager outlives every client's.
    first.Reset();
    second.Reset();
    ASSERT_EQ(factory->CreateInstance(nullptr, IOstrelManager::Iid, first.PutVoid()), S_OK);
    BStr users;
    EXPECT_EQ(first->GetUserList(users.Out()), S_OK);
    factory->Release();
}

} // namespace
