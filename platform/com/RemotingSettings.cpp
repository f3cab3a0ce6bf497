#include "com/RemotingSettings.h"

#include "com/ComLog.h"

#include <cstdlib>
#include <mutex>

namespace
{

std::mutex settingsMutex;
RemotingSettings& Current()
{
    static auto* settings = new RemotingSettings();
    return *settings;
}

} // namespace

uint64_t MaxAnswerFromEnvironment()
{
    // A text's length in bytes is a 32-bit number: no answer is longer than one text and its frame.
    constexpr uint64_t kLongestText = 4ull << 30;
    const char* text = std::getenv(kMaxAnswerSetting);
    if (text == nullptr || *text == '\0')
    {
        return kLongestText;
    }
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    if (*end != '\0' || mib == 0)
    {
        ComLog(std::string(kMaxAnswerSetting) + "=" + text +
               " is not a number of MiB; answers are not bounded");
        return kLongestText;
    }
    return mib > (kLongestText >> 20) ? kLongestText : uint64_t{mib} << 20;
}

RemotingSettings GetRemotingSettings()
{
    const std::lock_guard<std::mutex> lock(settingsMutex);
    return Current();
}

void SetRemotingSettings(const RemotingSettings& settings)
{
    const std::lock_guard<std::mutex> lock(settingsMutex);
    Current() = settings;
}
