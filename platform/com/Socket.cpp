/*
 * Thin wrappers over POSIX TCP sockets where every wait is a poll bounded by a steady-clock
 * deadline. Sockets stay blocking once connected or accepted; reads and writes pass MSG_DONTWAIT
 * and fall back to WaitFor only when the kernel has no data or no room. Connecting and listening
 * walk the address list Resolve returns and keep the first address that works.
 */
#include "com/Socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Turns a deadline into poll's timeout: -1 waits without end for kNoDeadline, a past deadline
// gives 0 so poll only checks, and the rest is capped at 2^30 ms to fit an int; a deadline 2.5 s
// ahead gives 2500.
int MillisecondsUntil(Deadline deadline)
{
    if (deadline == kNoDeadline)
    {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
}

// Waits for `events` on the socket; Done, TimedOut or Failed.
IoResult WaitFor(int fd, short events, Deadline deadline)
{
    // Each round recomputes the timeout from the deadline, so a poll interrupted by a signal
    // resumes with only the time left. Any returned event counts, POLLERR and POLLHUP included,
    // which poll reports unasked; the next send or recv then meets the error or the close.
    for (;;)
    {
        pollfd entry{fd, events, 0};
        const int n = poll(&entry, 1, MillisecondsUntil(deadline));
        if (n > 0)
        {
            return IoResult::Done;
        }
        if (n == 0)
        {
            return IoResult::TimedOut;
        }
        if (errno != EINTR)
        {
            return IoResult::Failed;
        }
    }
}

void SetNoDelay(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The port goes in as a decimal service string, hence AI_NUMERICSERV; on success the caller owns
// the list and must pass it to freeaddrinfo, on failure error holds gai_strerror's text and
// nothing is to be freed.
addrinfo* Resolve(const std::string& host, uint16_t port, bool passive, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0)
    {
        *error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return nullptr;
    }
    return found;
}

} // namespace

// Closes the descriptor held so far before taking the other's, and leaves the other at -1 so only
// one object closes it; self-assignment changes nothing.
Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other)
    {
        if (fd_ >= 0)
        {
            close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Socket::~Socket()
{
    if (fd_ >= 0)
    {
        close(fd_);
    }
}

void Socket::Shutdown() const
{
    if (fd_ >= 0)
    {
        shutdown(fd_, SHUT_RDWR);
    }
}

ConnectResult ConnectTcp(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                         Socket* out, std::string* error)
{
    addrinfo* found = Resolve(host, port, false, error);
    if (found == nullptr)
    {
        return ConnectResult::Failed;
    }
    const Deadline deadline = After(timeout);
    // Refused sticks once any address refused unless a later one connects: an IPv6 address
    // refusing and an IPv4 address timing out give Refused, while error tells of the timeout, the
    // last failure. The deadline is shared by all addresses.
    ConnectResult result = ConnectResult::Failed;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next)
    {
        // Non-blocking while connecting, so connect answers EINPROGRESS instead of blocking past
        // the deadline.
        Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!socket.Valid())
        {
            *error = std::string("socket: ") + std::strerror(errno);
            continue;
        }
        int rc = connect(socket.Fd(), a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS)
        {
            if (WaitFor(socket.Fd(), POLLOUT, deadline) != IoResult::Done)
            {
                *error = "connecting to " + host + ":" + std::to_string(port) + " timed out";
                continue;
            }
            int code = 0;
            socklen_t size = sizeof code;
            // SO_ERROR holds the outcome of the pending connect; copying it into errno lets the
            // message and the refused check below read it as if connect had failed at once.
            getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &code, &size);
            rc = code == 0 ? 0 : -1;
            errno = code;
        }
        if (rc != 0)
        {
            *error = "cannot connect to " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
            result = errno == ECONNREFUSED ? ConnectResult::Refused : result;
            continue;
        }
        fcntl(socket.Fd(), F_SETFL, fcntl(socket.Fd(), F_GETFL) & ~O_NONBLOCK);
        SetNoDelay(socket.Fd());
        *out = std::move(socket);
        result = ConnectResult::Connected;
        break;
    }
    freeaddrinfo(found);
    return result;
}

