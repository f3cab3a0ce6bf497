// What a server holds for its connections: a long call's memory goes back once it has been read and
// run, what all connections hold together of the calls they have read is bounded and reading goes on
// as calls run, and a new client gets in, and gets its object, while another client's call runs.

#include "ProcStatus.h"
#include "RemotingFixture.h"

#include <algorithm>
#include <atomic>
#include <future>

namespace
{

long ResidentKib(int32_t pid)
{
    return ProcStatusKib(pid, "VmRSS");
}

// A client that counts what the server has taken of a call as it sends it.
class CountingSender : public RawBoardClient
{
public:
    using RawBoardClient::RawBoardClient;

    // Sends `frame` piece by piece, each within the time; false when the server stopped taking it.
    bool SendCounted(const std::string& frame, std::atomic<size_t>* taken, std::chrono::milliseconds wait)
    {
        constexpr size_t kPiece = 64u << 10;
        for (size_t at = 0; at < frame.size(); at += kPiece)
        {
            const size_t piece = std::min(kPiece, frame.size() - at);
            if (SendAll(socket_, frame.data() + at, piece, After(wait)) != IoResult::Done)
            {
                return false;
            }
            *taken += piece;
        }
        return true;
    }
};

// What the server has taken once it takes no more: the count, once it has not grown for a while.
size_t Settled(const std::atomic<size_t>& taken)
{
    size_t last = taken;
    auto still = std::chrono::steady_clock::now();
    for (const Deadline end = After(30s); std::chrono::steady_clock::now() < end;)
    {
        std::this_thread::sleep_for(20ms);
        const size_t now = taken;
        if (now != last)
        {
            last = now;
            still = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - still >= 500ms)
        {
            break;
        }
    }
    return last;
}

TEST_F(RemotingTest, LongCallsLeaveNothingBehindOnceTheyHaveRun)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    ComPtr<ITestBoard> keeper = Activate();
    ASSERT_TRUE(keeper);
    const int32_t server = servers_[0];
    std::vector<ComPtr<ITestBoard>> boards;
    for (int i = 0; i < 4; ++i)
    {
        boards.push_back(Activate());
        ASSERT_TRUE(boards.back());
    }
    const long before = ResidentKib(server);

    // 60 MiB on the wire each, and an answer of one unit.
    const BStr text(std::wstring(30u << 20, L'a'));
    for (const ComPtr<ITestBoard>& board : boards)
    {
        BStr repeated;
        ASSERT_EQ(board->Repeat(text.get(), 1, repeated.Out()), S_OK);
        EXPECT_EQ(repeated.ToWide(), L"a");
    }
    // What stays is a few KiB; a single buffer left behind by one of the calls (the frame as read or
    // the text, 60 MiB each) would be several times the bound.
    constexpr long kBoundKib = 8 * 1024;
    EXPECT_RESIDENT_GROWTH_BELOW(ResidentKib(server) - before, kBoundKib)
        << "KiB more while the four connections that sent 60 MiB each stay open";

    boards.clear();
    int32_t live = 0;
    for (const Deadline end = After(30s); live != 1 && std::chrono::steady_clock::now() < end;)
    {
        ASSERT_EQ(keeper->LiveObjects(&live), S_OK);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(live, 1) << "the four connections did not end";
    EXPECT_RESIDENT_GROWTH_BELOW(ResidentKib(server) - before, kBoundKib) << "KiB more once they have ended";
}

TEST_F(RemotingTest, WhatAllConnectionsHoldOfTheirCallsIsBoundedAndReadingGoesOnAsTheyRun)
{
    setenv("PLANDECK_TEST_FRAME_MS", "20000", 1);
    setenv("PLANDECK_TEST_HELD_BYTES", "1048576", 1);
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    HeldCall held(board.get(), home_.Path() + "/hold");
    ASSERT_TRUE(held.Running());

    // The running call holds what was read of it: a call of another client that would take the
    // connections past their bound is not read; it waits in its socket (48 MiB, more than the
    // sockets between the two hold) ...
    CountingSender other(port_);
    const std::string call = other.RepeatCall(24u << 20);
    std::atomic<size_t> taken{0};
    std::future<bool> sent =
        std::async(std::launch::async, [&] { return other.SendCounted(call, &taken, 60s); });
    // The sockets between the two hold a few MiB and the server at most its bound: the client can
    // send no more, far short of its call.
    const size_t stalled = Settled(taken);
    EXPECT_LT(stalled, call.size() / 2) << "bytes of a call beyond the bound were read";
    EXPECT_EQ(sent.wait_for(0s), std::future_status::timeout) << "a call beyond the bound was read";

    // ... until the running call has given back what it held: then it is read, although it is
    // longer than the whole bound, and answered.
    EXPECT_EQ(held.Release(), S_OK);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(other.AnswerWithin(30s), S_OK);
}

TEST_F(RemotingTest, ANewClientGetsItsObjectWhileAnotherClientsCallRuns)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    HeldCall held(board.get(), home_.Path() + "/hold");
    ASSERT_TRUE(held.Running());

    ComPtr<ITestBoard> newcomer;
    EXPECT_EQ((CreateRemote<ITestBoard, TestBoardProxy>(CLSID_TestBoard, L"", &newcomer)), S_OK);
    EXPECT_EQ(held.Release(), S_OK) << "the call ended before the newcomer had its object";
    ASSERT_TRUE(newcomer);
    int32_t live = 0;
    EXPECT_EQ(newcomer->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2);
}

} // namespace
