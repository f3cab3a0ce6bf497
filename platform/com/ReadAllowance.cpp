#include "com/ReadAllowance.h"

#include <algorithm>

ReadAllowance::Held::Held(Held&& other) noexcept : from_(std::move(other.from_)), bytes_(other.bytes_)
{
    other.bytes_ = 0;
}

ReadAllowance::Held& ReadAllowance::Held::operator=(Held&& other) noexcept
{
    if (this != &other)
    {
        GiveBack();
        from_ = std::move(other.from_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

void ReadAllowance::Held::GiveBack()
{
    if (from_)
    {
        from_->Give(bytes_);
        from_.reset();
        bytes_ = 0;
    }
}

ReadAllowance::Held ReadAllowance::Take(size_t bytes, const std::function<bool()>& stopped, bool* waited)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto fits = [&] { return held_ == 0 || (held_ <= bound_ && bytes <= bound_ - held_); };
    *waited = !waiting_.empty() || !fits();
    if (*waited)
    {
        const uint64_t ticket = nextTicket_++;
        waiting_.push_back(ticket);
        changed_.wait(lock, [&] { return stopped() || (waiting_.front() == ticket && fits()); });
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
        // The next one in line may fit too, or may now be first.
        changed_.notify_all();
        if (stopped())
        {
            return Held();
        }
    }
    held_ += bytes;
    return Held(shared_from_this(), bytes);
}

void ReadAllowance::Give(size_t bytes)
{
    bool someoneWaits = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ -= bytes;
        someoneWaits = !waiting_.empty();
    }
    if (someoneWaits)
    {
        changed_.notify_all();
    }
}

void ReadAllowance::Wake()
{
    {
        // Under the lock: a taker that has just found itself not stopped is then already waiting.
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}
