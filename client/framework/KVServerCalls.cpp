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
#include <exception>
#include <mutex>
#include <optional>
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

// The end of the work the window thread waits for. It lives on the window thread's stack, which may
// see it set, return and destroy it at once: the worker notifies while it holds the lock, so that it
// has let go of the object when the window thread can see the end.
class TDone
{
public:
    void Set()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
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
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

} // namespace

// A thread that runs the window thread's calls one at a time, kept for the next one.
class TKVCallWorker
{
public:
    TKVCallWorker() : thread_([this] { Serve(); }) {}
    TKVCallWorker(const TKVCallWorker&) = delete;
    TKVCallWorker& operator=(const TKVCallWorker&) = delete;
    ~TKVCallWorker()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Runs Job next; the worker serves no other one now.
    void Start(std::function<void()> prmJob)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(prmJob);
        }
        changed_.notify_all();
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;)
        {
            changed_.wait(lock, [this] { return quit_ || job_; });
            if (!job_)
            {
                return;
            }
            // Taken out first: the next job may be started while what this one holds goes.
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool quit_ = false;
    std::thread thread_; // last: it starts once the rest is ready
};

namespace
{

// A worker lent to one call the window thread waits for: the call has ended, given up first when
// the wait itself failed, before the worker is idle again.
class TLentWorker
{
public:
    TLentWorker(std::vector<std::unique_ptr<TKVCallWorker>>& prmIdle, CallBound& prmBound,
                const std::function<void()>& prmWork, TDone& prmDone)
        : idle_(prmIdle), bound_(prmBound), done_(prmDone)
    {
        if (idle_.empty())
        {
            worker_ = std::make_unique<TKVCallWorker>();
        }
        else
        {
            worker_ = std::move(idle_.back());
            idle_.pop_back();
        }
        worker_->Start(
            [&prmBound, &prmWork, &prmDone]
            {
                RunBound(prmBound, prmWork);
                prmDone.Set();
                Application->Wake();
            });
    }
    TLentWorker(const TLentWorker&) = delete;
    TLentWorker& operator=(const TLentWorker&) = delete;
    ~TLentWorker()
    {
        if (std::uncaught_exceptions() > 0)
        {
            bound_.GiveUp();
        }
        done_.Wait();
        idle_.push_back(std::move(worker_));
    }

private:
    std::vector<std::unique_ptr<TKVCallWorker>>& idle_;
    CallBound& bound_;
    TDone& done_;
    std::unique_ptr<TKVCallWorker> worker_;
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
    return Wait(Transport, true);
}

void TKVServerCalls::Aside(const std::function<void()>& Work)
{
    if (Application == nullptr)
    {
        Work();
        return;
    }
    std::exception_ptr failure;
    Wait(
        [&]
        {
            try
            {
                Work();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        },
        false);
    if (failure)
    {
        std::rethrow_exception(failure);
    }
}

bool TKVServerCalls::Wait(const std::function<void()>& Work, bool WaitWindow)
{
    const Clock::time_point start = Clock::now();
    CallBound bound;
    TDone done;
    std::optional<TLentWorker> worker;
    try
    {
        worker.emplace(idle_, bound, Work, done);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the work is done on this one, as it would be without any.
        Work();
        return true;
    }
    if (!done.WaitFor(LoopAfter))
    {
        TWindowWait wait(waiting_);
        while (!done.Get())
        {
            Application->HandleMessage();
            if (WaitWindow)
            {
                wait.Turn(bound, server_ ? server_() : String(),
                          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
            }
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