// Keeps the first resolved address that both binds and listens; addressInUse becomes true when any
// attempt failed with EADDRINUSE, even if error then tells of a later address.
bool ListenTcp(const std::string& address, uint16_t port, Socket* out, bool* addressInUse, std::string* error)
{
    *addressInUse = false;
    addrinfo* found = Resolve(address, port, true, error);
    if (found == nullptr)
    {
        return false;
    }
    bool listening = false;
    for (addrinfo* a = found; a != nullptr && !listening; a = a->ai_next)
    {
        Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!socket.Valid())
        {
            continue;
        }
        // A restarted server must get its port back at once, not after the old connections' wait.
        const int on = 1;
        setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // A burst of connections (clients after a restart, or a flood) waits in the queue rather than
        // having its handshakes dropped and retried a second later.
        if (bind(socket.Fd(), a->ai_addr, a->ai_addrlen) != 0 || listen(socket.Fd(), 512) != 0)
        {
            *addressInUse = *addressInUse || errno == EADDRINUSE;
            *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
            continue;
        }
        *out = std::move(socket);
        listening = true;
    }
    freeaddrinfo(found);
    return listening;
}

bool AcceptTcp(const Socket& listener, Socket* out)
{
    for (;;)
    {
        const int fd = accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
        {
            SetNoDelay(fd);
            *out = Socket(fd);
            return true;
        }
        // A connection that was reset before we took it is no reason to stop listening.
        if (errno != EINTR && errno != ECONNABORTED && errno != EPROTO && errno != EMFILE && errno != ENFILE)
        {
            return false;
        }
        // With no descriptors left the pending connection stays queued and accept fails again at
        // once, so the 10 ms sleep keeps the loop from spinning until one is freed; any error
        // outside the list ends the wait with false.
        if (errno == EMFILE || errno == ENFILE)
        {
            usleep(10000);
        }
    }
}

// MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE, and MSG_DONTWAIT makes only
// this call non-blocking; sent counts what went out even when the result is TimedOut.
IoResult SendNoWait(const Socket& socket, const void* data, size_t size, size_t* sent)
{
    const auto* bytes = static_cast<const char*>(data);
    *sent = 0;
    while (*sent < size)
    {
        const ssize_t n = send(socket.Fd(), bytes + *sent, size - *sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            *sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            return IoResult::TimedOut;
        }
        return (errno == EPIPE || errno == ECONNRESET) ? IoResult::Closed : IoResult::Failed;
    }
    return IoResult::Done;
}

namespace
{

// Sends everything; a wait for room ends at `deadline`, or, with a `stall`, that long after the
// other end last took something.
IoResult SendWaiting(const Socket& socket, const void* data, size_t size, Deadline deadline,
                     std::chrono::milliseconds stall)
{
    // Each round sends what fits, steps past it, then waits for room. With a stall the wait
    // restarts every round, so progress keeps it alive: with a 2000 ms stall, a peer draining some
    // bytes each second never times out, one taking nothing for 2000 ms gets TimedOut.
    const auto* bytes = static_cast<const char*>(data);
    for (;;)
    {
        size_t sent = 0;
        const IoResult io = SendNoWait(socket, bytes, size, &sent);
        if (io != IoResult::TimedOut)
        {
            return io;
        }
        bytes += sent;
        size -= sent;
        const IoResult waited = WaitFor(socket.Fd(), POLLOUT, stall.count() > 0 ? After(stall) : deadline);
        if (waited != IoResult::Done)
        {
            return waited;
        }
    }
}

} // namespace

IoResult SendAll(const Socket& socket, const void* data, size_t size, Deadline deadline)
{
    return SendWaiting(socket, data, size, deadline, std::chrono::milliseconds(0));
}

IoResult SendSteadily(const Socket& socket, const void* data, size_t size, std::chrono::milliseconds stall)
{
    return SendWaiting(socket, data, size, kNoDeadline, stall);
}

IoResult WaitReadable(const Socket& socket, Deadline deadline)
{
    return WaitFor(socket.Fd(), POLLIN, deadline);
}

// Tries recv first and polls only when nothing is buffered. Closed comes back when the peer ends
// the stream even part-way, with the bytes read so far left in data.
IoResult ReadExact(const Socket& socket, void* data, size_t size, Deadline deadline)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t n = recv(socket.Fd(), bytes, size, MSG_DONTWAIT);
        if (n > 0)
        {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
        {
            return IoResult::Closed;
        }
        if (errno == EINTR)
        {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            const IoResult waited = WaitFor(socket.Fd(), POLLIN, deadline);
            if (waited != IoResult::Done)
            {
                return waited;
            }
            continue;
        }
        return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
    }
    return IoResult::Done;
}

// Numeric host and port only, so no name lookup can block; "?" when the socket has no peer or the
// conversion fails.
std::string PeerAddress(const Socket& socket)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getpeername(socket.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        return "?";
    }
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    {
        return "?";
    }
    return std::string(host) + ":" + service;
}
