/*
 * Draws this process's random id once, on first use, through a function-local static, and answers
 * for any object by asking it as a RemoteEnd when it is one, else answering for this process.
 */
#include "com/ServerProcess.h"

#include "com/InstallationKey.h"

const ServerProcessId& ThisServerProcess()
{
    static const ServerProcessId id = []
    {
        ServerProcessId drawn{};
        RandomBytes(drawn.data(), drawn.size());
        return drawn;
    }();
    return id;
}

ServerProcessId ServerProcessOf(IUnknown* object)
{
    const auto* end = dynamic_cast<const RemoteEnd*>(object);
    return end != nullptr ? end->ServerProcess() : ThisServerProcess();
}

bool ConnectionClosed(IUnknown* object)
{
    const auto* end = dynamic_cast<const RemoteEnd*>(object);
    return end != nullptr && end->ConnectionClosed();
}
