// Goals on many threads at once, one of them blocked in a predicate: nobody waits for it.
#include "DXSampleModel.h"
#include "DXTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
TEST(DXThreads, EightThreadsResolveWithoutWaitingForABlockedOne)
{
    using Clock = std::chrono::steady_clock;
    {
        // This transaction lives only inside this block. It checks that the sample base loads
        // before any thread starts, and it ends before the threads create their own.
        DXTransaction transaction;
        ASSERT_NE(SampleParser(transaction), nullptr);
    }
    constexpr int threads = 8;
    std::vector<Clock::duration> took(threads);
    std::vector<HCString> results(threads);
    HCString stackLimit;
    std::vector<std::thread> pool;
    const Clock::time_point start = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [t, &took, &results, &stackLimit, start]
            {
                DXTransaction transaction;
                DXParser* parserP = SampleParser(transaction);
                // Thread 1 also reads the stack_limit flag on its own engine, which the test
                // expects to be 67108864.
                if (t == 1)
                    stackLimit = RunGoal(transaction, parserP, L"current_prolog_flag(stack_limit, L)", {L"L"})
                                     .outputs.at(0);
                // Thread 0 blocks in waited(-1, Out) until ReleaseSampleWaits. Each of the others
                // runs forty EchoInt goals, and each goal is also expected to give two warnings.
                if (t == 0)
                    results[t] = RunGoal(transaction, parserP, L"waited(-1, Out)", {L"Out"}).outputs.at(0);
                else
                    for (int i = 0; i < 40; ++i)
                    {
                        DXGoalOutcome outcome =
                            RunGoal(transaction, parserP,
                                    L"'EchoInt'(" + HCString::Formatted(L"%d", t * 100 + i) +
                                        L", R), tally_three(L), notes(\"a\", \"b\")",
                                    {L"R"});
                        // Once "wrong outcome" is written, it stays. Otherwise the last output
                        // wins: thread 3 ends with 3*100+39 = 339.
                        if (outcome.size != 1 || outcome.warnings.size() != 2)
                            results[t] = L"wrong outcome";
                        else if (results[t].empty() || results[t] != L"wrong outcome")
                            results[t] = outcome.outputs[0];
                    }
                took[t] = Clock::now() - start;
            });
    // The blocked goal ends only when the others have: none of them waited for it, on a machine of
    // any speed.
    for (int t = 1; t < threads; ++t)
        pool[t].join();
    // This is measured before the release. Thread 0 can only finish after ReleaseSampleWaits, so
    // took[0] must be at least this.
    const Clock::duration othersTook = Clock::now() - start;
    ReleaseSampleWaits();
    pool[0].join();
    EXPECT_EQ(results[0], L"done");
    EXPECT_EQ(stackLimit, L"67108864") << "an attached engine's stack is bounded";
    EXPECT_GE(took[0], othersTook);
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(results[t], HCString::Formatted(L"%d", t * 100 + 39));
    EXPECT_LT(othersTook, std::chrono::seconds(50)) << "the others waited out the blocked goal's minute";
}
} // namespace
