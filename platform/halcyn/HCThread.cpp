#include "halcyn/HCThread.h"

HCThread::~HCThread()
{
    Join();
}

void HCThread::AddEndCallback(std::shared_ptr<HCCallbackVoid> prmCallback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endCallbacks_.push_back(std::move(prmCallback));
}

bool HCThread::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        return false;
    running_ = true;
    try
    {
        thread_ = std::thread(&HCThread::Run, this);
    }
    catch (...)
    {
        // No thread to run it: it never runs, and the caller hears why.
        running_ = false;
        throw;
    }
    return true;
}

void HCThread::Join()
{
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
            return;
        t = std::move(thread_);
    }
    t.join();
}

void HCThread::Run()
{
    // Nothing may escape a thread: an escaping exception would end the process. Not even the copy
    // of the end callbacks, which memory that ran out could refuse (they are then not run).
    try
    {
        if (body_)
            body_->Call();
    }
    catch (...)
    {
    }
    try
    {
        std::vector<std::shared_ptr<HCCallbackVoid>> callbacks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            callbacks = endCallbacks_;
        }
        for (auto& c : callbacks)
        {
            try
            {
                c->Call();
            }
            catch (...)
            {
            }
        }
    }
    catch (...)
    {
    }
    running_ = false;
}
