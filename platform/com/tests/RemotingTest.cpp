// Across processes: the test server program started by activation, calls over loopback, and the
// connections the server must refuse.

#include "RemotingFixture.h"
#include "TestBoardObject.h"

#include "base/Utf.h"
#include "com/CallBound.h"
#include "com/ClassFactory.h"
#include "com/FileLock.h"
#include "com/LocalServerRegistration.h"
#include "com/MessageQueue.h"
#include "com/ProgId.h"
#include "com/Registry.h"
#include "com/ServerProcess.h"
#include "com/TypeLibRegistration.h"

#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Passed to posix_spawn so the spawned client and server inherit the variables these tests set
// with setenv.
extern char** environ;

namespace
{

TEST_F(RemotingTest, FirstActivationStartsTheServerAndEveryOtherReachesTheSameProcess)
{
    // Two clients at once: the start lock lets only one of them start the program.
    ComPtr<ITestBoard> first;
    ComPtr<ITestBoard> second;
    // The second client runs on its own thread with its own multithreaded apartment, so both
    // activations race for the start lock.
    std::thread other(
        [&]
        {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            second = Activate(L"127.0.0.1");
            CoUninitialize();
        });
    first = Activate();
    other.join();
    ASSERT_TRUE(first && second);
    ComPtr<ITestBoard> third = Activate(L"localhost");
    ASSERT_TRUE(third);
    // servers_ holds one process id per activation. All three ids must be equal, and none of them
    // may be this test's own process.
    ASSERT_EQ(servers_.size(), 3u);
    EXPECT_EQ(servers_[0], servers_[1]);
    EXPECT_EQ(servers_[0], servers_[2]);
    EXPECT_NE(servers_[0], getpid());
    int32_t live = 0;
    EXPECT_EQ(third->LiveObjects(&live), S_OK);
    // One object per activation, all living in the single server.
    EXPECT_EQ(live, 3);
    // Each connection is told which process it reached.
    EXPECT_EQ(ServerProcessOf(first.get()), ServerProcessOf(second.get()));
    EXPECT_EQ(ServerProcessOf(first.get()), ServerProcessOf(third.get()));
    EXPECT_NE(ServerProcessOf(first.get()), ThisServerProcess());
}

// The target of a descriptor of a process, such as "/dev/null".
std::string DescriptorTarget(int32_t pid, int fd)
{
    // Errors are swallowed, so a missing process or descriptor yields an empty path, which then
    // fails the caller's comparison instead of throwing.
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                         ignored)
        .string();
}

