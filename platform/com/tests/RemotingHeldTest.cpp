// What a server holds for its connections: a long call's memory goes back once it has been read and
// run, what all connections hold together of the calls they have read is bounded and reading goes on
// as calls run, and a new client gets in, and gets its object, while another client's call runs.

#include "ProcStatus.h"
#include "RemotingFixture.h"

#include <future>

namespace
{

long ResidentKib(int32_t pid)
{
    return ProcStatusKib(pid, "VmRSS");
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
    EXPECT_RESIDENT_GROWTH_BELOW(ResidentKib(server) - before, 64 * 1024)
        << "KiB more while the four connections that sent 60 MiB each stay open";

    boards.clear();
    int32_t live = 0;
    for (const Deadline end = After(30s); live != 1 && std::chrono::steady_clock::now() < end;)
    {
        ASSERT_EQ(keeper->LiveObjects(&live), S_OK);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(live, 1) << "the four connections did not end";
    EXPECT_RESIDENT_GROWTH_BELOW(ResidentKib(server) - before, 64 * 1024) << "KiB more once they have ended";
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
    RawBoardClient other(port_);
    const std::string call = other.RepeatCall(24u << 20);
    std::future<bool> sent = std::async(std::launch::async, [&] { return other.SendWithin(call, 60s); });
    EXPECT_EQ(sent.wait_for(1s), std::future_status::timeout) << "a call beyond the bound was read";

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
