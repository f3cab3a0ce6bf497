// The sanitizer runs (make test-tsan, make test-asan) leave the rules engine's own insides out,
// never a fault of ours in a function a goal calls: a race with another thread, a leak.
#include "base/tests/SanitizerProbe.h"

#include <gtest/gtest.h>

namespace
{

#if defined(PLANDECK_SANITIZE_THREAD) || defined(PLANDECK_SANITIZE_ADDRESS)
struct TSanitizerCase
{
    const char* variable; // where the run gives its suppressions
    const char* mode;
    const char* report;
    const char* where; // our function the report names
};
#if defined(PLANDECK_SANITIZE_THREAD)
constexpr TSanitizerCase theCase{"TSAN_OPTIONS", "race-from-goal", "ThreadSanitizer: data race", "Scribble"};
#else
constexpr TSanitizerCase theCase{"LSAN_OPTIONS", "leak-from-goal", "LeakSanitizer: detected memory leaks",
                                 "Drop"};
#endif
#endif

TEST(DXSanitizer, ARaceOrALeakInAFunctionAGoalCallsIsReported)
{
#if !defined(PLANDECK_SANITIZE_THREAD) && !defined(PLANDECK_SANITIZE_ADDRESS)
    GTEST_SKIP() << "only a sanitizer's build tells";
#else
    if (!RunGivesSuppressions(theCase.variable))
    {
        GTEST_SKIP() << "run through make test-tsan or make test-asan, which give the suppressions";
    }
    const SanitizerProbeRun run = RunSanitizerProbe(RULES_SANITIZER_PROBE, theCase.mode);
    EXPECT_NE(run.Output.find(theCase.report), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(theCase.where), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("resolved=1"), std::string::npos) << run.Output;
#endif
}

} // namespace