TEST_F(RemotingTest, AStartedServerIsDetachedFromItsCaller)
{
    setenv("PLANDECK_TEST_IDLE_MS", "120000", 1); // it outlives the test unless it is ended
    // The caller's output is read through a pipe, in a process group of its own, as `x=$(client)` does.
    int pipeEnds[2];
    // With O_CLOEXEC, only the dup2 copies on the caller's stdout and stderr survive its exec.
    // End-of-file on the read end therefore means no process still holds the write end, the
    // started server included.
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 with POSIX_SPAWN_SETPGROUP puts the caller in a new group whose id is its own pid,
    // which kill(-caller) relies on below.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::string program = PLANDECK_COM_TEST_CLIENT;
    char* argv[] = {program.data(), nullptr};
    pid_t caller = 0;
    ASSERT_EQ(posix_spawn(&caller, program.c_str(), &actions, &attributes, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end must be closed, or the read end would never reach end-of-file.
    close(pipeEnds[1]);

    // The output ends with the caller, not with the server it started.
    std::string output;
    bool ended = false;
    // Polls in 100 ms slices for up to 15 s. A read of 0 marks end-of-file, while a failed read
    // (-1) appends nothing and keeps waiting.
    for (const Deadline end = After(15s); !ended && std::chrono::steady_clock::now() < end;)
    {
        pollfd entry{pipeEnds[0], POLLIN, 0};
        if (poll(&entry, 1, 100) > 0)
        {
            char chunk[256];
            const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
            ended = n == 0;
            output.append(chunk, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
    }
    close(pipeEnds[0]);
    int status = -1;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(ended) << "the caller's output stayed open while its server lived";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The client's output is the server's process id, and stoi reads its leading number.
    const int32_t server = std::stoi(output);
    servers_.push_back(server);

    // getsid returns the process's own pid only when that process leads its own session.
    EXPECT_EQ(getsid(server), server) << "the server has no session of its own";
    EXPECT_EQ(DescriptorTarget(server, 0), "/dev/null");
    EXPECT_EQ(DescriptorTarget(server, 1), "/dev/null");
    // The server's stderr goes to a log in the temporary home, not to the caller's pipe.
    EXPECT_EQ(DescriptorTarget(server, 2), home_.Path() + "/com_test_server.stderr.log");
    // Killing the whole group while the server survives shows it sits outside that group. The 200
    // ms pause gives the signal time to land.
    kill(-caller, SIGKILL); // the caller's whole process group
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(ProcessGone(server)) << "the server ended with its caller's process group";
    // The new activation must reach the same pid that the killed caller reported.
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    EXPECT_EQ(servers_.back(), server);
}

TEST_F(RemotingTest, AServerThatFailsAtOnceSaysWhyInTheInstallationFolder)
{
    // Makes the test server fail as it starts, so activation reports CO_E_SERVER_EXEC_FAILURE.
    setenv("PLANDECK_TEST_FAIL_EARLY", "1", 1);
    // The second attempt shows that a repeated failed start reports the same way and adds to the
    // log instead of replacing it.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        ComPtr<ITestBoard> board;
        EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &board)),
                  CO_E_SERVER_EXEC_FAILURE);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->description.find(Utf8ToWide(home_.Path() + "/com_test_server.stderr.log")),
                  std::wstring::npos)
            << WideToUtf8(error->description);
    }
    unsetenv("PLANDECK_TEST_FAIL_EARLY");
    const std::string said = "com_test_server: failing early, as asked\n";
    // Exactly two copies of the line, one per attempt.
    EXPECT_EQ(ReadText(home_.Path() + "/com_test_server.stderr.log"), said + said)
        << "appended, run after run";
}

TEST_F(RemotingTest, EveryVariantKindTravelsInAndOut)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    // The explicit length of 6 keeps the embedded NUL and the two characters after it, which
    // construction from a C string would drop.
    const std::wstring text = std::wstring(L"K-1\0\u00E9\U0001F600", 6);
    Variant anyNull = Variant::Null();
    Variant anyDate = Variant::Date(45000.25);
    Variant anyFloat;
    anyFloat.vt = VT_R4;
    anyFloat.fltVal = 1.5f;
    // A BSTR variant whose pointer is null, which must come back null rather than as an empty
    // string.
    Variant anyNullText;
    anyNullText.vt = VT_BSTR;
    anyNullText.bstrVal = nullptr;
    // Empty, null, 16- and 32-bit integers, single and double floats, boolean, date, text
    // containing a NUL, and null text. Each is sent as the one variant argument.
    const Variant kinds[] = {Variant(),     anyNull,       Variant(int16_t{-7}), Variant(int32_t{-70000}),
                             anyFloat,      Variant(2.75), Variant(true),        anyDate,
                             Variant(text), anyNullText};
    for (const Variant& any : kinds)
    {
        SCOPED_TRACE(any.vt);
        int16_t i2 = 0;
        int32_t i4 = 0;
        float r4 = 0;
        double r8 = 0;
        VARIANT_BOOL flag = VARIANT_FALSE;
        DATE date = 0;
        BStr outText;
        Variant back;
        Variant stamp(L"stamp");
        const BStr in(text);
        // Every round sends the same scalars and expects the same answers, so only the variant
        // differs between rounds. stamp goes in as "stamp" and must come back rewritten.
        ASSERT_EQ(board->AllKinds(int16_t{41}, 21, 5.0f, 1.25, VARIANT_TRUE, 45000.5, in.get(), any, &i2, &i4,
                                  &r4, &r8, &flag, &date, outText.Out(), &back, &stamp),
                  S_OK);
        EXPECT_EQ(i2, 42);
        EXPECT_EQ(i4, 42);
        EXPECT_EQ(r4, 2.5f);
        EXPECT_EQ(r8, -1.25);
        EXPECT_EQ(flag, VARIANT_FALSE);
        EXPECT_EQ(date, 45001.5);
        EXPECT_EQ(outText.ToWide(), text + L"!");
        ASSERT_EQ(back.vt, any.vt);
        // Text is compared by content and by nullness, since the pointers belong to different
        // allocations.
        if (any.vt == VT_BSTR)
        {
            EXPECT_EQ(back.bstrVal == nullptr, any.bstrVal == nullptr) << "a null text stays null";
            EXPECT_EQ(BstrToWide(back.bstrVal), BstrToWide(any.bstrVal));
        }
        else
        {
            // Non-text kinds compare only the low 32 bits of the value union. The type tag was
            // already checked above.
            EXPECT_EQ(back.llVal & 0xFFFFFFFF, any.llVal & 0xFFFFFFFF);
        }
        ASSERT_EQ(stamp.vt, VT_BSTR) << "the in-out value came back changed";
        // Only the "stamp/" prefix is checked; whatever follows the slash is left unchecked.
        EXPECT_EQ(BstrToWide(stamp.bstrVal).substr(0, 6), L"stamp/");
    }
    // A long text both ways.
    const BStr big(std::wstring(300000, L'x'));
    BStr echoed;
    ASSERT_EQ(board->Echo(big.get(), echoed.Out()), S_OK);
    EXPECT_EQ(echoed.Length(), 300000u);
}

