// The thread sanitizer's run (make test-tsan) leaves the toolkit's own insides out, never a race of
// ours that runs through them, and takes a call posted to the window thread for ordered as the
// toolkit orders it.
#include "base/tests/SanitizerProbe.h"

#include <gtest/gtest.h>

namespace
{

TEST(QueuedCallSanitizerTest, ARaceOfOursThroughTheEventLoopIsReportedAndAPostedCallIsNot)
{
#if !defined(PLANDECK_SANITIZE_THREAD)
    GTEST_SKIP() << "only the thread sanitizer's build tells";
#else
    if (!RunGivesSuppressions("TSAN_OPTIONS"))
    {
        GTEST_SKIP() << "run through make test-tsan, which gives the suppressions";
    }
    const SanitizerProbeRun race = RunSanitizerProbe(THREAD_SANITIZER_PROBE, "thread-in-loop");
    EXPECT_NE(race.Output.find("ThreadSanitizer: data race"), std::string::npos) << race.Output;
    EXPECT_NE(race.Output.find("plain"), std::string::npos) << race.Output;

    const SanitizerProbeRun posted = RunSanitizerProbe(THREAD_SANITIZER_PROBE, "posted-from-thread");
    EXPECT_EQ(posted.Output.find("ThreadSanitizer"), std::string::npos) << posted.Output;
    EXPECT_NE(posted.Output.find("plain=2"), std::string::npos) << posted.Output;
    EXPECT_EQ(posted.Status, 0) << posted.Output;
#endif
}

} // namespace
