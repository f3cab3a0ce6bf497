#pragma once

// What the connections of a server may hold together of the calls they read: the frames being read
// and the calls read and not yet run. A connection asks for the whole length of a frame once its
// header has come and before it reads the body, and gives it all back once the call has run or can
// no longer run. What a frame is given covers all of it: a frame being read never waits for room
// again, so frames being read never wait for each other, whatever their peers send or keep back.
// Until a frame fits, its connection waits, and what its client sends waits in the socket.
//
// Long frames (longer than kShortFrame) hold together at most the bound less a reserve kept for short
// ones, and are let in one at a time in the order they asked. A short frame goes on whenever it fits
// in the bound; while a long frame waits, short ones take no more than the reserve, so that the long
// one is not passed over for ever, and long frames that announce much and send little never keep
// short calls out. A frame longer than what long frames may hold (only a bound below the per-frame
// bound allows one) is let in once nothing at all is held, and nothing else until then: every frame
// within the per-frame bound is read in the end, and what all connections hold is then that frame.

#include <algorithm>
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
    // The longest short frame: a connection reads it into a buffer it keeps.
    static constexpr size_t kShortFrame = 64u << 10;
    // Kept for short frames out of a bound of `bound` bytes: room for a short frame of each of 256
    // connections, at most a quarter of the bound.
    static constexpr size_t ShortReserve(size_t bound) { return std::min<size_t>(bound / 4, 16u << 20); }

    explicit ReadAllowance(size_t bound) : bound_(bound), longBound_(bound - ShortReserve(bound)) {}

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
        bool long_ = false;
    };

    // Waits until a frame of `bytes` may be read (see above) and has `held`, which holds nothing
    // yet, hold them; false once `stopped` says so, which it asks whenever Wake is called. `*waited`
    // tells whether it had to wait.
    bool Take(Held& held, size_t bytes, const std::function<bool()>& stopped, bool* waited);
    // Has every waiting Take look at its `stopped` again.
    void Wake();

private:
    struct Waiting
    {
        uint64_t ticket;
        size_t bytes;
    };

    // Whether a frame of `bytes` may go on now; for a long one, `ticket` is its place in line.
    bool Fits(size_t bytes, bool isLong, uint64_t ticket) const;
    void Give(size_t bytes, bool isLong);

    const size_t bound_;
    const size_t longBound_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by `mutex_`: what all frames hold and of it the long ones, and the long ones waiting,
    // first come first.
    size_t held_ = 0;
    size_t longHeld_ = 0;
    std::deque<Waiting> longLine_;
    uint64_t nextTicket_ = 0;
};
