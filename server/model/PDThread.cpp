/*
 * Starts a PDThread's body on a POSIX thread with a fixed stack, under a process-wide start bound
 * that a test can set, and hands the body's exception back through Join.
 */
#include "model/PDThread.h"

#include "halcyn/HMMemoryPool.h"

#include <atomic>

namespace
{
// Shared by every PDThread; unlimited until a test sets a count.
std::atomic<std::size_t> startsLeft{PDThread::theUnlimited};

// Takes one start from the seam's bound; false when none is left.
bool TakeStart()
{
    std::size_t left = startsLeft.load();
    // On failure compare_exchange_weak reloads left, so a start taken by another thread is retried
    // against the new value.
    while (left != PDThread::theUnlimited)
    {
        if (left == 0)
            return false;
        if (startsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}
} // namespace

void PDThread::SetStartsLeft(std::size_t prmStarts)
{
    startsLeft.store(prmStarts);
}

bool PDThread::Launch() noexcept
{
    if (!TakeStart())
        return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    const bool started = pthread_attr_setstacksize(&attributes, theStackSize) == 0 &&
                         pthread_create(&thread_, &attributes, &PDThread::Run, this) == 0;
    pthread_attr_destroy(&attributes);
    // started_ is set only when a thread exists, so Join waits only for a real one.
    started_ = started;
    return started;
}

void* PDThread::Run(void* prmSelfP) noexcept
{
    auto* selfP = static_cast<PDThread*>(prmSelfP);
    HMMemoryPool::CountThisThread();
    try
    {
        selfP->body_();
    }
    catch (...)
    {
        // Kept for Join; Run never lets an exception leave the thread.
        selfP->error_ = std::current_exception();
    }
    return nullptr;
}

std::exception_ptr PDThread::Join() noexcept
{
    if (!started_)
        return nullptr;
    pthread_join(thread_, nullptr);
    started_ = false;
    // The body's captures go with the thread; its error goes to the caller.
    body_ = nullptr;
    // The error is handed out once; a second Join answers none.
    return std::exchange(error_, nullptr);
}
