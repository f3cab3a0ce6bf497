/*
 * Splits the range 0 to count into contiguous ranges of at least the minimum size, at most one per
 * configured thread. Each range runs on its own thread, with range 0, and any range whose thread
 * could not start, run on the caller. After every thread has joined, the first stored exception in
 * range order is rethrown.
 */
#include "PDParallel.h"

#include <atomic>
#include <exception>
#include <system_error>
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
    // 0 means hardware concurrency, raised to at least 1 because std::thread::hardware_concurrency
    // may report 0.
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void PDParallel::ForEachRange(std::size_t prmCount, std::size_t prmMinRange,
                              const std::function<void(std::size_t, std::size_t)>& prmWork)
{
    if (prmCount == 0)
        return;
    const std::size_t minRange = std::max<std::size_t>(1, prmMinRange);
    // For example, count 10 and minimum 4 allow (10 + 3) / 4 = 3 ranges, so with 8 threads there
    // are 3 ranges.
    const std::size_t ranges = std::min<std::size_t>(GetThreads(), (prmCount + minRange - 1) / minRange);
    if (ranges < 2)
    {
        prmWork(0, prmCount);
        return;
    }
    std::vector<std::exception_ptr> errors(ranges);
    auto run = [&](std::size_t prmRange)
    {
        try
        {
            // Bounds are count × r / ranges. With count 10 and 3 ranges this gives 0–3, 3–6 and
            // 6–10, so sizes differ by at most one.
            prmWork(prmCount * prmRange / ranges, prmCount * (prmRange + 1) / ranges);
        }
        catch (...)
        {
            errors[prmRange] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(ranges - 1);
    // A range no thread could be started for is done here.
    std::vector<std::size_t> here{0};
    for (std::size_t range = 1; range < ranges; ++range)
    {
        try
        {
            threads.emplace_back(run, range);
        }
        catch (const std::system_error&)
        {
            here.push_back(range);
        }
    }
    for (std::size_t range : here)
        run(range);
    // Every thread joins before any rethrow, so no thread is left running against prmWork or
    // errors.
    for (std::thread& thread : threads)
        thread.join();
    // Only the lowest range's exception is rethrown; the others are dropped.
    for (const std::exception_ptr& error : errors)
    {
        if (error)
            std::rethrow_exception(error);
    }
}
