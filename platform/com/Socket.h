#pragma once

// TCP sockets with bounded waits: every read and write of the remoting layer has a deadline, and
// writes never raise SIGPIPE.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

class Socket
{
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Ends both directions; a thread blocked reading the socket wakes up and sees the end.
    void Shutdown() const;

private:
    int fd_ = -1;
};

using Deadline = std::chrono::steady_clock::time_point;
inline Deadline After(std::chrono::milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}
inline constexpr Deadline kNoDeadline = Deadline::max();
// What is left of the wait until `deadline`; zero once it has passed.
inline std::chrono::milliseconds Until(Deadline deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

enum class ConnectResult
{
    Connected,
    Refused, // nothing listens there
    Failed,
};

// Connects (TCP_NODELAY, close-on-exec) to a host name or address; `error` says why when it fails.
ConnectResult ConnectTcp(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                         Socket* out, std::string* error);
// Listens on the address and port; `addressInUse` tells a port that another process holds.
bool ListenTcp(const std::string& address, uint16_t port, Socket* out, bool* addressInUse,
               std::string* error);
// Waits for a connection until the listening socket is shut down; false then.
bool AcceptTcp(const Socket& listener, Socket* out);

enum class IoResult
{
    Done,
    Closed, // the other end closed (or reset) the connection
    TimedOut,
    Failed,
};

IoResult SendAll(const Socket& socket, const void* data, size_t size, Deadline deadline);
// Sends everything, for as long as the other end goes on taking it: TimedOut once it has taken nothing
// for `stall`.
IoResult SendSteadily(const Socket& socket, const void* data, size_t size, std::chrono::milliseconds stall);
// Sends what the socket takes now, without waiting: Done when it took everything, TimedOut when it
// took `*sent` bytes and would wait for the rest.
IoResult SendNoWait(const Socket& socket, const void* data, size_t size, size_t* sent);
// Waits until there is something to read (or the other end has closed); Done, TimedOut or Failed.
IoResult WaitReadable(const Socket& socket, Deadline deadline);
IoResult ReadExact(const Socket& socket, void* data, size_t size, Deadline deadline);
// The other end's "address:port".
std::string PeerAddress(const Socket& socket);
