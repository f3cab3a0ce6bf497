// What peers without the key can do to a server: hold connections open, announce long frames, trickle
// their handshake, flood it, send garbage. None of it may cost the server more than a little memory
// and time, lock out a client or fill the log; and a client that cannot get into its installation's
// running server must not start a second one.

#include "ProcStatus.h"
#include "RemotingFixture.h"

#include "base/Utf.h"
#include "com/FileLock.h"
#include "com/LocalServerRegistration.h"
#include "com/PlandeckHome.h"

#include <fcntl.h>
#include <poll.h>
#include <random>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>

namespace
{

// The server's resident memory in KiB.
long ResidentKib(int32_t pid)
{
    return ProcStatusKib(pid, "VmRSS");
}

// A frame header announcing `size` bytes of body.
std::string Header(uint32_t size, FrameType type)
{
    std::string header(kFrameHeader, '\0');
    for (int i = 0; i < 4; ++i)
    {
        header[i] = static_cast<char>(size >> (8 * i));
    }
    header[4] = static_cast<char>(type);
    return header;
}

// A connection that says nothing.
Socket Silent(uint16_t port)
{
    Socket socket;
    std::string error;
    EXPECT_EQ(ConnectTcp("127.0.0.1", port, 2s, &socket, &error), ConnectResult::Connected) << error;
    return socket;
}

// A client process that holds a board: its own pid and its server's, and the pipe that keeps it.
struct HoldingClient
{
    pid_t pid = 0;
    int32_t server = 0;
    int input = -1;
};

HoldingClient StartHoldingClient()
{
    HoldingClient client;
    int in[2];
    int out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = PLANDECK_COM_TEST_CLIENT;
    std::string hold = "hold";
    char* argv[] = {program.data(), hold.data(), nullptr};
    EXPECT_EQ(posix_spawn(&client.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    client.input = in[1];
    std::string line;
    char c = 0;
    for (const Deadline end = After(20s); std::chrono::steady_clock::now() < end && c != '\n';)
    {
        pollfd entry{out[0], POLLIN, 0};
        if (poll(&entry, 1, 100) > 0 && read(out[0], &c, 1) == 1)
        {
            line += c;
        }
    }
    close(out[0]);
    client.server = line.empty() ? 0 : std::stoi(line);
    return client;
}

// Whether the process has ended: gone, or a zombie its stopped parent cannot reap.
bool Ended(int32_t pid)
{
    if (ProcessGone(pid))
    {
        return true;
    }
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name + 1, 2, " Z") == 0;
}

// True once the process has ended, at most after the wait.
bool EndsWithin(int32_t pid, std::chrono::milliseconds wait)
{
    for (auto waited = 0ms; waited < wait; waited += 20ms)
    {
        if (Ended(pid))
        {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return Ended(pid);
}

size_t CountMatches(const std::string& text, const std::regex& pattern)
{
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), {}));
}

const std::regex
    kRefusalLine("(closing connection from|refused [0-9]+ connections)[^\n]*(before authentication|"
                 "authentication failed|awaiting authentication|handshake|malformed authentication)");

TEST_F(RemotingTest, AnnouncedLengthsReserveNothing)
{
    // A begun frame, and the handshake, may take their time: only the bound on length ends them early.
    setenv("PLANDECK_TEST_FRAME_MS", "10000", 1);
    setenv("PLANDECK_TEST_AUTH_MS", "10000", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const int32_t server = servers_[0];
    const long before = ResidentKib(server);

    // Before authentication: a frame longer than the handshake's is refused on its header.
    std::vector<std::unique_ptr<RawClient>> strangers;
    for (int i = 0; i < 12; ++i)
    {
        strangers.push_back(std::make_unique<RawClient>(port_));
        strangers.back()->Send(Header(kMaxFrameBody, FrameType::Auth));
    }
    for (auto& stranger : strangers)
    {
        EXPECT_TRUE(stranger->ClosedWithin(30s)) << "held open for a frame of 64 MiB";
    }
    EXPECT_TRUE(LogShows("frame larger than the handshake's"));

    // After it: the body grows with what arrives, not with what is announced.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 8; ++i)
    {
        clients.push_back(std::make_unique<RawClient>(port_));
        ASSERT_EQ(clients.back()->Authenticate(true), FrameType::AuthAccepted);
        clients.back()->Send(Header(kMaxFrameBody, FrameType::Call) + std::string(4096, 'x'));
    }
    std::this_thread::sleep_for(300ms);
    const long during = ResidentKib(server);
    EXPECT_RESIDENT_GROWTH_BELOW(during - before, 48 * 1024)
        << "KiB more while 8 clients announced 64 MiB each";
    BStr echoed;
    const BStr text(L"still here");
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
}

TEST_F(RemotingTest, TheHandshakeHasOneShortBound)
{
    setenv("PLANDECK_TEST_FRAME_MS", "60000", 1); // only the handshake's own bound may end it
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawClient trickler(port_);
    const std::string auth = trickler.AuthFrame(true);
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    for (size_t i = 0; i < auth.size() && !closed; ++i)
    {
        trickler.Send(auth.substr(i, 1));
        closed = trickler.ClosedWithin(250ms);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(closed);
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 30s) << "a handshake sent a byte at a time held the server this long";
    EXPECT_TRUE(LogShows("before authentication: timed out"));
}

TEST_F(RemotingTest, SilentPeersNeitherLockOutClientsNorFillTheLog)
{
    // The peers' handshakes run out later than a client waits to get in.
    setenv("PLANDECK_TEST_AUTH_MS", "5000", 1);
    setenv("PLANDECK_TEST_FRAME_MS", "10000", 1);
    setenv("PLANDECK_TEST_REFUSAL_LOG_MS", "60000", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);

    // More half-open connections than the server has places for clients.
    std::vector<Socket> flood;
    for (int i = 0; i < 300; ++i)
    {
        flood.push_back(Silent(port_));
    }
    ComPtr<ITestBoard> newcomer = Activate();
    ASSERT_TRUE(newcomer) << "a client was locked out by peers that never authenticated";
    EXPECT_EQ(servers_.back(), servers_.front()) << "a second server was started";
    BStr echoed;
    const BStr text(L"still here");
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
    EXPECT_EQ(newcomer->Echo(text.get(), echoed.Out()), S_OK);

    // Every refusal is counted, but the log gets a line per interval (and one when the server ends).
    flood.clear();
    board.Reset();
    newcomer.Reset();
    bool gone = false;
    for (const Deadline end = After(30s); !gone && std::chrono::steady_clock::now() < end;)
    {
        std::this_thread::sleep_for(20ms);
        gone = ProcessGone(servers_[0]);
    }
    ASSERT_TRUE(gone);
    const std::string log = Log();
    EXPECT_LE(CountMatches(log, kRefusalLine), 2u) << log.substr(0, 2000);
    std::smatch counted;
    ASSERT_TRUE(
        std::regex_search(log, counted, std::regex("refused ([0-9]+) connections before authentication")))
        << log.substr(0, 2000);
    EXPECT_GE(std::stoi(counted[1]), 299);
}

TEST_F(RemotingTest, AClientThatCannotGetIntoItsRunningServerStartsNoOther)
{
    // The installation says its server runs, but nothing lets us in on its port: the client waits for
    // it to end as long as a start may take, and then gives up.
    EnsurePlandeckHome();
    const std::string serving = ServingLockFile(CLSID_TestBoard, port_);
    const RemotingSettings roomy = GetRemotingSettings();
    {
        RemotingSettings shortStart = roomy;
        shortStart.start = 1s;
        SetRemotingSettings(shortStart);
        const FileLock running(serving);
        ComPtr<ITestBoard> board;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &board)),
                  RPC_S_SERVER_UNAVAILABLE_HR);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->description.find(L"127.0.0.1:" + std::to_wstring(port_)), std::wstring::npos)
            << WideToUtf8(error->description);
        EXPECT_NE(error->description.find(L"has let nobody in for 1000 ms"), std::wstring::npos)
            << WideToUtf8(error->description);
        Socket probe;
        std::string ignored;
        EXPECT_EQ(ConnectTcp("127.0.0.1", port_, 2s, &probe, &ignored), ConnectResult::Refused)
            << "a second server was started";
        SetRemotingSettings(roomy);
    }
    // With no server running, the client starts one, which holds the lock while it serves.
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    EXPECT_TRUE(FileLock::IsHeld(serving));

    // A server that takes connections but no longer answers (stopped) is waited for as long as a
    // start may take, named with that wait, and not doubled.
    kill(servers_[0], SIGSTOP);
    RemotingSettings shortStart = roomy;
    shortStart.start = 1s;
    SetRemotingSettings(shortStart);
    ComPtr<ITestBoard> another;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hung = CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &another);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    kill(servers_[0], SIGCONT);
    SetRemotingSettings(roomy);
    EXPECT_EQ(hung, RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_GE(took, 1s);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->description.find(L"127.0.0.1:" + std::to_wstring(port_)), std::wstring::npos)
        << WideToUtf8(error->description);
    EXPECT_NE(error->description.find(L"has let nobody in for 1000 ms (waited for it to let this client in "
                                      L"or to end)"),
              std::wstring::npos)
        << WideToUtf8(error->description);
    ASSERT_TRUE(Activate());
    EXPECT_EQ(servers_.back(), servers_.front());
}

