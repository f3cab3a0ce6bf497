#pragma once
// A thread that runs one callback; when the body returns, the end callbacks run on that thread.
#include "halcyn/HCCallback.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HCThread
{
public:
    explicit HCThread(std::shared_ptr<HCCallbackVoid> prmBody) : body_(std::move(prmBody)) {}
    ~HCThread();
    HCThread(const HCThread&) = delete;
    HCThread& operator=(const HCThread&) = delete;

    void AddEndCallback(std::shared_ptr<HCCallbackVoid> prmCallback);
    // False when the thread was already started.
    bool Start();
    // Waits for the body and the end callbacks; a thread never started returns at once.
    void Join();
    bool IsRunning() const { return running_.load(); }
    bool IsCurrentThread() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    void Run();

    std::shared_ptr<HCCallbackVoid> body_;
    std::vector<std::shared_ptr<HCCallbackVoid>> endCallbacks_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};