TEST_F(RemotingTest, ErrorInformationComesBackOnlyWithTheCallThatSetIt)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    // The object must report that ITestBoard supports error information, so callers know to fetch
    // it after a failure.
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(board.As(&support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestBoard::Iid), S_OK);

    const auto code = static_cast<int32_t>(0x800C0101u);
    const BStr description(L"no such cell||C-7");
    // Fail must return the code it was given unchanged, along with its error information.
    EXPECT_EQ(board->Fail(code, description.get()), code);
    // Source, help file and help context are filled in by the server, since the call passes only a
    // code and a description.
    EXPECT_EQ(TakeErrorDetails(),
              (ErrorDetails{GUID_NULL, kTestBoardProgId, L"no such cell||C-7", L"board.hlp", 42}));

    const BStr none;
    // A null description gives back the same code but sets no error information.
    EXPECT_EQ(board->Fail(code, none.get()), code);
    EXPECT_FALSE(TakeErrorDetails().has_value()) << "a failure without error information brings none";

    // Seeds error details on this thread before a successful call, which must clear them.
    SetErrorDetails(ErrorDetails{GUID_NULL, L"", L"left over", L"", 0});
    BStr echoed;
    EXPECT_EQ(board->Echo(none.get(), echoed.Out()), S_OK);
    EXPECT_FALSE(TakeErrorDetails().has_value()) << "an earlier error reached a later call";

    // A throwing method becomes RPC_E_SERVERFAULT with no error details, and the exception text
    // goes to the log.
    EXPECT_EQ(board->Throw(), RPC_E_SERVERFAULT);
    EXPECT_FALSE(TakeErrorDetails().has_value());
    EXPECT_EQ(board->Echo(description.get(), echoed.Out()), S_OK) << "the server goes on after a fault";
    EXPECT_TRUE(LogShows("method Throw threw: a method's own failure"));
}

TEST_F(RemotingTest, LateBoundCallsUseTheSameTable)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const OLECHAR* names[] = {u"echo"};
    DISPID id = 0;
    // The id for "echo" is looked up by name, then used for a late-bound Invoke.
    ASSERT_EQ(board->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    Variant out;
    VARIANT args[2];
    args[0].vt = VT_BYREF | VT_VARIANT; // the out value, last in DISPPARAMS order first
    args[0].pvarVal = &out;
    Variant in(L"late");
    args[1] = in;
    // Two positional arguments and no named ones.
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(board->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(BstrToWide(out.bstrVal), L"late");

    Variant name(L"Line 2");
    DISPID put = DISPID_PROPERTYPUT;
    // A property put carries DISPID_PROPERTYPUT as its single named argument, as IDispatch
    // requires.
    DISPPARAMS putParams{&name, &put, 1, 1};
    // Dispatch id 10 is used directly, and reading the name back early-bound shows the put reached
    // Name.
    ASSERT_EQ(board->Invoke(10, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr),
              S_OK);
    BStr read;
    ASSERT_EQ(board->get_Name(read.Out()), S_OK);
    EXPECT_EQ(read.ToWide(), L"Line 2");

    ExpectLateBoundFailureCarriesItsError(board.get());
}

TEST_F(RemotingTest, TheServerReadsTheCallersUserName)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    BStr user;
    ASSERT_EQ(board->CallerUser(user.Out()), S_OK);
    // getpwuid on the effective uid gives the name this client should have sent.
    EXPECT_EQ(user.ToWide(), Utf8ToWide(getpwuid(geteuid())->pw_name));
}

