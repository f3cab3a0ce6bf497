#include "framework/KVServerCalls.h"

#include "framework/KVServerWait_FRM.h"

#include "com/Apartment.h"
#include "com/CallBound.h"
#include "com/HResult.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/rtl/SysExceptions.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

struct TKVBackgroundCall
{
    explicit TKVBackgroundCall(std::chrono::milliseconds prmWait) : Bound(prmWait) {}

    CallBound Bound;
    std::thread Thread;
    int Answer = 0;
    std::int32_t Failure = 0;
};

namespace
{

using Clock = std::chrono::steady_clock;

// The work of a call on a thread of its own: in the apartment activation asks for, within the
// bound, and no exception escapes the thread.
void RunBound(CallBound& prmBound, const std::function<void()>& prmWork) noexcept
{
    const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
        const CallBound::Scope scope(prmBound);
        try
        {
            prmWork();
        }
        catch (...)
        {
            // The call's own code stays as its transport left it: a failure.
        }
    }
    if (entered)
    {
        CoUninitialize();
    }
}

// The end of the work the window thread waits for.
class TDone
{
public:
    void Set()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }
    bool Get()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    bool WaitFor(std::chrono::milliseconds prmWait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, prmWait, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// The worker of one call the window thread waits for: it is joined however the wait ends, given up
// first when the wait itself failed.
class TWorker
{
public:
    TWorker(CallBound& prmBound, const std::function<void()>& prmTransport, TDone& prmDone)
        : bound_(prmBound), thread_(
                                [&prmBound, &prmTransport, &prmDone]
                                {
                                    RunBound(prmBound, prmTransport);
                                    prmDone.Set();
                                    Application->Wake();
                                })
    {
    }
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;
    ~TWorker()
    {
        if (std::uncaught_exceptions() > 0)
        {
            bound_.GiveUp();
        }
        thread_.join();
    }

private:
    CallBound& bound_;
    std::thread thread_;
};

// The window thread's side of a wait: the application's hold, the hourglass, the wait window.
class TWindowWait
{
public:
    explicit TWindowWait(int& prmWaiting) : waiting_(prmWaiting), cursor_(crHourGlass)
    {
        ++waiting_;
        Application->BeginWait();
    }
    TWindowWait(const TWindowWait&) = delete;
    TWindowWait& operator=(const TWindowWait&) = delete;
    ~TWindowWait()
    {
        window_.reset();
        Application->EndWait();
        --waiting_;
    }

    // One turn: the window once the call has been out long enough, and the user's give-up.
    void Turn(CallBound& prmBound, const String& prmServer, std::chrono::milliseconds prmWaited)
    {
        if (!window_ && prmWaited >= TKVServerCalls::WindowAfter)
        {
            window_.reset(Forms::Create<TKVServerWaitForm>(nullptr));
            window_->ShowWaited(prmServer, static_cast<int>(prmWaited.count()));
            Application->ShowWaitForm(window_.get());
        }
        if (!window_)
        {
            return;
        }
        if (window_->GivenUp() && !prmBound.GivenUp())
        {
            prmBound.GiveUp();
        }
        window_->ShowWaited(prmServer, static_cast<int>(prmWaited.count()));
    }

private:
    int& waiting_;
    TCursorScope cursor_;
    std::unique_ptr<TKVServerWaitForm> window_;
};

} // namespace

TKVServerCalls::TKVServerCalls(std::function<String()> Server) : server_(std::move(Server)) {}

TKVServerCalls::~TKVServerCalls()
{
    alive_.reset();
    for (const std::shared_ptr<TKVBackgroundCall>& call : background_)
    {
        call->Bound.GiveUp();
    }
    for (const std::shared_ptr<TKVBackgroundCall>& call : background_)
    {
        if (call->Thread.joinable())
        {
            call->Thread.join();
        }
    }
}

bool TKVServerCalls::Run(const std::function<void()>& Transport)
{
    ++made_;
    if (Application == nullptr)
    {
        Transport();
        return true;
    }
    const Clock::time_point start = Clock::now();
    CallBound bound;
    TDone done;
    std::unique_ptr<TWorker> worker;
    try
    {
        worker = std::make_unique<TWorker>(bound, Transport, done);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the call waits on this one, as it would without any.
        Transport();
        return true;
    }
    if (!done.WaitFor(LoopAfter))
    {
        TWindowWait wait(waiting_);
        while (!done.Get())
        {
            Application->HandleMessage();
            wait.Turn(bound, server_ ? server_() : String(),
                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
        }
    }
    worker.reset();
    return !bound.GivenUp();
}

void TKVServerCalls::Ask(std::function<int()> Question, TAnswered Answered)
{
    const auto ask = [](TKVBackgroundCall& prmCall, const std::function<int()>& prmQuestion)
    {
        AskHere(prmQuestion,
                [&prmCall](int prmAnswer, std::int32_t prmFailure)
                {
                    prmCall.Answer = prmAnswer;
                    prmCall.Failure = prmFailure;
                });
    };
    if (Application == nullptr)
    {
        AskHere(Question, Answered);
        return;
    }
    auto call = std::make_shared<TKVBackgroundCall>(PollWait());
    background_.push_back(call);
    const TAnswered told = Answered;
    try
    {
        call->Thread = std::thread(
            [this, call, ask, question = std::move(Question), answered = std::move(Answered),
             alive = std::weak_ptr<bool>(alive_)]() mutable
            {
                RunBound(call->Bound, [&] { ask(*call, question); });
                question = nullptr; // what it holds goes on this thread, before the answer is told
                Application->Post(
                    [this, call, answered, alive]
                    {
                        if (!alive.expired())
                        {
                            Finished(call);
                            answered(call->Answer, call->Failure);
                        }
                    });
            });
    }
    catch (const std::system_error&)
    {
        // Not asked: a failure like any other, and the next tick asks again.
        background_.remove(call);
        told(0, E_OUTOFMEMORY);
    }
}

void TKVServerCalls::AskHere(const std::function<int()>& Question, const TAnswered& Answered)
{
    int answer = 0;
    std::int32_t failure = 0;
    try
    {
        answer = Question();
    }
    catch (const EOleSysError& error)
    {
        failure = error.ErrorCode != 0 ? error.ErrorCode : E_FAIL;
    }
    catch (...)
    {
        failure = E_FAIL;
    }
    Answered(answer, failure);
}

void TKVServerCalls::Finished(const std::shared_ptr<TKVBackgroundCall>& Call)
{
    if (Call->Thread.joinable())
    {
        Call->Thread.join();
    }
    background_.remove(Call);
}

std::chrono::milliseconds TKVServerCalls::PollWait()
{
    if (const char* text = std::getenv("KVCLIENT_POLL_WAIT_MS"))
    {
        try
        {
            const long value = std::stol(text);
            if (value > 0)
            {
                return std::chrono::milliseconds(value);
            }
        }
        catch (const std::exception&)
        {
            // Not a number: the default.
        }
    }
    return std::chrono::milliseconds(5000);
}
