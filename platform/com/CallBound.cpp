/*
 * Keeps the given-up flag and the socket of the exchange under way behind one mutex. The bound in
 * force on a thread is a thread-local pointer that Scope sets and restores.
 */
#include "com/CallBound.h"

#include "com/Socket.h"

namespace
{
thread_local CallBound* current = nullptr;
} // namespace

void CallBound::GiveUp()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    givenUp_ = true;
    if (socket_ != nullptr)
    {
        // The exchange's thread wakes up and finds the connection ended.
        socket_->Shutdown();
    }
}

bool CallBound::GivenUp() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return givenUp_;
}

bool CallBound::Waiting() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return socket_ != nullptr;
}

CallBound::Scope::Scope(CallBound& bound) : previous_(current)
{
    current = &bound;
}

CallBound::Scope::~Scope()
{
    current = previous_;
}

CallBound* CallBound::Current()
{
    return current;
}

bool CallBound::Attach(const Socket& socket)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The check is made under the lock that GiveUp takes. A socket is therefore either attached
    // before GiveUp, which then shuts it down, or refused here.
    if (givenUp_)
    {
        return false;
    }
    socket_ = &socket;
    return true;
}

void CallBound::Detach()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    socket_ = nullptr;
}
