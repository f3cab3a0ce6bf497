#include "com/ReadAllowance.h"

#include <algorithm>

ReadAllowance::Held::Held(Held&& other) noexcept
    : from_(std::move(other.from_)), bytes_(other.bytes_), long_(other.long_)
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
        long_ = other.long_;
        other.bytes_ = 0;
    }
    return *this;
}

void ReadAllowance::Held::GiveBack()
{
    if (from_)
    {
        from_->Give(bytes_, long_);
        from_.reset();
        bytes_ = 0;
    }
}

bool ReadAllowance::Fits(size_t bytes, bool isLong, uint64_t ticket) const
{
    const bool inBound = held_ <= bound_ && bytes <= bound_ - held_;
    if (isLong)
    {
        return longLine_.front().ticket == ticket &&
               (held_ == 0 || (inBound && longHeld_ <= longBound_ && bytes <= longBound_ - longHeld_));
    }
    if (longLine_.empty())
    {
        return held_ == 0 || inBound;
    }
    // A long frame waits: short ones keep to the reserve, and leave the long one alone when it
    // needs to be.
    const size_t shortHeld = held_ - longHeld_;
    return longLine_.front().bytes <= longBound_ && inBound && shortHeld <= bound_ - longBound_ &&
           bytes <= bound_ - longBound_ - shortHeld;
}

bool ReadAllowance::Take(Held& held, size_t bytes, const std::function<bool()>& stopped, bool* waited)
{
    *waited = false;
    if (bytes == 0)
    {
        return true;
    }
    const bool isLong = bytes > kShortFrame;
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    if (isLong)
    {
        longLine_.push_back(Waiting{ticket, bytes});
    }
    bool taken = false;
    while (!stopped())
    {
        taken = Fits(bytes, isLong, ticket);
        if (taken)
        {
            break;
        }
        *waited = true;
        changed_.wait(lock);
    }
    if (isLong)
    {
        longLine_.erase(std::find_if(longLine_.begin(), longLine_.end(),
                                     [ticket](const Waiting& waiting) { return waiting.ticket == ticket; }));
        // The next long one in line, and the short ones it held back, may go on too.
        changed_.notify_all();
    }
    if (!taken)
    {
        return false;
    }
    held_ += bytes;
    if (isLong)
    {
        longHeld_ += bytes;
    }
    lock.unlock();
    held.GiveBack();
    held.from_ = shared_from_this();
    held.bytes_ = bytes;
    held.long_ = isLong;
    return true;
}

void ReadAllowance::Give(size_t bytes, bool isLong)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ -= bytes;
        if (isLong)
        {
            longHeld_ -= bytes;
        }
    }
    changed_.notify_all();
}

void ReadAllowance::Wake()
{
    {
        // Under the lock: a waiter that has just found no room, or itself not stopped, is then
        // already waiting.
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}
