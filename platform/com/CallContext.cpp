/*
 * Holds the served call's caller in a thread-local pointer that CallContextScope sets and
 * restores, so nested scopes unwind in order.
 */
#include "com/CallContext.h"

namespace
{

thread_local const CallerInfo* currentCaller = nullptr;

} // namespace

std::optional<std::wstring> CallerUserName()
{
    if (currentCaller == nullptr)
    {
        return std::nullopt;
    }
    // Returns a copy, which stays valid after the scope ends.
    return currentCaller->user;
}

std::optional<ConnectionIdentity> CallerConnection()
{
    if (currentCaller == nullptr)
    {
        return std::nullopt;
    }
    return currentCaller->connection;
}

CallContextScope::CallContextScope(const CallerInfo* caller) : previous_(currentCaller)
{
    currentCaller = caller;
}

CallContextScope::~CallContextScope()
{
    currentCaller = previous_;
}
