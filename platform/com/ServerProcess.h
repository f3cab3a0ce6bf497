#pragma once

// Which server process a client reaches. Every server process draws an id of its own at random and
// hands it to each client it lets in, after proving it holds the key: a client that connects again
// tells the process it lost (which kept what it was given) from one started since (which holds only
// what it loaded).

#include "com/Unknown.h"

#include <array>
#include <cstdint>

using ServerProcessId = std::array<uint8_t, 16>;

// This process's id, drawn on first use.
const ServerProcessId& ThisServerProcess();

// What an object that stands for one in a server process tells of it: the proxies of this layer (a
// test's stand-in for a server may do the same).
class RemoteEnd
{
public:
    // The server process its connection reached.
    virtual ServerProcessId ServerProcess() const = 0;
    // The connection is over (the server closed it, or it broke), found while no call used it: no
    // call reaches the object any more.
    virtual bool ConnectionClosed() const = 0;

protected:
    RemoteEnd() = default;
    RemoteEnd(const RemoteEnd&) = default;
    RemoteEnd& operator=(const RemoteEnd&) = default;
    ~RemoteEnd() = default;
};

// The process `object` lives in: its server's for a remote end, this process's for any other.
ServerProcessId ServerProcessOf(IUnknown* object);
// Whether the connection to `object` is known to be over; never for an object of this process.
bool ConnectionClosed(IUnknown* object);
