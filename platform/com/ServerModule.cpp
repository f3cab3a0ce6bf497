/*
 * Keeps a process-wide count of server locks and, on a monitor thread, ends the main thread's
 * message loop once the server has been idle. Each Unlock that brings the count to zero marks
 * activity and wakes the monitor. Each wake restarts a quiet spell of the idle time, or longer
 * while the first client's wait has not yet run out. When a spell passes with no wake and the
 * count is still zero, the monitor posts WM_QUIT to the main thread and ends, and StartMonitor may
 * start another.
 */
#include "com/ServerModule.h"

#include "com/MessageQueue.h"

#include <algorithm>

ServerModule& ServerModule::Instance()
{
    // Never destroyed: its monitor may still run while the process ends.
    static ServerModule* module = new ServerModule();
    return *module;
}

void ServerModule::SetMainThread(uint32_t threadId)
{
    mainThread_ = threadId;
}

int32_t ServerModule::Lock()
{
    return ++lockCount_;
}

int32_t ServerModule::Unlock()
{
    const int32_t count = --lockCount_;
    if (count == 0)
    {
        activity_ = true;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    return count;
}

void ServerModule::SetTimes(std::chrono::milliseconds idle, std::chrono::milliseconds pause)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_ = idle;
    pause_ = pause;
}

std::chrono::milliseconds ServerModule::IdleTime() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return idle_;
}

void ServerModule::SetFirstClientWait(std::chrono::milliseconds least)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    firstClient_ = least;
}

bool ServerModule::StartMonitor()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
    {
        return false;
    }
    // running_ is false here only after StopMonitor or after Monitor returned by itself; assigning
    // over a joinable std::thread would terminate the process.
    if (monitor_.joinable()) // a monitor that ended by itself
    {
        monitor_.join();
    }
    if (mainThread_ == 0)
    {
        mainThread_ = GetCurrentThreadId();
    }
    // Drops a wake left from an earlier run, so only unlocks from now on start a spell.
    signalled_ = false;
    stopping_ = false;
    running_ = true;
    monitor_ = std::thread([this] { Monitor(); });
    return true;
}

void ServerModule::StopMonitor()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (monitor_.joinable())
    {
        monitor_.join();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

void ServerModule::PauseAfterLoop() const
{
    std::chrono::milliseconds pause;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pause = pause_;
    }
    std::this_thread::sleep_for(pause);
}

bool ServerModule::WaitEvent(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return signalled_ || stopping_; });
    // A wake that comes with a stop counts as none, so the monitor leaves its loops instead of
    // timing a spell.
    const bool came = signalled_ && !stopping_;
    signalled_ = false;
    return came;
}

void ServerModule::Monitor()
{
    const auto stopping = [this]
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    };
    // The first client's wait runs from the monitor's start, however often the lock count comes and
    // goes meanwhile (the class's own registration moves it too).
    std::chrono::steady_clock::time_point firstClientUntil;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        firstClientUntil = std::chrono::steady_clock::now() + firstClient_;
    }
    const auto wait = [&]
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            firstClientUntil - std::chrono::steady_clock::now());
        // With 5 s idle and a 20 s first-client wait, a spell beginning 3 s after the start lasts
        // 17 s; after 20 s, left is negative and spells last 5 s.
        return std::max(IdleTime(), left);
    };
    while (!stopping())
    {
        if (!WaitEvent(std::chrono::hours(24 * 365)))
        {
            continue;
        }
        do
        {
            activity_ = false;
        } while (WaitEvent(wait()));
        if (stopping())
        {
            break;
        }
        // activity_ catches an Unlock after the last wait timed out; the outer loop then picks up
        // its wake and starts a new spell.
        if (!activity_ && lockCount_ == 0)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                running_ = false;
            }
            PostThreadMessage(mainThread_, WM_QUIT, 0, 0);
            return;
        }
    }
}