// The client looks its user up as each connection opens: threads that open connections at once do
// so at the same moment (the thread sanitizer reported the shared lookup's buffer).
TEST_F(RemotingTest, ConnectionsOpenedAtOnceEachSendTheCallersUserName)
{
    // Looked up once on this thread, before the clients start.
    const std::wstring expected = Utf8ToWide(getpwuid(geteuid())->pw_name);
    // Starts the server first, so the six threads race only to open connections, not to start the
    // program.
    ASSERT_TRUE(Activate());
    constexpr int kClients = 6;
    std::wstring users[kClients];
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
    {
        clients.emplace_back(
            [&, c]
            {
                // Each thread runs its own single-threaded apartment. The inner scope releases
                // board and user before CoUninitialize.
                ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
                {
                    ComPtr<ITestBoard> board = Activate();
                    BStr user;
                    // A failed activation or call leaves users[c] empty, which fails the
                    // comparison below.
                    if (board && board->CallerUser(user.Out()) == S_OK)
                    {
                        users[c] = user.ToWide();
                    }
                }
                CoUninitialize();
            });
    }
    for (std::thread& client : clients)
    {
        client.join();
    }
    for (const std::wstring& user : users)
    {
        EXPECT_EQ(user, expected);
    }
}

TEST_F(RemotingTest, WithoutTheKeyNothingIsCalled)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);

    // RawClient speaks the wire protocol directly. Authenticate(false) offers a wrong key, which
    // must be refused and followed by a close.
    RawClient wrongKey(port_);
    EXPECT_EQ(wrongKey.Authenticate(false), FrameType::AuthRefused);
    EXPECT_TRUE(wrongKey.ClosedWithin(30s));
    EXPECT_TRUE(LogShows("authentication failed"));

    // A Create frame sent before any authentication must close the connection unanswered.
    RawClient callFirst(port_);
    WireWriter create;
    create.Guid(CLSID_TestBoard);
    create.Guid(ITestBoard::Iid);
    callFirst.Send(create.Finish(FrameType::Create));
    EXPECT_TRUE(callFirst.ClosedWithin(30s));
    EXPECT_TRUE(LogShows("before authentication"));

    // Only the activation's own object lives; neither raw connection made one.
    int32_t live = 0;
    ASSERT_EQ(board->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 1) << "a connection without the key created an object";

    // A client whose installation holds another key is refused, and so is a key others may read.
    const std::string key = InstallationKeyFile();
    // With group and other access granted, the client refuses the key file with E_ACCESSDENIED and
    // names the file.
    chmod(key.c_str(), 0644);
    ComPtr<ITestBoard> refused;
    EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &refused)), E_ACCESSDENIED);
    const std::optional<ErrorDetails> unusable = TakeErrorDetails();
    ASSERT_TRUE(unusable.has_value());
    EXPECT_NE(unusable->description.find(Utf8ToWide(key) + L" may be read or written by others"),
              std::wstring::npos)
        << WideToUtf8(unusable->description);
    // Restores owner-only mode, then overwrites the key with kInstallationKeyBytes 'k' bytes so it
    // no longer matches the running server's key.
    chmod(key.c_str(), 0600);
    std::ofstream(key, std::ios::binary | std::ios::trunc) << std::string(kInstallationKeyBytes, 'k');
    EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &refused)), E_ACCESSDENIED);
    const std::optional<ErrorDetails> another = TakeErrorDetails();
    ASSERT_TRUE(another.has_value()) << "a bare access denied";
    EXPECT_EQ(another->description, L"the server refused this installation's key (installation folder " +
                                        Utf8ToWide(home_.Path()) + L")");
}

