/*
 * Checks how MaxAnswerFromEnvironment reads the variable named kMaxAnswerSetting. Each case sets
 * the variable, expects a bound in bytes, and expects either no log line or exactly one line that
 * quotes the rejected text. A capturing sink replaces the log so the warnings can be counted. The
 * variable and the sink are cleared at the end.
 */
#include "com/RemotingSettings.h"
#include "com/ComLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(RemotingSettingsTest, TheAnswerBoundTakesOnlyANumberOfMiBInItsRangeAndNamesAnyOther)
{
    // 4 GiB, which equals 4096 MiB, so the "4096" case cannot tell the parsed value from the
    // default.
    constexpr uint64_t kDefault = 4ull << 30;
    struct Case
    {
        const char* value;
        uint64_t bound;
        bool warned;
    };
    const Case cases[] = {
        {"", kDefault, false},
        {"1", 1u << 20, false},
        {"4096", kDefault, false},
        {"abc", kDefault, true},
        {"12abc", kDefault, true},
        {"0", kDefault, true},
        {"-5", kDefault, true},
        {"+5", kDefault, true},
        {" 5", kDefault, true},
        {"4097", kDefault, true},
        {"18446744073709551616", kDefault, true}, // past 64 bits
        {"18446744073709551615", kDefault, true}, // 64 bits, whose MiB would wrap
    };
    std::vector<std::string> logged;
    SetComLogSink([&logged](const std::string& prmMessage) { logged.push_back(prmMessage); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        logged.clear();
        setenv(kMaxAnswerSetting, c.value, 1);
        EXPECT_EQ(MaxAnswerFromEnvironment(), c.bound);
        if (c.warned)
        {
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_EQ(logged[0], std::string(kMaxAnswerSetting) + "=" + c.value +
                                     " is not a number of MiB from 1 to 4096; the default, 4096, holds");
        }
        else
        {
            // gtest only evaluates the streamed logged[0] when the expectation fails, and it fails
            // only when logged is non-empty.
            EXPECT_TRUE(logged.empty()) << logged[0];
        }
    }
    unsetenv(kMaxAnswerSetting);
    SetComLogSink(nullptr);
}
