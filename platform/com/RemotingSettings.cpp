#include "com/RemotingSettings.h"

#include "com/ComLog.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string_view>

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
    constexpr uint64_t kMostMiB = kLongestText >> 20;
    const char* text = std::getenv(kMaxAnswerSetting);
    if (text == nullptr || *text == '\0')
    {
        return kLongestText;
    }
    // Digits only: a sign, a blank or a number past the range is named, never read as another bound.
    const std::string_view digits(text);
    uint64_t mib = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), mib);
    if (failure != std::errc() || end != digits.data() + digits.size() || mib == 0 || mib > kMostMiB)
    {
        ComLog(std::string(kMaxAnswerSetting) + "=" + text + " is not a number of MiB from 1 to " +
               std::to_string(kMostMiB) + "; the default, " + std::to_string(kMostMiB) + ", holds");
        return kLongestText;
    }
    return mib << 20;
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
