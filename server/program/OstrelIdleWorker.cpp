#include "program/OstrelIdleWorker.h"

#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// Below normal: a few steps of niceness for this thread alone.
constexpr int kBelowNormal = 5;

} // namespace

OstrelIdleWorker::OstrelIdleWorker(std::function<void()> prmReload) : reload_(std::move(prmReload))
{
    std::promise<uint32_t> started;
    std::future<uint32_t> id = started.get_future();
    thread_ = std::thread(
        [this, &started]
        {
            // Nothing leaves the thread: a queue it cannot have is its creator's error, and after
            // that the worker only ends.
            bool told = false;
            try
            {
                EnsureThreadQueue();
                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBelowNormal);
                started.set_value(GetCurrentThreadId());
                told = true;
                Run();
            }
            catch (...)
            {
                if (!told)
                    started.set_exception(std::current_exception());
            }
        });
    try
    {
        threadId_ = id.get();
    }
    catch (...)
    {
        thread_.join();
        throw;
    }
}

OstrelIdleWorker::~OstrelIdleWorker()
{
    PostEnd();
    if (!thread_.joinable())
    {
        return;
    }
    if (endPosted_)
    {
        thread_.join();
    }
    else
    {
        // Without its end message it would never end: it is let go, waiting for messages nobody
        // sends any more.
        thread_.detach();
    }
}

void OstrelIdleWorker::PostEnd()
{
    if (endPosted_)
    {
        return;
    }
    try
    {
        endPosted_ = PostThreadMessage(threadId_, OSTREL_WM_END, 0, 0);
    }
    catch (...)
    {
        // No memory for the message; the destructor lets the thread go.
    }
}

void OstrelIdleWorker::Run()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, OSTREL_WM_RELOAD, OSTREL_WM_RELOAD + 4) > 0 &&
           msg.message != OSTREL_WM_END)
    {
        if (msg.message == OSTREL_WM_RELOAD)
        {
            reload_();
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
