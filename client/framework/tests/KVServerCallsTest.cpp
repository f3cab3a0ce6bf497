// The window thread's server calls without a server: each made on a worker kept for the next one,
// the event loop turning while a long one is out and the wait window's Cancel giving it up; other
// long work waited for the same way; questions asked in the background, their outcome posted back.
#include "framework/KVServerCalls.h"
#include "framework/KVServerWait_FRM.h"
#include "testsupport/GuiTestSupport.h"

#include "com/CallBound.h"
#include "com/HResult.h"
#include "vcl/controls/TTimer.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;

TKVServerWaitForm* ShowingWaitWindow()
{
    for (int i = 0; i < Screen->FormCount(); ++i)
    {
        if (auto* window = dynamic_cast<TKVServerWaitForm*>(Screen->Forms(i));
            window != nullptr && window->Visible())
        {
            return window;
        }
    }
    return nullptr;
}

// A transport that waits until its call is given up, as one to a server that does not answer.
void UntilGivenUp()
{
    CallBound* bound = CallBound::Current();
    while (bound != nullptr && !bound->GivenUp())
    {
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace

// The kernel's number of the calling thread: unlike std::thread::id it is not reused by the next
// thread once one has ended.
pid_t ThisThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

TEST(ServerCalls, ACallThatAnswersAtOnceIsJustMadeOnTheWorkerWithinABound)
{
    TKVServerCalls calls([] { return String(L"host:1"); });
    std::vector<pid_t> ranOn;
    CallBound* bound = nullptr;
    for (int call = 0; call < 3; ++call)
    {
        EXPECT_TRUE(calls.Run(
            [&]
            {
                ranOn.push_back(ThisThread());
                bound = CallBound::Current();
            }));
    }
    EXPECT_NE(ranOn.front(), ThisThread());
    EXPECT_EQ(ranOn, std::vector<pid_t>(3, ranOn.front())) << "one worker serves one call after another";
    EXPECT_NE(bound, nullptr);
    EXPECT_EQ(calls.Made(), 3u);
    EXPECT_FALSE(calls.Waiting());
    EXPECT_EQ(ShowingWaitWindow(), nullptr);
}

// A window's timer makes a call while another is out: it takes a second worker, both end, and both
// workers are kept.
TEST(ServerCalls, ACallMadeWhileAnotherIsOutTakesASecondWorker)
{
    TKVServerCalls calls([] { return String(L"host:1"); });
    std::atomic<pid_t> outer{0};
    std::atomic<pid_t> inner{0};
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject*)
    {
        timer.SetEnabled(false);
        EXPECT_TRUE(calls.Run([&] { inner = ThisThread(); }));
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(calls.Run(
        [&]
        {
            outer = ThisThread();
            const auto giveUp = std::chrono::steady_clock::now() + 30s; // a failure, not a hang
            while (inner == 0 && std::chrono::steady_clock::now() < giveUp)
            {
                std::this_thread::sleep_for(1ms);
            }
        }));
    EXPECT_NE(inner.load(), outer.load());
    pid_t next = 0;
    calls.Run([&] { next = ThisThread(); });
    EXPECT_TRUE(next == outer || next == inner) << "a kept worker serves the next call";
    EXPECT_EQ(calls.Made(), 3u);
}

// Work that is no call (a large document's parse) runs on a worker too, the events served meanwhile
// and no wait window shown; what it raises comes back to the window thread.
TEST(ServerCalls, LongWorkAsideLetsTheEventsInAndRaisesItsFailureHere)
{
    TKVServerCalls calls([] { return String(L"host:1"); });
    std::atomic<int> ticks{0};
    bool windowShown = false;
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject*)
    {
        ++ticks;
        windowShown = windowShown || ShowingWaitWindow() != nullptr;
    };
    timer.SetEnabled(true);
    pid_t ranOn = 0;
    calls.Aside(
        [&]
        {
            ranOn = ThisThread();
            // Past the moment the wait window would show for a call.
            const auto until = std::chrono::steady_clock::now() + TKVServerCalls::WindowAfter + 100ms;
            const auto giveUp = std::chrono::steady_clock::now() + 30s; // a failure, not a hang
            while ((ticks < 3 || std::chrono::steady_clock::now() < until) &&
                   std::chrono::steady_clock::now() < giveUp)
            {
                std::this_thread::sleep_for(1ms);
            }
        });
    timer.SetEnabled(false);
    EXPECT_NE(ranOn, ThisThread());
    EXPECT_GE(ticks.load(), 3) << "the timer ticked while the work ran";
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(calls.Made(), 0u) << "no call of the server";
    EXPECT_THROW(calls.Aside([] { throw EConvertError(L"not a document"); }), EConvertError);
}

TEST(ServerCalls, ALongCallTurnsTheLoopHoldsPostedCallsAndIsGivenUpByTheWaitWindow)
{
    TKVServerCalls calls([] { return String(L"host:1"); });
    bool waiting = false;
    String said;
    TTimer cancel(nullptr);
    cancel.SetInterval(20);
    cancel.OnTimer = [&](TObject*)
    {
        waiting = waiting || calls.Waiting();
        if (TKVServerWaitForm* window = ShowingWaitWindow();
            window != nullptr && window->CancelBtn->Enabled())
        {
            said = window->MessageLabel->Caption();
            ClickAt(*window->CancelBtn, 5, 5);
        }
    };
    bool posted = false;
    Application->Post([&] { posted = true; });

    EXPECT_FALSE(calls.Run(UntilGivenUp)) << "given up";
    cancel.SetEnabled(false);
    EXPECT_TRUE(waiting) << "the timer ticked while the call was out";
    EXPECT_EQ(said.rfind(L"Waiting for Ostrel on host:1 to answer (", 0), 0u) << said;
    EXPECT_EQ(ShowingWaitWindow(), nullptr) << "the window goes with its call";
    EXPECT_FALSE(calls.Waiting());
    EXPECT_FALSE(posted) << "a posted call waits for the end of the wait";
    EXPECT_TRUE(WaitUntil([&] { return posted; }));
}

TEST(ServerCalls, AQuestionIsAskedInTheBackgroundAndItsOutcomeComesBackPosted)
{
    auto calls = std::make_unique<TKVServerCalls>([] { return String(L"host:1"); });
    std::vector<std::pair<int, std::int32_t>> told;
    const auto tell = [&](int prmAnswer, std::int32_t prmFailure)
    { told.emplace_back(prmAnswer, prmFailure); };

    calls->Ask([] { return 7; }, tell);
    EXPECT_TRUE(told.empty()) << "not told at once";
    ASSERT_TRUE(WaitUntil([&] { return told.size() == 1; }));
    calls->Ask([]() -> int { throw EOleSysError(L"no answer in time", RPC_E_TIMEOUT); }, tell);
    ASSERT_TRUE(WaitUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (std::vector<std::pair<int, std::int32_t>>{{7, 0}, {0, RPC_E_TIMEOUT}}));
    EXPECT_EQ(calls->Made(), 0u) << "a question is no call of the window thread";

    // Within the polls' wait; one still out when its asker goes is given up, and nothing is told.
    std::atomic<bool> asked{false};
    std::atomic<long long> wait{0};
    calls->Ask(
        [&]
        {
            wait = CallBound::Current()->AnswerWait().count();
            asked = true;
            UntilGivenUp();
            return 1;
        },
        tell);
    while (!asked)
    {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(wait, TKVServerCalls::PollWait().count());
    calls.reset();
    Application->ProcessMessages();
    EXPECT_EQ(told.size(), 2u);
}
