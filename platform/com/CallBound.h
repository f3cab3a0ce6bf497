#pragma once

// A bound on the calls one thread makes through client channels, set up by whoever waits for them
// and given up from any thread. While a bound is in force on a thread (a Scope of it lives there),
// each exchange of that thread waits for its answer at most the bound's answer wait (the settings'
// call bound when it is zero); GiveUp ends the exchange under way at once, and refuses every later
// one of the bound, by closing the connection: as after a time-out, no answer that comes late is
// ever taken for another call's.

#include <chrono>
#include <mutex>

class Socket;

class CallBound
{
public:
    explicit CallBound(std::chrono::milliseconds answerWait = std::chrono::milliseconds(0))
        : answerWait_(answerWait)
    {
    }
    CallBound(const CallBound&) = delete;
    CallBound& operator=(const CallBound&) = delete;

    std::chrono::milliseconds AnswerWait() const { return answerWait_; }
    // Any thread, any time.
    void GiveUp();
    bool GivenUp() const;
    // An exchange of the bound is under way now.
    bool Waiting() const;

    // Puts the bound in force on the constructing thread for its lifetime; the innermost scope holds.
    class Scope
    {
    public:
        explicit Scope(CallBound& bound);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        CallBound* previous_;
    };

    // The bound in force on the calling thread, or none.
    static CallBound* Current();

    // For the channel: the socket of the exchange under way, which GiveUp shuts down. False, with
    // nothing attached, once the bound was given up.
    bool Attach(const Socket& socket);
    void Detach();

private:
    const std::chrono::milliseconds answerWait_;
    mutable std::mutex mutex_;
    const Socket* socket_ = nullptr;
    bool givenUp_ = false;
};
