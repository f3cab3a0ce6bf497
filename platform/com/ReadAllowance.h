#pragma once

// What the connections of a server may hold together of the calls they have read and not yet run.
// A connection takes a frame's bytes from the allowance before it reads the frame's body, and gives
// them back once the call has run (or can no longer run); past the bound it reads nothing more, and
// what its client sends waits in the socket, until others have given back enough. Waiting
// connections are let in in the order they asked, so a long frame is not passed over for ever by
// short ones; a frame longer than the whole bound is let in once nothing else is held, so it is
// served too.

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

    // Bytes taken from an allowance; they go back when it goes, or at GiveBack. Empty: nothing taken.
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
        explicit operator bool() const { return from_ != nullptr; }

    private:
        friend class ReadAllowance;
        Held(std::shared_ptr<ReadAllowance> from, size_t bytes) : from_(std::move(from)), bytes_(bytes) {}

        std::shared_ptr<ReadAllowance> from_;
        size_t bytes_ = 0;
    };

    // Waits until `bytes` fit and takes them; nothing (an empty Held) once `stopped` says so, which it
    // asks whenever Wake is called. `*waited` tells whether it had to wait.
    Held Take(size_t bytes, const std::function<bool()>& stopped, bool* waited);
    // Has every waiting Take look at its `stopped` again.
    void Wake();

private:
    void Give(size_t bytes);

    const size_t bound_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    size_t held_ = 0;
    // The waiting takers, first come first.
    std::deque<uint64_t> waiting_;
    uint64_t nextTicket_ = 0;
};
