// How answers reach their callers: an answer of any length arrives, one longer than the client accepts
// is refused with its cause; a client that does not read its answers holds up nobody else, holds
// little of the server, and loses its connection once it has taken nothing for the bound.

#include "ProcStatus.h"
#include "RemotingFixture.h"

#include "base/Utf.h"
#include "com/ErrorInfo.h"

#include <atomic>
#include <future>

namespace
{

constexpr char kStallLine[] = "the client does not take its answers";

class RemotingAnswersTest : public RemotingTest
{
protected:
    size_t Count(const std::string& text) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        {
            ++count;
        }
        return count;
    }

    // The log, once it holds `text` that many times, at most the time.
    bool LogShowsWithin(const std::string& text, size_t times, std::chrono::milliseconds wait) const
    {
        for (const Deadline end = After(wait); std::chrono::steady_clock::now() < end;)
        {
            if (Count(text) >= times)
            {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

// A client that asks for an answer, reads the first bytes of it and hangs up.
class HangingUp : public RawBoardClient
{
public:
    using RawBoardClient::RawBoardClient;

    void ReadAndHangUp(const std::string& call, size_t bytes)
    {
        ASSERT_TRUE(Send(call));
        ASSERT_TRUE(AnswerArrives(20s)) << "the answer never began";
        std::vector<char> buffer(64u << 10);
        for (size_t read = 0; read < bytes;)
        {
            const ssize_t got = recv(socket_.Fd(), buffer.data(), std::min(buffer.size(), bytes - read), 0);
            if (got <= 0)
            {
                break;
            }
            read += static_cast<size_t>(got);
        }
        Drop();
    }
};

// No run of these tests reaches this bound of the server's: a client that stops reading is closed only
// when a test asks for it, and an answer that waited for that would not come within the call bound.
constexpr char kNeverTaken[] = "600000";

// A client stops reading a long answer; while it stays stopped, another client's calls are answered.
TEST_F(RemotingAnswersTest, AClientThatStopsReadingHoldsUpNobody)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    setenv("PLANDECK_TEST_TAKE_MS", kNeverTaken, 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawBoardClient stopped(port_);
    // 32 MB of answer: far more than the sockets between the two hold.
    ASSERT_TRUE(stopped.Send(stopped.EchoCall(16u << 20)));
    ASSERT_TRUE(stopped.AnswerArrives(20s)) << "the long answer never began";

    const BStr text(L"still here");
    for (int call = 0; call < 20; ++call)
    {
        BStr echoed;
        ASSERT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
        EXPECT_EQ(echoed.ToWide(), L"still here");
    }
    // Once it reads again, it takes its answer to the end.
    EXPECT_TRUE(stopped.EndsWithin(30s));
    BStr echoed;
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
}

// Clients that hang up in the middle of a long answer, again and again and several at once, some
// while the server writes the first of it itself and some once the rest is left to the writer: the
// server goes on answering another client throughout. The first of them hangs up once the server
// has written the first part of its answer, and the server leaves the rest to the writer only after
// that connection's thread has ended: a writer started for it then would never be joined.
TEST_F(RemotingAnswersTest, ClientsThatHangUpInALongAnswerLeaveTheServerAnswering)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    setenv("PLANDECK_TEST_HOLD_FIRST_PART_MS", "20000", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const int32_t server = servers_[0];
    {
        RawBoardClient first(port_);
        ASSERT_TRUE(first.Send(first.EchoCall(4u << 20)));
        ASSERT_TRUE(LogShows("holding an answer after its first part")) << Log();
        first.Drop();
        ASSERT_TRUE(LogShows("the held answer's connection has ended")) << Log();
    }

    std::atomic<bool> done{false};
    std::future<int> calls = std::async(std::launch::async,
                                        [&]
                                        {
                                            const BStr text(L"still here");
                                            int answered = 0;
                                            while (!done)
                                            {
                                                BStr echoed;
                                                if (board->Echo(text.get(), echoed.Out()) != S_OK)
                                                {
                                                    return -1;
                                                }
                                                ++answered;
                                            }
                                            return answered;
                                        });
    // 8 MB of answer each, more than the sockets between the two hold; each client reads a part of
    // it that grows from none to more than the sockets hold, then hangs up.
    constexpr int kRounds = 8;
    constexpr int kAtOnce = 4;
    for (int round = 0; round < kRounds && !ProcessGone(server); ++round)
    {
        std::vector<std::future<void>> clients;
        for (int client = 0; client < kAtOnce; ++client)
        {
            const size_t part = static_cast<size_t>(round * kAtOnce + client) * (256u << 10);
            clients.push_back(std::async(std::launch::async,
                                         [this, part]
                                         {
                                             HangingUp hangingUp(port_);
                                             hangingUp.ReadAndHangUp(hangingUp.EchoCall(4u << 20), part);
                                         }));
        }
        for (std::future<void>& client : clients)
        {
            client.get();
        }
    }
    done = true;
    EXPECT_GT(calls.get(), 0) << "a call of the other client failed";
    ASSERT_FALSE(ProcessGone(server)) << "the server ended";
    const BStr text(L"still here");
    BStr echoed;
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
    EXPECT_EQ(echoed.ToWide(), L"still here");
}

// Clients that send call after call and never read: the server reads each of them only up to its
// bound, so neither its memory nor the queue ahead of other clients grows with what they send.
TEST_F(RemotingAnswersTest, ClientsThatSendWithoutReadingAreReadOnlyUpToTheirBound)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    setenv("PLANDECK_TEST_TAKE_MS", kNeverTaken, 1);
    setenv("PLANDECK_TEST_QUEUED_BYTES", "1048576", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const int32_t server = servers_[0];
    const long before = ProcStatusKib(server, "VmRSS");

    // Each call is 128 KB and its answer as much: 200 of them from each of four clients would be
    // 200 MB of calls and as much of answers.
    std::vector<std::unique_ptr<RawBoardClient>> pipelining;
    for (int client = 0; client < 4; ++client)
    {
        pipelining.push_back(std::make_unique<RawBoardClient>(port_));
        const std::string call = pipelining.back()->EchoCall(64u << 10);
        int sent = 0;
        while (sent < 200 && pipelining.back()->SendWithin(call, 500ms))
        {
            ++sent;
        }
        EXPECT_LT(sent, 200) << "client " << client << ": the server took every call it was sent";
    }

    const BStr text(L"still here");
    BStr echoed;
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
    // Each holds at most a megabyte of calls read and of answers not taken, and the call it runs.
    EXPECT_RESIDENT_GROWTH_BELOW(ProcStatusKib(server, "VmRSS") - before, 32 * 1024)
        << "KiB more while they wait";

    // Once they read again, each is answered to the end.
    for (auto& client : pipelining)
    {
        EXPECT_TRUE(client->EndsWithin(30s));
    }
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
}

// Clients that stop reading, one in a long answer, one after calls it went on sending: once each has
// taken nothing for the bound, its connection is closed and the log says why; the others are served
// on.
TEST_F(RemotingAnswersTest, ClientsThatStopReadingAreClosedAfterTheBound)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    setenv("PLANDECK_TEST_TAKE_MS", "2000", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawBoardClient inLongAnswer(port_);
    ASSERT_TRUE(inLongAnswer.Send(inLongAnswer.EchoCall(16u << 20)));
    RawBoardClient pipelining(port_);
    const std::string call = pipelining.EchoCall(64u << 10);
    for (int sent = 0; sent < 200 && pipelining.SendWithin(call, 500ms); ++sent)
    {
    }

    // Reading now would let the answers go: the end is seen in the log first.
    EXPECT_TRUE(LogShowsWithin(kStallLine, 2, 30s));
    EXPECT_TRUE(inLongAnswer.EndsWithin(30s));
    EXPECT_TRUE(pipelining.EndsWithin(30s));
    const BStr text(L"still here");
    BStr echoed;
    EXPECT_EQ(board->Echo(text.get(), echoed.Out()), S_OK);
}

// Longer than a frame may be: it travels in pieces.
constexpr int32_t kLongUnits = 34 << 20;

TEST_F(RemotingAnswersTest, AnAnswerLongerThanAFrameArrivesWhole)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    const BStr x(L"x");
    BStr repeated;
    ASSERT_EQ(board->Repeat(x.get(), kLongUnits, repeated.Out()), S_OK);
    ASSERT_EQ(repeated.Length(), static_cast<unsigned>(kLongUnits));
    EXPECT_EQ(repeated.get()[0], u'x');
    EXPECT_EQ(repeated.get()[kLongUnits - 1], u'x');
    BStr echoed;
    EXPECT_EQ(board->Echo(x.get(), echoed.Out()), S_OK);
    EXPECT_EQ(echoed.ToWide(), L"x");
}

// The client's bound: a longer answer, in one frame or in pieces, fails with a text that names its
// size and the setting, and the connection goes on with the next call.
TEST_F(RemotingAnswersTest, AnAnswerLongerThanTheClientAcceptsSaysSoAndTheConnectionGoesOn)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RemotingSettings settings = GetRemotingSettings();
    settings.maxAnswer = 1u << 20;
    SetRemotingSettings(settings);
    const BStr x(L"x");
    for (const int32_t units : {600000, kLongUnits})
    {
        SCOPED_TRACE(units);
        BStr repeated;
        EXPECT_EQ(board->Repeat(x.get(), units, repeated.Out()), E_OUTOFMEMORY);
        EXPECT_EQ(repeated.get(), nullptr);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error.has_value()) << "a bare out-of-memory";
        // The reply's own bytes and the text's.
        const std::string bytes = std::to_string(15 + 2 * static_cast<int64_t>(units));
        EXPECT_EQ(error->description, Utf8ToWide("the server's answer of " + bytes +
                                                 " bytes is larger than the 1048576 bytes this client "
                                                 "accepts (PLANDECK_MAX_ANSWER_MB)"));
        BStr echoed;
        EXPECT_EQ(board->Echo(x.get(), echoed.Out()), S_OK);
        EXPECT_EQ(echoed.ToWide(), L"x");
    }
}

} // namespace