// Mutations of a valid frame: bits flipped, cut short, lengthened, its length or type changed, a
// stretch overwritten.
std::string Mutate(std::string frame, std::mt19937& random)
{
    const auto pick = [&random](size_t below) { return below == 0 ? 0 : random() % below; };
    switch (pick(6))
    {
    case 0:
        for (size_t flips = 1 + pick(4); flips > 0 && !frame.empty(); --flips)
        {
            frame[pick(frame.size())] ^= static_cast<char>(1u << pick(8));
        }
        break;
    case 1:
        frame.resize(pick(frame.size()));
        break;
    case 2:
        for (size_t more = 1 + pick(64); more > 0; --more)
        {
            frame.push_back(static_cast<char>(random()));
        }
        break;
    case 3:
    {
        const uint32_t sizes[] = {0,
                                  1,
                                  static_cast<uint32_t>(frame.size()),
                                  kMaxHandshakeBody + 1,
                                  kMaxFrameBody,
                                  kMaxFrameBody + 1,
                                  0xFFFFFFFFu,
                                  static_cast<uint32_t>(random())};
        frame.replace(0, 4, Header(sizes[pick(std::size(sizes))], FrameType{}).substr(0, 4));
        break;
    }
    case 4:
        frame[4] = static_cast<char>(random());
        break;
    default:
        if (frame.size() > kFrameHeader)
        {
            const size_t at = kFrameHeader + pick(frame.size() - kFrameHeader);
            for (size_t i = at; i < std::min(frame.size(), at + 1 + pick(16)); ++i)
            {
                frame[i] = static_cast<char>(random());
            }
        }
    }
    return frame;
}

