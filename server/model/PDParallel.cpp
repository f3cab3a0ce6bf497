/*
 * Holds the load's thread count and runs a count's ranges on started threads plus the calling
 * thread. Range 0 and any range whose thread failed to start run on the caller. Errors are
 * collected per range and rethrown only after every thread has been joined.
 */
#include "model/PDParallel.h"

#include "model/PDThread.h"

#include <atomic>
#include <exception>
#include <thread>

namespace
{
std::atomic<unsigned> threadCount{0};
} // namespace

void PDParallel::SetThreads(unsigned prmThreads)
{
    threadCount.store(prmThreads);
}

unsigned PDParallel::GetThreads()
{
    const unsigned threads = threadCount.load();
    // hardware_concurrency may answer 0 when the core count is unknown; the max keeps the answer
    // at least 1.
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void PDParallel::ForEachRange(std::size_t prmCount, std::size_t prmMinRange,
                              const std::function<void(std::size_t, std::size_t)>& prmWork)
{
    if (prmCount == 0)
        return;
    const std::size_t minRange = std::max<std::size_t>(1, prmMinRange);
    // Example: a count of 10 with a minimum range of 4 gives at most ceil(10/4) = 3 ranges, even
    // with 8 threads.
    const std::size_t ranges = std::min<std::size_t>(GetThreads(), (prmCount + minRange - 1) / minRange);
    if (ranges < 2)
    {
        prmWork(0, prmCount);
        return;
    }
    // Everything the threads need is made before the first starts, so that nothing after can fail
    // while they run.
    std::vector<std::exception_ptr> errors(ranges);
    // One thread fewer than ranges, because the caller works on range 0.
    std::vector<PDThread> threads(ranges - 1);
    auto run = [&](std::size_t prmRange)
    {
        try
        {
            // For 10 items in 3 ranges the bounds are 10*r/3, so the ranges are [0,3), [3,6) and
            // [6,10).
            prmWork(prmCount * prmRange / ranges, prmCount * (prmRange + 1) / ranges);
        }
        catch (...)
        {
            errors[prmRange] = std::current_exception();
        }
    };
    // The ranges no thread could be started for are done here, after the first.
    std::size_t onThreads = 0;
    // Stops at the first Start that fails; the ranges after it run on this thread in the loop
    // below.
    while (onThreads < threads.size() &&
           threads[onThreads].Start([&run, range = onThreads + 1] { run(range); }))
        ++onThreads;
    run(0);
    for (std::size_t range = onThreads + 1; range < ranges; ++range)
        run(range);
    // Joins every thread before any error is rethrown, so no thread still uses run or errors once
    // this frame ends.
    for (PDThread& thread : threads)
        thread.Join();
    // Rethrows in range order, so a failure in range 0 wins over a failure in range 2.
    for (const std::exception_ptr& error : errors)
    {
        if (error)
            std::rethrow_exception(error);
    }
}
