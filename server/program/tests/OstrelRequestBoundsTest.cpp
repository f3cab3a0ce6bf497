// The bounds of the real server on what one caller can make it hold: scheduler-assistant requests in
// all and per user, the texts of a request, results nobody collects, a server out of threads, the
// lists of a refresh check, production sequences, the answers to the assistant's questions, calls
// that are never sent whole, and the users list: the entries of a connection, of a user's open
// connections and of the whole list, and the connections they belong to.
#include "program/tests/ServerFixture.h"

#include "com/Bstr.h"
#include "com/Socket.h"
#include "com/Utf.h"
#include "com/Variant.h"
#include "com/tests/FreePort.h"
#include "com/tests/ProcStatus.h"
#include "com/tests/RawClient.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCTimeZone.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{

class RequestBoundsTest : public ServerTest
{
protected:
    // The server started by hand, so that its process is the test's child (it waits for its first
    // client), and a client connected to it.
    void StartConnected(int& prmServer, ComPtr<IOstrelManager>& prmManager)
    {
        setenv("OSTREL_IDLE_MS", "60000", 1);
        prmServer = StartProgram(OSTREL_PROGRAM, {});
        ASSERT_TRUE(AwaitListening());
        prmManager = Activate();
        ASSERT_TRUE(prmManager);
        ASSERT_EQ(Connect(prmManager), S_OK) << WideToUtf8(TakeDescription());
    }
    // A request to move OT-5102A over its day's capacity: it waits for the planner's answer.
    HRESULT StartWaiting(const ComPtr<IOstrelManager>& prmManager, int32_t& prmHandle)
    {
        return Start(prmManager, L"OT-5102A", L"1", prmHandle);
    }
    HRESULT Start(const ComPtr<IOstrelManager>& prmManager, const std::wstring& prmIds,
                  const std::wstring& prmSeqNos, int32_t& prmHandle, int prmDay = 23)
    {
        const BStr ids(prmIds);
        const BStr seqNos(prmSeqNos);
        VARIANT stamp{};
        prmHandle = -1;
        return prmManager->ChangeKanbanScheduledDate(ids.get(), seqNos.get(), DateVariant(2027, 3, prmDay),
                                                     &prmHandle, stamp);
    }
    // Answers "do not move" and waits until the request has finished.
    static void Decline(const ComPtr<IOstrelManager>& prmManager, int32_t prmHandle)
    {
        ASSERT_TRUE(AwaitDXStatus(prmManager, prmHandle, 0));
        ASSERT_EQ(prmManager->SetDXResponse(prmHandle, 3), S_OK);
        ASSERT_TRUE(AwaitDXStatus(prmManager, prmHandle, 2));
    }
    static HRESULT Result(const ComPtr<IOstrelManager>& prmManager, int32_t prmHandle, std::wstring& prmText)
    {
        BStr result;
        const HRESULT hr = prmManager->GetDXResult(prmHandle, result.Out());
        prmText = result.ToWide();
        return hr;
    }
};

} // namespace

