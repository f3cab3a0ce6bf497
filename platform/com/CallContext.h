#pragma once

// Who made the call that the thread is serving. A remote caller names its user when it connects
// (after proving it holds the installation key); the server may read that name to identify the
// caller. It never runs anything as that user.

#include "com/ConnectionIdentity.h"

#include <optional>
#include <string>

struct CallerInfo
{
    std::wstring user;
    // The connection the call came on.
    ConnectionIdentity connection;
};

// Empty outside a call that arrived over the network.
std::optional<std::wstring> CallerUserName();
std::optional<ConnectionIdentity> CallerConnection();

// Makes `caller` the thread's caller for the scope (the stub, around each call it runs).
class CallContextScope
{
public:
    explicit CallContextScope(const CallerInfo* caller);
    CallContextScope(const CallContextScope&) = delete;
    CallContextScope& operator=(const CallContextScope&) = delete;
    ~CallContextScope();

private:
    const CallerInfo* previous_;
};
