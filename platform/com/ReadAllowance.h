#pragma once

// What the connections of a server may hold together of the calls they read: the frames being read
// and the calls read and not yet run. A connection asks for room as the body of a frame grows with
// what arrives (so a frame that is announced and not sent holds next to nothing), and gives it all
// back once the call has run or can no longer run. Past the bound the connection waits, and what its
// client sends waits in the socket, until others have given back enough. Waiting connections are let
// in in the order they asked, so a long frame is not passed over for ever by short ones. When no call
// that was read waits to run, nothing would give room back: the first in line then goes on past the
// bound, so frames being read never wait for each other, and a frame longer than the whole bound is
// served too.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class ReadAllowance : public std::enable_shared_from_this<ReadAllowance>
{
public:
    explicit ReadAllowance(size_t bound) : bound_(bound) {}

    // The room one frame holds; all of it goes back when it goes, or at GiveBack.
    class Held
    {
    public:
        Held() = default;
        Held(Held&& other) noexcept;
        Held& operator=(Held&& other) noexcept;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { GiveBack(); }

        void GiveBack();

    private:
        friend class ReadAllowance;

        std::shared_ptr<ReadAllowance> from_;
        size_t bytes_ = 0;
        // Read whole: its call waits to run (or runs), and gives the room back by itself.
        bool read_ = false;
    };

    // Waits until `bytes` more fit (or until the rule above lets the caller go on) and adds them to
    // `held`; false once `stopped` says so, which it asks whenever Wake is called. `*waited` tells
    // whether it had to wait.
    bool Grow(Held& held, size_t bytes, const std::function<bool()>& stopped, bool* waited);
    // The frame of `held` has been read whole.
    void Read(Held& held);
    // Has every waiting Grow look at its `stopped` again.
    void Wake();

private:
    // Adds the bytes when they fit.
    bool TryTake(size_t bytes);
    void Give(size_t bytes, bool read);

    const size_t bound_;
    // Held by frames being read and by calls read and not yet run, and of it by the calls: changed
    // without the lock while nobody waits, so that a call costs no lock of its own.
    std::atomic<size_t> held_{0};
    std::atomic<size_t> read_{0};
    std::atomic<size_t> waiters_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    // The waiting ones, first come first.
    std::deque<uint64_t> waiting_;
    uint64_t nextTicket_ = 0;
};