TEST_F(RequestBoundsTest, RequestsAreBoundedInAllAndPerUserAndAnUncollectedResultIsDropped)
{
    Register();
    struct Case
    {
        const char* settings;
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {"MaxRequestsPerUser=2\n", L"This user has 2 scheduler-assistant requests open"},
        {"MaxRequests=2\n", L"The server has 2 scheduler-assistant requests open"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        UseDemoPlant(0, std::string("[SchedulerAssistant]\n") + c.settings);
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        int32_t first = -1;
        int32_t second = -1;
        int32_t beyond = -1;
        ASSERT_EQ(StartWaiting(manager, first), S_OK);
        ASSERT_EQ(StartWaiting(manager, second), S_OK);
        EXPECT_EQ(StartWaiting(manager, beyond), E_FAIL);
        EXPECT_NE(TakeDescription().find(c.refusal), std::wstring::npos);

        // A collected result gives its place back.
        Decline(manager, first);
        std::wstring text;
        EXPECT_EQ(Result(manager, first, text), S_OK);
        ASSERT_EQ(StartWaiting(manager, beyond), S_OK);
        EXPECT_EQ(beyond, second + 1) << "the refused request used up a handle";
        Decline(manager, beyond);
        Decline(manager, second);
        ASSERT_EQ(Result(manager, beyond, text), S_OK);
        ASSERT_EQ(Result(manager, second, text), S_OK);
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
    }

    // A finished result nobody collects is dropped once it has waited its keep time (1 s here).
    UseDemoPlant(0, "[SchedulerAssistant]\nMaxRequestsPerUser=2\nResultKeepTime=1\n");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    int32_t handles[3] = {-1, -1, -1};
    ASSERT_EQ(StartWaiting(manager, handles[0]), S_OK);
    ASSERT_EQ(StartWaiting(manager, handles[1]), S_OK);
    Decline(manager, handles[0]);
    Decline(manager, handles[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(StartWaiting(manager, handles[2]), S_OK) << WideToUtf8(TakeDescription());
    std::wstring text;
    EXPECT_EQ(Result(manager, handles[0], text), E_INVALIDARG) << "the uncollected result is still kept";
    EXPECT_EQ(Result(manager, handles[1], text), E_INVALIDARG);
}

TEST_F(RequestBoundsTest, TheIdsAndListsOfARequestAreKeptTexts)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const std::wstring longest(255, L'X');
    std::wstring many = L"OT-5102A";
    std::wstring manySeqNos = L"1";
    for (int i = 1; i < 1001; ++i)
    {
        many += L",OT-5102A";
        manySeqNos += L",1";
    }
    struct Case
    {
        const char* what;
        std::wstring ids;
        std::wstring seqNos;
    };
    const Case refused[] = {
        {"an id of 256 characters", longest + L"X", L"1"},
        {"a long id after a short one", L"OT-5102A," + longest + L"X", L"1,1"},
        {"a sequence number of 256 characters", L"OT-5102A", std::wstring(256, L'1')},
        {"1,001 kanbans", many, manySeqNos},
        {"1,001 sequence numbers", L"OT-5102A", manySeqNos},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        int32_t handle = -1;
        EXPECT_EQ(Start(manager, c.ids, c.seqNos, handle), E_INVALIDARG);
        EXPECT_EQ(TakeDescription(), L"<none>");
    }
    // 255 characters are a kept text: the request runs and names the kanban it did not find. It is
    // the first request made.
    int32_t handle = -1;
    ASSERT_EQ(Start(manager, longest, L"1", handle), S_OK);
    EXPECT_EQ(handle, 1);
    ASSERT_TRUE(AwaitDXStatus(manager, handle, 2));
    std::wstring text;
    EXPECT_EQ(Result(manager, handle, text), S_OK);
    EXPECT_EQ(text, L"-2146696955||" + longest + L":1");
}

// Under an address-space limit that leaves no room for a thread's stack, new connections and new
// requests are refused while the server goes on answering; once the limit is lifted it serves
// them again.
TEST_F(RequestBoundsTest, AServerOutOfThreadsRefusesWhatNeedsOneAndGoesOnServing)
{
    Register();
    UseDemoPlant(0, "[SchedulerAssistant]\nMaxRequestsPerUser=16\n");
    int server = -1;
    ComPtr<IOstrelManager> manager;
    ASSERT_NO_FATAL_FAILURE(StartConnected(server, manager));

    rlimit unlimited{};
    ASSERT_EQ(prlimit(server, RLIMIT_AS, nullptr, &unlimited), 0);
    const rlimit tight{static_cast<rlim_t>(ProcStatusKib(server, "VmSize") + 4096) * 1024,
                       unlimited.rlim_max};
    ASSERT_EQ(prlimit(server, RLIMIT_AS, &tight, nullptr), 0);
    std::vector<Socket> flood(40);
    for (Socket& socket : flood)
    {
        std::string error;
        EXPECT_EQ(ConnectTcp("127.0.0.1", port_, std::chrono::seconds(2), &socket, &error),
                  ConnectResult::Connected);
    }
    int refused = 0;
    for (int i = 0; i < 8; ++i)
    {
        int32_t handle = -1;
        const HRESULT hr = StartWaiting(manager, handle);
        EXPECT_TRUE(hr == E_FAIL || hr == S_OK) << std::hex << hr;
        if (hr == E_FAIL)
        {
            ++refused;
            EXPECT_EQ(TakeDescription(), L"The scheduler assistant could not be started.");
        }
    }
    EXPECT_GT(refused, 0) << "the limit left room for every thread";
    BStr date;
    EXPECT_EQ(manager->GetPDDate(date.Out()), S_OK) << "the server did not survive";
    EXPECT_EQ(date.ToWide(), L"2027/03/17");
    flood.clear();

    ASSERT_EQ(prlimit(server, RLIMIT_AS, &unlimited, nullptr), 0);
    ComPtr<IOstrelManager> later = Activate();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->GetPDDate(date.Out()), S_OK);
    int32_t handle = -1;
    ASSERT_EQ(Start(later, L"NO-SUCH", L"1", handle), S_OK) << WideToUtf8(TakeDescription());
    ASSERT_TRUE(AwaitDXStatus(later, handle, 2));
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();
    EXPECT_EQ(WaitProgram(server, std::chrono::seconds(30)), 0);
}

namespace
{
// n kanban ids (or sequence numbers) of one letter, comma-separated.
std::wstring Items(std::size_t prmCount, wchar_t prmItem)
{
    std::wstring list;
    list.reserve(prmCount * 2);
    for (std::size_t i = 0; i < prmCount; ++i)
    {
        if (i != 0)
            list += L',';
        list += prmItem;
    }
    return list;
}

HRESULT KanbanPoll(const ComPtr<IOstrelManager>& prmManager, const std::wstring& prmIds,
                   const std::wstring& prmSeqNos)
{
    const BStr ids(prmIds);
    const BStr seqNos(prmSeqNos);
    int32_t stale = -1;
    return prmManager->KanbanNeedRefresh(ids.get(), seqNos.get(), DateVariant(2027, 3, 17), &stale);
}

// The Cell Leader Board of ASM-1 on the board date without its time stamp.
std::wstring CellLeaderBoard(const ComPtr<IOstrelManager>& prmManager)
{
    const BStr cell(L"ASM-1");
    BStr xml;
    EXPECT_EQ(prmManager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
    std::wstring text = xml.ToWide();
    const std::size_t stamp = text.find(L"TimeStamp=\"");
    return stamp == std::wstring::npos ? text : text.erase(stamp, text.find(L'"', stamp + 11) + 1 - stamp);
}
} // namespace

// A refresh check names at most the kanbans of the setting (far more by default than a board
// shows); beyond it the poll is refused before any list is split.
TEST_F(RequestBoundsTest, ARefreshCheckNamesAtMostTheKanbansOfTheSetting)
{
    Register();
    struct Case
    {
        const char* settings;
        std::size_t most;
    };
    for (const Case& c : {Case{"[PDClient]\nMaxRefreshKanbans=3\n", 3}, Case{"", 100000}})
    {
        SCOPED_TRACE(c.most);
        UseDemoPlant(0, c.settings);
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        EXPECT_EQ(KanbanPoll(manager, Items(c.most, L'X'), Items(c.most, L'1')), S_OK);
        EXPECT_EQ(KanbanPoll(manager, Items(c.most, L'X') + L",", Items(c.most, L'1') + L",,"), S_OK)
            << "trailing commas name no kanban";
        EXPECT_EQ(KanbanPoll(manager, Items(c.most + 1, L'X'), Items(c.most + 1, L'1')), E_INVALIDARG);
        EXPECT_EQ(KanbanPoll(manager, Items(c.most, L'X'), Items(c.most + 1, L'1')), E_INVALIDARG);
        EXPECT_EQ(TakeDescription(), L"<none>");
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
    }
}

// A production sequence is a place a board can give on a flow line: one that is no number or lies
// beyond any plant's is refused and moves nothing; the largest place is taken.
TEST_F(RequestBoundsTest, AProductionSequenceBeyondAnyPlaceIsRefusedAndChangesNothing)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK100");
    const auto schedule = [&](double prmSequence)
    {
        Variant stamp = Variant::Date(HCDateTimeEx::Now().ToVariantTime(HCTimeZone::GetUTC()));
        int32_t status = 0;
        return manager->ScheduleKanban(cell.get(), DateVariant(2027, 3, 17), kanban.get(), 4, 1, prmSequence,
                                       &stamp, &status);
    };
    const std::wstring before = CellLeaderBoard(manager);
    for (const double sequence :
         {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, -1e308, 2147483648.0, -2147483648.0})
    {
        SCOPED_TRACE(sequence);
        EXPECT_EQ(schedule(sequence), E_INVALIDARG);
    }
    EXPECT_EQ(CellLeaderBoard(manager), before);
    ASSERT_EQ(schedule(2147483647.0), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_NE(CellLeaderBoard(manager).find(L"ProductionSequence=\"2147483647.000000\""), std::wstring::npos);
}

// An answer the question does not offer is refused, and the question waits for one it offers.
TEST_F(RequestBoundsTest, AnAnswerTheQuestionDoesNotOfferIsRefusedAndMovesNothing)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const std::wstring before = CellLeaderBoard(manager);
    // A day before the board date: the move is refused, and the only answer is "do not move".
    int32_t handle = -1;
    ASSERT_EQ(Start(manager, L"L-BRK100", L"4", handle, 16), S_OK);
    ASSERT_TRUE(AwaitDXStatus(manager, handle, 0));
    BStr question;
    ASSERT_EQ(manager->GetDXRequest(handle, question.Out()), S_OK);
    ASSERT_NE(question.ToWide().find(L"<ResponseMsg Value=\"3\""), std::wstring::npos)
        << WideToUtf8(question.ToWide());
    ASSERT_EQ(question.ToWide().find(L"<ResponseMsg Value=\"1\""), std::wstring::npos);
    for (const int32_t answer : {1, 2, 4, 7, -1})
    {
        SCOPED_TRACE(answer);
        EXPECT_EQ(manager->SetDXResponse(handle, answer), E_INVALIDARG);
        EXPECT_EQ(TakeDescription(),
                  L"The question waiting does not offer the answer " + std::to_wstring(answer) + L".");
        int32_t status = -3;
        EXPECT_EQ(manager->GetDXStatus(handle, &status), S_OK);
        EXPECT_EQ(status, 0) << "the question stays open";
    }
    EXPECT_EQ(CellLeaderBoard(manager), before);
    ASSERT_EQ(manager->SetDXResponse(handle, 3), S_OK);
    ASSERT_TRUE(AwaitDXStatus(manager, handle, 2));
    std::wstring text;
    EXPECT_EQ(Result(manager, handle, text), S_OK);
    EXPECT_EQ(text, L"-2146696950||L-BRK100:4");
    EXPECT_EQ(CellLeaderBoard(manager), before);
}

namespace
{
// A caller with the installation's key that sends what a proper client never would.
class StalledCaller : public RawClient
{
public:
    explicit StalledCaller(uint16_t prmPort) : RawClient(prmPort)
    {
        EXPECT_EQ(Authenticate(true), FrameType::AuthAccepted);
        // What the server does not take waits in a short buffer of the test's socket.
        const int bytes = 256 << 10;
        setsockopt(socket_.Fd(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
    // True when the server took all of it within the time.
    bool SendWithin(const std::string& prmBytes, std::chrono::milliseconds prmWait)
    {
        return SendAll(socket_, prmBytes.data(), prmBytes.size(), After(prmWait)) == IoResult::Done;
    }
};

// The header of a call frame of `prmBody` bytes and all of its body but the last byte.
std::string AllButTheLastByte(uint32_t prmBody)
{
    std::string frame(kFrameHeader + prmBody - 1, 'x');
    for (int i = 0; i < 4; ++i)
    {
        frame[i] = static_cast<char>((prmBody >> (8 * i)) & 0xFF);
    }
    frame[4] = static_cast<char>(FrameType::Call);
    return frame;
}
} // namespace

// 40 callers that each announce a call of 60 MiB and send all of it but its last byte hold no more
// of the server's memory than all connections may hold of the calls they read (256 MiB): the rest of
// what they send waits in their sockets. Meanwhile a client connected before them, and one that
// connects after them, are answered at once.
TEST_F(RequestBoundsTest, CallsThatNeverEndHoldNoMoreThanTheReadBoundAndShortCallsAreAnsweredMeanwhile)
{
    Register();
    UseDemoPlant();
    int server = -1;
    ComPtr<IOstrelManager> manager;
    ASSERT_NO_FATAL_FAILURE(StartConnected(server, manager));
    const long before = ProcStatusKib(server, "VmRSS");
    ASSERT_GT(before, 0);
    long peak = before;
    const auto Sample = [&] { peak = std::max(peak, ProcStatusKib(server, "VmRSS")); };

    const std::string unfinished = AllButTheLastByte(60u << 20);
    std::vector<std::unique_ptr<StalledCaller>> callers;
    for (int i = 0; i < 40; ++i)
    {
        callers.push_back(std::make_unique<StalledCaller>(port_));
    }
    std::vector<std::future<bool>> sends;
    for (const std::unique_ptr<StalledCaller>& caller : callers)
    {
        StalledCaller* raw = caller.get();
        sends.push_back(
            std::async(std::launch::async, [raw, &unfinished] { return raw->SendWithin(unfinished, 3s); }));
    }
    int taken = 0;
    for (std::future<bool>& send : sends)
    {
        while (send.wait_for(20ms) != std::future_status::ready)
        {
            Sample();
        }
        taken += send.get() ? 1 : 0;
    }
    Sample();
    EXPECT_GE(taken, 1) << "no long call was read";
    EXPECT_LE(taken, 4) << "more long calls were read than the bound holds";

    const auto start = std::chrono::steady_clock::now();
    BStr date;
    EXPECT_EQ(manager->GetPDDate(date.Out()), S_OK);
    EXPECT_EQ(date.ToWide(), L"2027/03/17");
    ComPtr<IOstrelManager> newcomer = Activate();
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(Connect(newcomer, L"newcomer", L"bench-2"), S_OK) << WideToUtf8(TakeDescription());
    BStr users;
    EXPECT_EQ(newcomer->GetUserList(users.Out()), S_OK);
    EXPECT_NE(users.ToWide().find(L"newcomer"), std::wstring::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the short calls waited for the long ones";
    Sample();
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
    const bool residentBoundLeftOut = true;
#else
    const bool residentBoundLeftOut = false;
    // The bound, and a little for the connections' own threads and buffers.
    EXPECT_LT(peak - before, (256 + 16) * 1024) << "KiB more while the 40 calls were unfinished";
#endif

    callers.clear();
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();
    EXPECT_EQ(WaitProgram(server, std::chrono::seconds(30)), 0);
    if (residentBoundLeftOut)
    {
        GTEST_SKIP() << "a sanitizer's own memory is resident in the server: the bound on it was left out";
    }
}

// A client makes one entry in the users list on each connection, and tries again on it after a
// failed set-up without a second entry. One connection may have at most 8 at once, and a further
// InitDbConnection on it is refused with a text that says so, while others go on adding theirs and
// a close makes room again.
TEST_F(RequestBoundsTest, OneConnectionHasAtMostEightEntriesInTheUsersList)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> greedy = Activate();
    ComPtr<IOstrelManager> other = Activate();
    ASSERT_TRUE(greedy && other);
    const auto Entries = [&]
    {
        BStr xml;
        EXPECT_EQ(other->GetUserList(xml.Out()), S_OK);
        const std::wstring text = xml.ToWide();
        int count = 0;
        for (size_t at = text.find(L"<User "); at != std::wstring::npos; at = text.find(L"<User ", at + 1))
        {
            ++count;
        }
        return count;
    };
    const std::wstring longest(255, L'n');
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ(Connect(greedy, longest, L"bench-" + std::to_wstring(i)), S_OK)
            << WideToUtf8(TakeDescription());
    }
    EXPECT_EQ(Connect(greedy, longest, L"bench-8"), E_FAIL);
    EXPECT_EQ(TakeDescription(), L"This connection has 8 entries in the user list, the most one connection "
                                 L"may make; close one (CloseDbConnection) first");
    EXPECT_EQ(Entries(), 8);
    EXPECT_EQ(Connect(greedy, longest, L"bench-0"), S_OK) << "the client tried again: nothing to add";
    EXPECT_EQ(Connect(greedy, L"", L"bench-8"), S_OK) << "a connection without a user adds nothing";
    EXPECT_EQ(Connect(other, L"ann", L"bench-9"), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(Entries(), 9);

    const BStr user(longest);
    const BStr host(L"bench-3");
    ASSERT_EQ(greedy->CloseDbConnection(user.get(), host.get()), S_OK);
    EXPECT_EQ(Connect(greedy, longest, L"bench-8"), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(Entries(), 9);
}

// A caller that keeps its connections open, 8 entries a connection, is held to what the open
// connections of one operating-system user may have in all.
TEST_F(RequestBoundsTest, TheConnectionsOfOneUserHaveAtMostAThousandEntriesInTheUsersListTogether)
{
    Register();
    UseDemoPlant();
    const std::wstring longest(255, L'n');
    int made = 0;
    for (int round = 0; made < 1000; ++round)
    {
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        for (int i = 0; i < 8 && made < 1000; ++i, ++made)
        {
            ASSERT_EQ(
                Connect(manager, longest, L"host-" + std::to_wstring(round) + L"-" + std::to_wstring(i)),
                S_OK)
                << made << ": " << WideToUtf8(TakeDescription());
        }
    }
    ComPtr<IOstrelManager> late = Activate();
    ASSERT_TRUE(late);
    EXPECT_EQ(Connect(late, L"ann", L"bench-1"), E_FAIL);
    const std::wstring text = TakeDescription();
    EXPECT_NE(text.find(L"have 1000 entries in the user list, the most one user may have"),
              std::wstring::npos)
        << WideToUtf8(text);
    BStr xml;
    ASSERT_EQ(late->GetUserList(xml.Out()), S_OK);
    EXPECT_LT(xml.ToWide().size(), 1000u * 700u) << "the list stays as large as its bound";

    const BStr user(longest);
    const BStr host(L"host-0-0");
    ASSERT_EQ(late->CloseDbConnection(user.get(), host.get()), S_OK);
    EXPECT_EQ(Connect(late, L"ann", L"bench-1"), S_OK) << WideToUtf8(TakeDescription());
}

// A script that connects over and over, 8 entries a connection, and ends each time: its entries stay
// listed until the list needs their room, the oldest going first, and a new client of the same
// operating-system user is accepted however many came before.
TEST_F(RequestBoundsTest, EntriesOfEndedConnectionsRefuseNoNewConnectionAndTheOldestMakeRoom)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> observer = Activate();
    ASSERT_TRUE(observer);
    const int runs = 4096 / 8 + 20;
    for (int run = 0; run < runs; ++run)
    {
        ComPtr<IOstrelManager> script;
        const HRESULT created =
            CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &script);
        ASSERT_EQ(created, S_OK) << run;
        for (int i = 0; i < 8; ++i)
        {
            ASSERT_EQ(Connect(script, L"script", L"run-" + std::to_wstring(run) + L"-" + std::to_wstring(i)),
                      S_OK)
                << run << ": " << WideToUtf8(TakeDescription());
        }
    }
    ComPtr<IOstrelManager> planner = Activate();
    ASSERT_EQ(Connect(planner, L"ann", L"desk-1"), S_OK) << WideToUtf8(TakeDescription());

    // The 160 entries of the first 20 runs made room for the last 20, and run 20's first entry for ann's.
    const std::wstring users = ListedUsers(observer.get());
    EXPECT_EQ(std::count(users.begin(), users.end(), L'@'), 4096);
    EXPECT_EQ(users.substr(0, users.find(L' ') + 1), L"script@run-20-1 ");
    EXPECT_NE(users.find(L"script@run-" + std::to_wstring(runs - 1) + L"-7 ann@desk-1 "), std::wstring::npos);
}

namespace
{
// A client of the manager that speaks the protocol by hand, from a port of its choosing.
class RawManagerClient : public RawClient
{
public:
    RawManagerClient(uint16_t prmPort, uint16_t prmLocalPort)
        : RawClient(prmPort, prmLocalPort), object_(CreateObject(CLSID_OstrelManager, IOstrelManager::Iid))
    {
    }
    HRESULT InitDbConnection(const std::wstring& prmUser, const std::wstring& prmHost)
    {
        return Call(u"InitDbConnection", {prmUser, L"", prmHost, L""});
    }
    HRESULT CloseDbConnection(const std::wstring& prmUser, const std::wstring& prmHost)
    {
        return Call(u"CloseDbConnection", {prmUser, prmHost});
    }

private:
    // The HRESULT of a method whose arguments are all texts in; E_UNEXPECTED without an answer.
    HRESULT Call(const char16_t* prmName, const std::vector<std::wstring>& prmTexts)
    {
        const OLECHAR* names[] = {prmName};
        DISPID id = 0;
        EXPECT_EQ(IOstrelManager::Table().IdsOfNames(names, 1, &id), S_OK);
        WireWriter call;
        call.U32(object_);
        call.I32(id);
        call.U16(DISPATCH_METHOD);
        call.U8(0);
        call.U16(static_cast<uint16_t>(prmTexts.size()));
        for (const std::wstring& text : prmTexts)
        {
            call.U8(static_cast<uint8_t>(WireDirection::In));
            call.Value(Variant(text));
        }
        Send(call.Finish(FrameType::Call));
        FrameType type{};
        std::string body;
        if (Read(&type, &body) != FrameStatus::Ok || type != FrameType::Reply)
        {
            return E_UNEXPECTED;
        }
        return WireReader(body).I32();
    }

    const uint32_t object_;
};
} // namespace

// The system hands the port of a closed connection to a later one: the server still tells the two
// apart. The first connection made all the entries one may and was killed; the second, from the same
// port, makes entries of its own, one of the same user and host among them, and its close removes
// its own entry of the two that read the same.
TEST_F(RequestBoundsTest, AConnectionFromThePortOfAnEndedOneIsAConnectionOfItsOwn)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> observer = Activate();
    ASSERT_TRUE(observer);
    const uint16_t reused = FreePort();
    std::wstring made;
    {
        RawManagerClient first(port_, reused);
        for (int i = 0; i < 8; ++i)
        {
            const std::wstring host = L"desk-" + std::to_wstring(i);
            ASSERT_EQ(first.InitDbConnection(L"ann", host), S_OK) << WideToUtf8(TakeDescription());
            made += L"ann@" + host + L" ";
        }
        first.Abort();
    }
    RawManagerClient second(port_, reused);
    EXPECT_EQ(second.InitDbConnection(L"ann", L"desk-0"), S_OK);
    EXPECT_EQ(second.InitDbConnection(L"ann", L"desk-8"), S_OK);
    EXPECT_EQ(ListedUsers(observer.get()), made + L"ann@desk-0 ann@desk-8 ");
    EXPECT_EQ(second.CloseDbConnection(L"ann", L"desk-0"), S_OK);
    EXPECT_EQ(ListedUsers(observer.get()), made + L"ann@desk-8 ");
}
