#include "com/RemotingSettings.h"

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