// Frames a client sends once authenticated, each valid, for mutating.
std::vector<std::string> AuthenticatedFrames()
{
    WireWriter create;
    create.Guid(CLSID_TestBoard);
    create.Guid(ITestBoard::Iid);
    WireWriter call; // Echo(text) on object 1, with its out value
    call.U32(1);
    call.I32(1);
    call.U16(DISPATCH_METHOD);
    call.U8(0);
    call.U16(2);
    call.U8(static_cast<uint8_t>(WireDirection::In));
    call.Value(Variant(L"fuzz"));
    call.U8(static_cast<uint8_t>(WireDirection::Out));
    call.U16(VT_BSTR);
    WireWriter release;
    release.U32(1);
    return {create.Finish(FrameType::Create), call.Finish(FrameType::Call),
            release.Finish(FrameType::Release)};
}

TEST_F(RemotingTest, RandomAndMutatedFramesLeaveTheServerAnsweringAndSmall)
{
    setenv("PLANDECK_TEST_REFUSAL_LOG_MS", "60000", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const int32_t server = servers_[0];
    const long before = ResidentKib(server);
    const std::vector<std::string> valid = AuthenticatedFrames();
    std::mt19937 random(20261215); // the same frames on every run
    const BStr text(L"still here");
    BStr echoed;
    constexpr int kFrames = 6000;
    for (int i = 0; i < kFrames; ++i)
    {
        RawClient peer(port_);
        std::string bytes;
        switch (i % 4)
        {
        case 0: // noise before authentication
            bytes.resize(random() % 400);
            for (char& c : bytes)
            {
                c = static_cast<char>(random());
            }
            break;
        case 1: // a header of any length and type, and a little body
            bytes =
                Header(static_cast<uint32_t>(random()) >> (random() % 32), static_cast<FrameType>(random())) +
                std::string(random() % 64, 'b');
            break;
        case 2:
            bytes = Mutate(peer.AuthFrame(true), random);
            break;
        default: // a mutated frame of an authenticated client
            ASSERT_EQ(peer.Authenticate(true), FrameType::AuthAccepted) << "frame " << i;
            bytes = Mutate(valid[random() % valid.size()], random);
        }
        peer.Send(bytes);
        ASSERT_TRUE(peer.EndsWithin(30s)) << "frame " << i << " kept its connection open";
        if (i % 250 == 0)
        {
            ASSERT_EQ(board->Echo(text.get(), echoed.Out()), S_OK) << "after frame " << i;
        }
    }
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
    int32_t live = 0;
    for (const Deadline end = After(30s); std::chrono::steady_clock::now() < end;)
    {
        ASSERT_EQ(board->LiveObjects(&live), S_OK);
        if (live == 1)
        {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(live, 1) << "objects made by mutated frames outlived their connections";
    EXPECT_RESIDENT_GROWTH_BELOW(ResidentKib(server) - before, 32 * 1024) << "KiB more after the frames";
    EXPECT_LE(CountMatches(Log(), kRefusalLine), 2u) << "refusals before authentication filled the log";
}

} // namespace

// A client that is killed, or stops answering as a switched-off machine does, frees what it held:
// the server drops its connection once it has been silent for the bound, and an idle server ends.
// A live client says it is there while it is idle and keeps its connection.
TEST_F(RemotingTest, AClientKilledOrStoppedFreesWhatItHeldAndTheIdleServerEnds)
{
    setenv("PLANDECK_TEST_SILENCE_MS", "1500", 1);
    setenv("PLANDECK_TEST_HEARTBEAT_MS", "100", 1);
    for (const int signal : {SIGKILL, SIGSTOP})
    {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        const HoldingClient client = StartHoldingClient();
        ASSERT_GT(client.server, 0);
        servers_.push_back(client.server);
        std::this_thread::sleep_for(3s);
        EXPECT_FALSE(Ended(client.server)) << "the server dropped a live idle client";
        kill(client.pid, signal);
        EXPECT_TRUE(EndsWithin(client.server, 30s)) << "the server still counts a client that is gone";
        kill(client.pid, SIGKILL);
        close(client.input);
        waitpid(client.pid, nullptr, 0);
    }
}

// A peer that authenticated and then went silent does not keep a place among the connections the
// server serves: once the bound has passed it is dropped and a newcomer gets in.
TEST_F(RemotingTest, APeerThatStoppedAnsweringGivesUpItsPlace)
{
    setenv("PLANDECK_TEST_SILENCE_MS", "1500", 1);
    setenv("PLANDECK_TEST_MAX_CONNECTIONS", "2", 1);
    RemotingSettings settings = GetRemotingSettings();
    settings.heartbeat = 100ms;
    SetRemotingSettings(settings);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawClient silent(port_);
    ASSERT_EQ(silent.Authenticate(true), FrameType::AuthAccepted);

    // Both places are taken: a client with the key is told so.
    ComPtr<ITestBoard> newcomer;
    EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &newcomer)),
              RPC_S_SERVER_TOO_BUSY_HR);
    const std::optional<ErrorDetails> refused = TakeErrorDetails();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->description, L"the server on 127.0.0.1:" + std::to_wstring(port_) +
                                        L" does not serve this client: too many connections (the server "
                                        L"serves 2 at once)");
    EXPECT_TRUE(silent.ClosedWithin(30s));
    EXPECT_TRUE(LogShows("the client has said nothing for 1500 ms"));
    ASSERT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &newcomer)), S_OK);
    BStr echoed;
    const BStr text(L"still here");
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK) << "the live client, idle as long, was dropped";
    EXPECT_EQ(newcomer->Echo(text.get(), echoed.Out()), S_OK);
}
