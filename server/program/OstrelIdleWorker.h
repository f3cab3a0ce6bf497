#pragma once
// One of the manager's two idle worker threads, below normal priority. It waits for thread
// messages in the range 0x9000 to 0x9004: 0x9000 runs the reload it was given, 0x9003 ends it.

#include "com/MessageQueue.h"

#include <cstdint>
#include <functional>
#include <thread>

constexpr uint32_t OSTREL_WM_RELOAD = 0x9000;
constexpr uint32_t OSTREL_WM_END = 0x9003;

class OstrelIdleWorker
{
public:
    // Returns once the thread has its queue, so that a message posted at once is not lost.
    explicit OstrelIdleWorker(std::function<void()> prmReload);
    // Posts the end message and waits for the thread.
    ~OstrelIdleWorker();
    OstrelIdleWorker(const OstrelIdleWorker&) = delete;
    OstrelIdleWorker& operator=(const OstrelIdleWorker&) = delete;

    uint32_t GetThreadId() const { return threadId_; }
    // Posts the end message; the destructor then only waits.
    void PostEnd();

private:
    void Run();

    std::function<void()> reload_;
    uint32_t threadId_ = 0;
    bool endPosted_ = false;
    std::thread thread_;
};
