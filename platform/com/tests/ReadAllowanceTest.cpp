// The rules by which the connections of a server share what they may hold of the calls they read:
// over a bound of 1 MiB, of which long frames (over 64 KiB) may hold 768 KiB and 256 KiB are kept
// for short ones.

#include "com/ReadAllowance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace
{

constexpr size_t kKib = 1024;

class ReadAllowanceTest : public ::testing::Test
{
protected:
    // A frame of `bytes` asking for its room on a thread of its own; it holds the room once given
    // until the test lets it go. One still waiting when it goes is stopped, as by its connection's
    // end.
    struct Frame
    {
        explicit Frame(std::shared_ptr<ReadAllowance> from) : from(std::move(from)) {}
        ~Frame()
        {
            stopped = true;
            from->Wake();
            if (taken.valid())
            {
                taken.wait();
            }
        }

        const std::shared_ptr<ReadAllowance> from;
        // Its connection has closed.
        std::atomic<bool> stopped{false};
        ReadAllowance::Held held;
        std::future<bool> taken;
    };

    std::unique_ptr<Frame> Ask(size_t bytes)
    {
        auto frame = std::make_unique<Frame>(allowance_);
        Frame* raw = frame.get();
        frame->taken = std::async(std::launch::async,
                                  [raw, bytes]
                                  {
                                      bool waited = false;
                                      return raw->from->Take(
                                          raw->held, bytes, [raw] { return raw->stopped.load(); }, &waited);
                                  });
        return frame;
    }
    static bool GoesOn(Frame& frame) { return frame.taken.wait_for(10s) == std::future_status::ready; }
    static bool Waits(Frame& frame) { return frame.taken.wait_for(100ms) == std::future_status::timeout; }

    const std::shared_ptr<ReadAllowance> allowance_ = std::make_shared<ReadAllowance>(1024 * kKib);
};

TEST_F(ReadAllowanceTest, LongFramesShareTheBoundLessTheReserveInTheOrderTheyAskedAndShortOnesKeepToIt)
{
    auto first = Ask(400 * kKib);
    ASSERT_TRUE(GoesOn(*first));
    auto second = Ask(300 * kKib);
    ASSERT_TRUE(GoesOn(*second));
    // 900 KiB would be past what long frames may hold; the one after it would fit, but waits its turn.
    auto third = Ask(200 * kKib);
    EXPECT_TRUE(Waits(*third));
    auto fourth = Ask(68 * kKib);
    EXPECT_TRUE(Waits(*fourth)) << "a long frame passed one that asked before it";

    // Short frames go on meanwhile, within the reserve: the long ones that hold the rest never keep
    // a short call out, and the short ones never take what the waiting long one needs.
    std::vector<std::unique_ptr<Frame>> shorts;
    for (int i = 0; i < 4; ++i)
    {
        shorts.push_back(Ask(64 * kKib));
        ASSERT_TRUE(GoesOn(*shorts.back())) << "short frame " << i;
    }
    auto beyondReserve = Ask(64 * kKib);
    EXPECT_TRUE(Waits(*beyondReserve)) << "short frames took more than the reserve while a long one waited";

    // The first long frame has been read and its call has run: the waiting ones go on in turn, and
    // with none waiting any more short frames use what is left of the bound.
    first->held.GiveBack();
    EXPECT_TRUE(GoesOn(*third));
    EXPECT_TRUE(GoesOn(*fourth));
    EXPECT_TRUE(GoesOn(*beyondReserve));
    EXPECT_TRUE(third->taken.get() && fourth->taken.get() && beyondReserve->taken.get());
}

TEST_F(ReadAllowanceTest, AFrameLongerThanTheBoundIsReadAloneOnceNothingIsHeld)
{
    auto small = Ask(10 * kKib);
    ASSERT_TRUE(GoesOn(*small));
    auto huge = Ask(2048 * kKib);
    EXPECT_TRUE(Waits(*huge));
    // Nothing more goes on before it, or it would wait for ever under a steady stream of calls.
    auto next = Ask(kKib);
    EXPECT_TRUE(Waits(*next));

    small->held.GiveBack();
    ASSERT_TRUE(GoesOn(*huge));
    EXPECT_TRUE(huge->taken.get());
    EXPECT_TRUE(Waits(*next)) << "a frame went on while one past the bound was read";
    huge->held.GiveBack();
    EXPECT_TRUE(GoesOn(*next));
}

TEST_F(ReadAllowanceTest, AFrameWhoseConnectionClosesWhileItWaitsGivesUpItsPlaceInLine)
{
    auto holder = Ask(700 * kKib);
    ASSERT_TRUE(GoesOn(*holder));
    auto closing = Ask(300 * kKib);
    EXPECT_TRUE(Waits(*closing));
    // It would fit, but waits behind the other.
    auto behind = Ask(68 * kKib);
    EXPECT_TRUE(Waits(*behind));

    closing->stopped = true;
    allowance_->Wake();
    ASSERT_TRUE(GoesOn(*closing));
    EXPECT_FALSE(closing->taken.get());
    ASSERT_TRUE(GoesOn(*behind)) << "the closed frame still holds its place in line";
    EXPECT_TRUE(behind->taken.get());
}

} // namespace
