#include "com/ReadAllowance.h"

#include <algorithm>

ReadAllowance::Held::Held(Held&& other) noexcept
    : from_(std::move(other.from_)), bytes_(other.bytes_), read_(other.read_)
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
        read_ = other.read_;
        other.bytes_ = 0;
    }
    return *this;
}

void ReadAllowance::Held::GiveBack()
{
    if (from_)
    {
        from_->Give(bytes_, read_);
        from_.reset();
        bytes_ = 0;
    }
}

bool ReadAllowance::Grow(Held& held, size_t bytes, const std::function<bool()>& stopped, bool* waited)
{
    *waited = false;
    if (bytes == 0)
    {
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const auto fits = [&]
    {
        const size_t all = reading_ + read_;
        return all <= bound_ && bytes <= bound_ - all;
    };
    *waited = !waiting_.empty() || !fits();
    if (*waited)
    {
        const uint64_t ticket = nextTicket_++;
        waiting_.push_back(ticket);
        changed_.wait(lock,
                      [&] { return stopped() || (waiting_.front() == ticket && (fits() || read_ == 0)); });
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
        // The next one in line may go on too.
        changed_.notify_all();
        if (stopped())
        {
            return false;
        }
    }
    reading_ += bytes;
    if (!held.from_)
    {
        held.from_ = shared_from_this();
    }
    held.bytes_ += bytes;
    return true;
}

void ReadAllowance::Read(Held& held)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (held.from_ && !held.read_)
    {
        reading_ -= held.bytes_;
        read_ += held.bytes_;
        held.read_ = true;
    }
}

void ReadAllowance::Give(size_t bytes, bool read)
{
    bool someoneWaits = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        (read ? read_ : reading_) -= bytes;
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
        // Under the lock: a waiter that has just found itself not stopped is then already waiting.
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}