TEST_F(RemotingTest, ABadFrameClosesOnlyItsOwnConnection)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    WireWriter shortCall;
    shortCall.U32(1);
    shortCall.I32(1); // the rest of the call is missing
    // A full call header whose one argument is tagged VT_DISPATCH, a type the wire does not carry.
    WireWriter unknownValue;
    unknownValue.U32(1);
    unknownValue.I32(1);
    unknownValue.U16(DISPATCH_METHOD);
    unknownValue.U8(0);
    unknownValue.U16(1);
    unknownValue.U8(0);
    unknownValue.U16(VT_DISPATCH);
    WireWriter headerOnly;
    // A four-byte body under the unassigned frame type 77.
    headerOnly.U32(100);
    // A bare header built by hand. Bytes 0 to 3 hold the length, least significant byte first, and
    // byte 4 holds the frame type.
    std::string oversized(kFrameHeader, '\0');
    oversized[3] = 0x05; // 80 MiB announced
    oversized[4] = static_cast<char>(FrameType::Call);
    std::string truncated = WireWriter().Finish(FrameType::Call);
    // The server waits for the 40 missing bytes until its read times out.
    truncated[0] = 40; // 40 bytes announced, none sent
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"malformed call", shortCall.Finish(FrameType::Call), "malformed call frame"},
        {"value of a type that does not travel", unknownValue.Finish(FrameType::Call),
         "malformed call frame"},
        {"unknown frame type", headerOnly.Finish(static_cast<FrameType>(77)), "unexpected frame"},
        {"oversized", oversized, "frame larger than the bound"},
        {"truncated and stalled", truncated, "timed out"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh authenticated connection. After that connection closes, the
        // activated board must still answer, showing that only one connection ended.
        RawClient raw(port_);
        ASSERT_EQ(raw.Authenticate(true), FrameType::AuthAccepted);
        raw.Send(c.bytes);
        EXPECT_TRUE(raw.ClosedWithin(30s));
        EXPECT_TRUE(LogShows(c.logged));
        BStr echoed;
        const BStr text(L"still here");
        EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
    }
}

TEST_F(RemotingTest, ADroppedConnectionReleasesItsObjects)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawClient raw(port_);
    ASSERT_EQ(raw.Authenticate(true), FrameType::AuthAccepted);
    WireWriter create;
    create.Guid(CLSID_TestBoard);
    create.Guid(ITestBoard::Iid);
    // The raw connection creates a second object itself, and the Created reply starts with the
    // HRESULT.
    raw.Send(create.Finish(FrameType::Create));
    FrameType type{};
    std::string body;
    ASSERT_EQ(raw.Read(&type, &body), FrameStatus::Ok);
    ASSERT_EQ(type, FrameType::Created);
    EXPECT_EQ(WireReader(body).I32(), S_OK);
    int32_t live = 0;
    ASSERT_EQ(board->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2);

    // Dropping the socket without releasing must make the server free that object. The loop polls
    // every 20 ms for up to 30 s until only the board's object remains.
    raw.Drop();
    for (const Deadline end = After(30s); live != 1 && std::chrono::steady_clock::now() < end;)
    {
        std::this_thread::sleep_for(20ms);
        board->LiveObjects(&live);
    }
    EXPECT_EQ(live, 1);
}

