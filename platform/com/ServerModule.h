#pragma once

// The module of a local server: its lock count and the shut-down monitor that ends an idle process.
//
// The lock count counts what keeps the server alive: live server objects (each holds a
// ModuleLockHolder), LockServer(TRUE) calls and outside references to a class object. Whenever it falls
// to zero the activity flag is set and the shut-down event is signalled. The monitor thread waits for
// that event; then, each time it comes again within the idle time it starts over, and when the idle
// time passes quietly with the count still zero it posts WM_QUIT to the main thread and ends. The main
// thread's loop then ends, it revokes its class objects and sleeps the pause, so other threads can
// finish. Idle time 5 s and pause 1 s unless a test sets shorter ones.
//
// A server started for a caller must wait for that caller, whose handshake and first creation come
// after the registration has brought the count to zero: its first count-down lasts at least the
// first client's wait, however short the idle time. Once anything has let go of the module since,
// the idle time alone counts.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class ServerModule
{
public:
    static ServerModule& Instance();

    // The thread that runs the message loop; the calling thread unless given.
    void SetMainThread(uint32_t threadId);
    uint32_t MainThreadId() const { return mainThread_.load(); }

    // Both answer the new count.
    int32_t Lock();
    int32_t Unlock();
    int32_t LockCount() const { return lockCount_.load(); }

    void SetTimes(std::chrono::milliseconds idle, std::chrono::milliseconds pause);
    std::chrono::milliseconds IdleTime() const;
    // How long from its start the next monitor waits at least before it lets the process end: the
    // time a server started for a caller gives that caller to get in (none unless given).
    void SetFirstClientWait(std::chrono::milliseconds least);

    // Creates the shut-down event (not signalled) and starts the monitor; false when one runs already.
    bool StartMonitor();
    // Ends the monitor without a quit message and waits for it.
    void StopMonitor();
    // The sleep after the message loop.
    void PauseAfterLoop() const;

private:
    ServerModule() = default;
    void Monitor();
    // Waits for the event (auto-reset) at most `timeout`; false when it ran out or the monitor stops.
    bool WaitEvent(std::chrono::milliseconds timeout);

    std::atomic<int32_t> lockCount_{0};
    std::atomic<bool> activity_{false};
    std::atomic<uint32_t> mainThread_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
    bool stopping_ = false;
    bool running_ = false;
    std::chrono::milliseconds idle_{5000};
    std::chrono::milliseconds pause_{1000};
    std::chrono::milliseconds firstClient_{0};
    std::thread monitor_;
};

// Holds one lock on the module for its lifetime: a member of every server object, so the process
// lives as long as the object does.
class ModuleLockHolder
{
public:
    ModuleLockHolder() { ServerModule::Instance().Lock(); }
    ModuleLockHolder(const ModuleLockHolder&) : ModuleLockHolder() {}
    ModuleLockHolder& operator=(const ModuleLockHolder&) = default;
    ~ModuleLockHolder() { ServerModule::Instance().Unlock(); }
};
