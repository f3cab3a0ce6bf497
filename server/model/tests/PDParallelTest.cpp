#include "model/PDParallel.h"
#include "model/PDThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The thread count of the case, and the default again after it.
struct Threads
{
    explicit Threads(unsigned prmThreads) { PDParallel::SetThreads(prmThreads); }
    ~Threads() { PDParallel::SetThreads(0); }
};
// The threads the system still gives, and no bound again after the case.
struct StartsLeft
{
    explicit StartsLeft(std::size_t prmStarts) { PDThread::SetStartsLeft(prmStarts); }
    ~StartsLeft() { PDThread::SetStartsLeft(PDThread::theUnlimited); }
};
} // namespace

// Pieces sorted apart and merged give the order std::stable_sort gives, equal keys in their first
// order, whatever the count of threads and however the count divides: few keys make many equals.
TEST(PDParallel, StableSortOrdersAsTheStandardStableSort)
{
    std::mt19937 random(46);
    for (unsigned threads : {1u, 2u, 3u, 5u, 8u})
    {
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{9000}, std::size_t{16384},
                                  std::size_t{65537}, std::size_t{100003}})
        {
            for (uint32_t keys : {2u, 1000u, 1u << 30})
            {
                Threads set(threads);
                // The key and the first position.
                std::vector<std::pair<uint32_t, std::size_t>> list(count);
                for (std::size_t i = 0; i < count; ++i)
                    list[i] = {static_cast<uint32_t>(random() % keys), i};
                const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
                auto expected = list;
                std::stable_sort(expected.begin(), expected.end(), byKey);
                PDParallel::StableSort(list, byKey);
                EXPECT_EQ(list, expected)
                    << threads << " threads, " << count << " elements, " << keys << " keys";
            }
        }
    }
}

// Every position is worked on once; a failing range ends the call only once every range is done,
// with the error of the first failing range in range order, whichever thread failed first. Ranges
// no thread could be started for are worked on by the caller, with the same outcome.
TEST(PDParallel, ForEachRangeCoversTheCountOnceAndThrowsTheFirstRangesError)
{
    for (const auto& [threads, starts] :
         {std::pair{1u, PDThread::theUnlimited}, std::pair{3u, PDThread::theUnlimited},
          std::pair{8u, PDThread::theUnlimited}, std::pair{8u, std::size_t{0}},
          std::pair{8u, std::size_t{2}}})
    {
        SCOPED_TRACE(starts);
        Threads set(threads);
        StartsLeft left(starts);
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{10000}})
        {
            std::vector<std::atomic<int>> visits(count);
            PDParallel::ForEachRange(count, 100,
                                     [&](std::size_t prmBegin, std::size_t prmEnd)
                                     {
                                         EXPECT_TRUE(prmEnd - prmBegin >= 100 || prmEnd == count);
                                         for (std::size_t i = prmBegin; i < prmEnd; ++i)
                                             ++visits[i];
                                     });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(visits[i].load(), 1) << threads << " threads, position " << i << " of " << count;
        }

        std::atomic<std::size_t> worked{0};
        try
        {
            PDParallel::ForEachRange(8000, 1000,
                                     [&](std::size_t prmBegin, std::size_t prmEnd)
                                     {
                                         worked += prmEnd - prmBegin;
                                         throw std::runtime_error("range at " + std::to_string(prmBegin));
                                     });
            ADD_FAILURE() << "no error with " << threads << " threads";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "range at 0") << threads << " threads";
        }
        EXPECT_EQ(worked.load(), 8000u) << "every range ran, " << threads << " threads";
    }
}