TEST_F(RemotingTest, ACallWhoseServerEndsFailsAtOnce)
{
    ComPtr<ITestBoard> board = Activate();
    ComPtr<ITestBoard> idle = Activate();
    ASSERT_TRUE(board && idle);
    EXPECT_FALSE(ConnectionClosed(idle.get())) << "the server runs";
    // Ended from outside in the middle of a call that does not end by itself ...
    HeldCall held(board.get(), home_.Path() + "/hold");
    ASSERT_TRUE(held.Running());
    // SIGKILL leaves the server no chance to answer, so the client must notice the closed socket
    // itself.
    kill(servers_[0], SIGKILL);
    EXPECT_EQ(held.Release(), RPC_E_DISCONNECTED) << "the call waited out its own bound";
    BStr echoed;
    // A disconnected proxy fails at once with the same code rather than reconnecting.
    EXPECT_EQ(board->Echo(nullptr, echoed.Out()), RPC_E_DISCONNECTED) << "a broken connection stays broken";
    EXPECT_TRUE(ConnectionClosed(board.get()));
    // A connection that made no call since is found closed too, before any call fails on it; the
    // bound only keeps a fault from hanging the test.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!ConnectionClosed(idle.get()) && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(ConnectionClosed(idle.get()));

    // ... or by its own method, which never answers: the next activation starts a new server, which
    // tells another process.
    ComPtr<ITestBoard> again = Activate();
    ASSERT_TRUE(again);
    // The restarted server is a different process from the first activation's.
    EXPECT_NE(servers_.back(), servers_.front());
    EXPECT_NE(ServerProcessOf(again.get()), ServerProcessOf(board.get()));
    const auto start = std::chrono::steady_clock::now();
    // Exit never answers, so the call must end when the server process does.
    EXPECT_EQ(again->Exit(), RPC_E_DISCONNECTED);
    // Not the call's own bound of ten minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

TEST_F(RemotingTest, ABoundCallEndsWhenItIsGivenUpOrItsOwnWaitRunsOut)
{
    // Given up from another thread while its answer is awaited: at once, and its connection closes.
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    // One CallBound is shared: the caller thread makes its call inside a Scope of it, and the main
    // thread gives it up.
    CallBound bound;
    HRESULT during = S_OK;
    std::thread caller(
        [&]
        {
            const CallBound::Scope scope(bound);
            int32_t onMain = 0;
            int32_t overlapped = 0;
            during = board->Serial(60000, &onMain, &overlapped);
        });
    // Spins until the call is actually waiting, so GiveUp cannot land before the call has started.
    while (!bound.Waiting())
    {
        std::this_thread::sleep_for(1ms);
    }
    bound.GiveUp();
    caller.join();
    EXPECT_EQ(during, RPC_E_DISCONNECTED);
    BStr echoed;
    EXPECT_EQ(board->Echo(nullptr, echoed.Out()), RPC_E_DISCONNECTED) << "no answer is taken late";

    // A bound given up sends nothing more, and closes the connection it was offered.
    Kill(servers_[0]);
    ComPtr<ITestBoard> other = Activate();
    ASSERT_TRUE(other);
    {
        const CallBound::Scope scope(bound);
        EXPECT_EQ(other->Echo(nullptr, echoed.Out()), RPC_E_DISCONNECTED);
    }
    EXPECT_EQ(other->Echo(nullptr, echoed.Out()), RPC_E_DISCONNECTED);

    // Its own answer wait, far shorter than the settings' bound of 20 s.
    ComPtr<ITestBoard> bounded = Activate();
    ASSERT_TRUE(bounded);
    // A 200 ms answer wait ends the same long Serial call with RPC_E_TIMEOUT well inside 15 s.
    // That connection is then closed for later calls.
    CallBound shortWait(200ms);
    const CallBound::Scope scope(shortWait);
    int32_t onMain = 0;
    int32_t overlapped = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bounded->Serial(60000, &onMain, &overlapped), RPC_E_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(bounded->Echo(nullptr, echoed.Out()), RPC_E_DISCONNECTED);
}

TEST_F(RemotingTest, CallsOfTwoClientsRunOneAtATimeOnTheMainThread)
{
    ComPtr<ITestBoard> boards[2] = {Activate(), Activate()};
    ASSERT_TRUE(boards[0] && boards[1]);
    // For each client and call: whether the call ran on the server's main thread, and whether it
    // overlapped another call.
    int32_t onMain[2][6] = {};
    int32_t overlapped[2][6] = {};
    std::vector<std::thread> clients;
    for (int c = 0; c < 2; ++c)
    {
        clients.emplace_back(
            [&, c]
            {
                // Six Serial calls per client, run from two threads at once, so any interleaving
                // on the server would show as an overlap.
                for (int i = 0; i < 6; ++i)
                {
                    EXPECT_EQ(boards[c]->Serial(15, &onMain[c][i], &overlapped[c][i]), S_OK);
                }
            });
    }
    for (std::thread& client : clients)
    {
        client.join();
    }
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(onMain[c][i], 1);
            EXPECT_EQ(overlapped[c][i], 0);
        }
    }
}

