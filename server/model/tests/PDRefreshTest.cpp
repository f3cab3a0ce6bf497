// The refresh thread under the test back end, whose pass is a hook. These tests are also run under
// ThreadSanitizer: every value a pass and the test share is an atomic or sits behind a lock.
#include "model/tests/support/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace
{
std::unique_ptr<TestDatabase> Database(int prmRefreshRate)
{
    auto db = std::make_unique<TestDatabase>();
    db->SetNetListRefreshRate(prmRefreshRate);
    return db;
}

template <class Condition> bool WaitUntil(Condition prmCondition, std::chrono::milliseconds prmTimeout)
{
    const auto end = std::chrono::steady_clock::now() + prmTimeout;
    while (!prmCondition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}
} // namespace

TEST(PDRefresh, NotStartedWithARateOfZero)
{
    auto db = Database(0);
    EXPECT_FALSE(db->StartRefreshThread());
    db->RequestRefresh();
    EXPECT_FALSE(db->WaitForPasses(1, 50ms));
}

TEST(PDRefresh, ARequestCutsTheWaitAndTheDatabaseStopsTheThread)
{
    auto db = Database(300);
    ASSERT_TRUE(db->StartRefreshThread());
    EXPECT_FALSE(db->StartRefreshThread()) << "started once";
    ASSERT_TRUE(db->WaitForPasses(1, 5s));
    // Without a request the next pass is 300 s away.
    EXPECT_FALSE(db->WaitForPasses(2, 1500ms));
    // The bounds below are far under the 300 s a missed request or stop would cost, and leave a busy
    // machine its room.
    auto requested = std::chrono::steady_clock::now();
    db->RequestRefresh();
    ASSERT_TRUE(db->WaitForPasses(2, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - requested, 60s);
    EXPECT_FALSE(db->WaitForPasses(3, 1500ms)) << "a request starts one pass, not a run of them";

    // The thread is waiting out its 300 s: going away must not wait for them.
    auto stopping = std::chrono::steady_clock::now();
    db.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 60s);
}

TEST(PDRefresh, AFailingPassDoesNotEndTheCycle)
{
    auto db = Database(300);
    std::atomic<int> calls{0};
    db->SetApplyNetList(
        [&calls]
        {
            if (++calls == 1)
                throw std::runtime_error("ERP unreachable");
        });
    ASSERT_TRUE(db->StartRefreshThread());
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }, 5s));
    db->RequestRefresh();
    ASSERT_TRUE(db->WaitForPasses(1, 5s)) << "the second pass ran and ended";
    EXPECT_EQ(calls.load(), 2);
}

TEST(PDRefresh, StoppingWaitsForTheRunningPassAndStartsNoOther)
{
    std::atomic<int> passes{0};
    std::atomic<bool> inPass{false};
    std::atomic<bool> release{false};
    auto db = Database(1);
    db->SetApplyNetList(
        [&]
        {
            inPass = true;
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            ++passes;
            // The pass writes what the interface's calls read.
            db->SetLastRefresh(HCDateTimeEx::FromUnixSeconds(1709539506 + passes.load()));
            db->SetLastRefreshError(PDException(E_FAIL, L"pass " + std::to_wstring(passes.load())));
        });
    ASSERT_TRUE(db->StartRefreshThread());
    ASSERT_TRUE(WaitUntil([&] { return inPass.load(); }, 5s));
    // Readers on this thread while the pass runs.
    EXPECT_TRUE(db->GetLastRefresh().IsNull());
    EXPECT_EQ(db->GetLastRefreshErrorCode(), 0);
    EXPECT_EQ(db->GetLastRefreshErrorText(), L"");
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(100ms);
            release = true;
        });
    db->StopRefresh(); // returns once the running pass has ended
    EXPECT_EQ(passes.load(), 1);
    EXPECT_EQ(db->GetLastRefresh(), HCDateTimeEx::FromUnixSeconds(1709539507));
    EXPECT_EQ(db->GetLastRefreshErrorCode(), E_FAIL);
    EXPECT_EQ(db->GetLastRefreshErrorText(), L"pass 1");
    releaser.join();
    std::this_thread::sleep_for(1500ms); // more than one wait of a rate of 1 s
    EXPECT_EQ(passes.load(), 1);
    EXPECT_FALSE(db->StartRefreshThread()) << "a stopped database does not start again";
    db.reset();
    EXPECT_EQ(passes.load(), 1);
}

TEST(PDRefresh, PassesFollowAtTheRate)
{
    auto db = Database(1);
    ASSERT_TRUE(db->StartRefreshThread());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(db->WaitForPasses(3, 10s));
    // Two waits of a second each between three passes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);
}
