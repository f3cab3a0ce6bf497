#pragma once
// Kills a process when the test has not finished with it in time, so that a call waiting for it
// fails instead of hanging the run. Disarmed when the object goes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    Watchdog(int prmPid, std::chrono::seconds prmLimit);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};