TEST_F(RemotingTest, AnIdleServerEndsOnceItsLastClientHasGone)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const int32_t pid = servers_[0];
    // The server must still be running 600 ms later while this client holds an object.
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(ProcessGone(pid)) << "ended while a client held an object";
    // Releasing the last reference lets the idle server exit. The loop polls every 20 ms for up to
    // 30 s.
    board.Reset();
    bool gone = false;
    for (const Deadline end = After(30s); !gone && std::chrono::steady_clock::now() < end;)
    {
        std::this_thread::sleep_for(20ms);
        gone = ProcessGone(pid);
    }
    EXPECT_TRUE(gone);
}

TEST(ServerRegistration, RegServerWritesTheClassAndAnOwnerOnlyKey)
{
    // This test has no fixture, so TempHome supplies its own home.
    const TempHome home;
    // The port the server records in its local-server entry, checked below.
    setenv("PLANDECK_TEST_PORT", "47999", 1);
    std::string program = PLANDECK_COM_TEST_SERVER;
    // With /regserver the server registers itself and exits with status 0 instead of serving.
    std::string word = "/regserver";
    char* argv[] = {program.data(), word.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    CLSID clsid = GUID_NULL;
    // Registration must write the ProgID mapping, the local-server entry with program and port,
    // the interface name, and an owner-only key file.
    EXPECT_EQ(CLSIDFromProgID(L"Plandeck.TestBoard", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestBoard);
    LocalServerEntry entry;
    ASSERT_EQ(FindLocalServer(CLSID_TestBoard, &entry), S_OK);
    EXPECT_EQ(entry.program, program);
    EXPECT_EQ(entry.port, 47999);
    std::wstring name;
    EXPECT_EQ(LookupInterface(ITestBoard::Iid, &name, nullptr), S_OK);
    EXPECT_EQ(name, L"ITestBoard");
    struct stat info
    {
    };
    ASSERT_EQ(stat(InstallationKeyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// What the server answers a creation of the class, asked on a connection of its own while this
// thread (the serving one) runs the queued calls.
HRESULT CreateOverTheWire(uint16_t port, const CLSID& clsid)
{
    // Stays E_UNEXPECTED if authentication, the send or the read fails, or if the reply is not
    // Created.
    HRESULT answer = E_UNEXPECTED;
    // Atomic because the peer thread sets it while this thread reads it in the loop.
    std::atomic<bool> done{false};
    std::thread peer(
        [&]
        {
            RawClient client(port);
            if (client.Authenticate(true) == FrameType::AuthAccepted)
            {
                WireWriter create;
                create.Guid(clsid);
                create.Guid(ITestBoard::Iid);
                FrameType type{};
                std::string body;
                if (client.Send(create.Finish(FrameType::Create)) &&
                    client.Read(&type, &body) == FrameStatus::Ok && type == FrameType::Created)
                {
                    WireReader in(body);
                    answer = in.I32();
                }
            }
            done = true;
        });
    // Pumps this thread's message queue for up to 5 s, until the peer has its answer.
    for (const Deadline end = After(5s); !done && std::chrono::steady_clock::now() < end;)
    {
        MSG message{};
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        {
            DispatchMessage(&message);
        }
        std::this_thread::sleep_for(5ms);
    }
    // join still waits for the peer after the 5 s, since the peer writes answer and done, which
    // live on this frame.
    peer.join();
    return answer;
}

TEST_F(RemotingTest, ClassesRegisteredOnOnePortShareItsListener)
{
    // A second class id. Its registry entry names the fixture's port and a program that does not
    // exist, so only this process can serve it.
    constexpr CLSID kSecondBoard = {
        0x3E0A5C11, 0x1B7D, 0x4F20, {0x9A, 0x61, 0x52, 0x0C, 0x7E, 0x33, 0xD4, 0x08}};
    Registry::Edit(HKEY_CLASSES_ROOT, [&](RegistryTree& classes)
                   { WriteLocalServer(classes, kSecondBoard, L"/nonexistent/program", port_); });
    // One factory registered for both classes. Its own reference is released once registration is
    // done.
    ClassFactory* factory = ClassFactory::For<TestBoardObject>();
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(
        CoRegisterClassObject(CLSID_TestBoard, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &first),
        S_OK);
    ASSERT_EQ(CoRegisterClassObject(kSecondBoard, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &second),
              S_OK);
    uint32_t again = 0;
    EXPECT_EQ(CoRegisterClassObject(kSecondBoard, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &again),
              RPC_S_DUPLICATE_ENDPOINT_HR)
        << "one class is served once";
    factory->Release();
    // Each served class holds a lock file named for its class and port.
    EXPECT_TRUE(FileLock::IsHeld(ServingLockFile(kSecondBoard, port_)));

    EXPECT_EQ(CreateOverTheWire(port_, CLSID_TestBoard), S_OK);
    EXPECT_EQ(CreateOverTheWire(port_, kSecondBoard), S_OK);

    // Revoking one class leaves the other served on the same listener.
    ASSERT_EQ(CoRevokeClassObject(first), S_OK);
    EXPECT_FALSE(FileLock::IsHeld(ServingLockFile(CLSID_TestBoard, port_)));
    // After revoking the first class, the listener answers REGDB_E_CLASSNOTREG for it and goes on
    // serving the second.
    EXPECT_EQ(CreateOverTheWire(port_, CLSID_TestBoard), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateOverTheWire(port_, kSecondBoard), S_OK);

    // The last one stops listening.
    ASSERT_EQ(CoRevokeClassObject(second), S_OK);
    EXPECT_FALSE(FileLock::IsHeld(ServingLockFile(kSecondBoard, port_)));
    Socket socket;
    std::string error;
    // With both classes revoked the listener is closed, so a TCP connect fails within 1 s.
    EXPECT_NE(ConnectTcp("127.0.0.1", port_, 1s, &socket, &error), ConnectResult::Connected);
}

// A second program that serves a class already served (a second client of the installation, with
// its automation classes) starts serving at once: on a port of its own it holds that port's lock
// beside the first one's; on the first one's port it gives up at once, and the first goes on serving.
TEST_F(RemotingTest, ASecondProgramServingAServedClassWaitsForNothing)
{
    ComPtr<ITestBoard> first = Activate();
    ASSERT_TRUE(first);
    ASSERT_TRUE(FileLock::IsHeld(ServingLockFile(CLSID_TestBoard, port_)));
    struct Case
    {
        const char* what;
        uint16_t port;
        HRESULT served;
    };
    // FreePort supplies an unused port for the first case; the second case reuses the running
    // server's port.
    const Case cases[] = {
        {"a port of its own", FreePort(), S_OK},
        {"the first one's port", port_, RPC_S_DUPLICATE_ENDPOINT_HR},
    };
    ClassFactory* factory = ClassFactory::For<TestBoardObject>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case points the class's registry entry at c.port before registering.
        Registry::Edit(HKEY_CLASSES_ROOT, [&](RegistryTree& classes)
                       { WriteLocalServer(classes, CLSID_TestBoard, L"/nonexistent/program", c.port); });
        uint32_t cookie = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            CoRegisterClassObject(CLSID_TestBoard, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            c.served);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "it waited for the first one";
        // Only a successful registration is probed, revoked, and checked for its released lock.
        if (c.served == S_OK)
        {
            EXPECT_TRUE(FileLock::IsHeld(ServingLockFile(CLSID_TestBoard, c.port)));
            EXPECT_EQ(CreateOverTheWire(c.port, CLSID_TestBoard), S_OK);
            ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
            EXPECT_FALSE(FileLock::IsHeld(ServingLockFile(CLSID_TestBoard, c.port)));
        }
        // Whatever the case, the first server still holds its lock and its one live object.
        EXPECT_TRUE(FileLock::IsHeld(ServingLockFile(CLSID_TestBoard, port_)));
        int32_t live = 0;
        EXPECT_EQ(first->LiveObjects(&live), S_OK) << "the first one stopped serving";
        EXPECT_EQ(live, 1);
    }
    factory->Release();
}

} // namespace
