#pragma once

// Who a connection is, for as long as anything remembers it. The server gives each connection it
// takes on an identity of its own, which no later connection can take: not its address, which the
// system hands to a later connection (from the same port) once the first has closed. Copies share
// one state, so a copy kept after a call (in a list of users, say) tells when the connection has
// ended and still tells it apart from every other.

#include <atomic>
#include <memory>

class ConnectionIdentity
{
public:
    // A new connection's, open.
    ConnectionIdentity();

    // False once the connection has closed.
    bool IsOpen() const;
    // The connection has closed: every copy tells so from now on. Any thread may end it.
    void End() const;

    bool operator==(const ConnectionIdentity& other) const { return open_ == other.open_; }

private:
    std::shared_ptr<std::atomic<bool>> open_;
};
