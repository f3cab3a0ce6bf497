// The sanitizer runs (make test-tsan, make test-asan) leave the rules engine's own insides out,
// never a fault of ours in a function a goal calls: a race with another thread, a leak.
#include "base/tests/SanitizerProbe.h"

#include <gtest/gtest.h>

namespace
{

TEST(DXSanitizer, ARaceOrALeakInAFunctionAGoalCallsIsReported)
{
#if defined(PLANDECK_SANITIZE_THREAD)
    if (!RunGivesSuppressions("TSAN_OPTIONS"))
    {
        GTEST_SKIP() << "run through make test-tsan, which gives the suppressions";
    }
    const SanitizerProbeRun race = RunSanitizerProbe(RULES_SANITIZER_PROBE, "race-from-goal");
    EXPECT_NE(race.Output.find("ThreadSanitizer: data race"), std::string::npos) << race.Output;
    EXPECT_NE(race.Output.find("Scribble"), std::string::npos) << race.Output;
    EXPECT_NE(race.Output.find("resolved=1"), std::string::npos) << race.Output;
#elif defined(PLANDECK_SANITIZE_ADDRESS)
    if (!RunGivesSuppressions("LSAN_OPTIONS"))
    {
        GTEST_SKIP() << "run through make test-asan, which gives the suppressions";
    }
    const SanitizerProbeRun leak = RunSanitizerProbe(RULES_SANITIZER_PROBE, "leak-from-goal");
    EXPECT_NE(leak.Output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << leak.Output;
    EXPECT_NE(leak.Output.find("Drop"), std::string::npos) << leak.Output;
    EXPECT_NE(leak.Output.find("resolved=1"), std::string::npos) << leak.Output;
#else
    GTEST_SKIP() << "only a sanitizer's build tells";
#endif
}

} // namespace
