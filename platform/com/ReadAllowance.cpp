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

bool ReadAllowance::TryTake(size_t bytes)
{
    size_t held = held_.load();
    while (held <= bound_ && bytes <= bound_ - held)
    {
        if (held_.compare_exchange_weak(held, held + bytes))
        {
            return true;
        }
    }
    return false;
}

bool ReadAllowance::Grow(Held& held, size_t bytes, const std::function<bool()>& stopped, bool* waited)
{
    *waited = false;
    if (bytes == 0)
    {
        return true;
    }
    if (waiters_.load() != 0 || !TryTake(bytes))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        *waited = true;
        const uint64_t ticket = nextTicket_++;
        waiting_.push_back(ticket);
        ++waiters_;
        bool taken = false;
        while (!stopped())
        {
            if (waiting_.front() == ticket)
            {
                taken = TryTake(bytes);
                if (!taken && read_.load() == 0)
                {
                    held_ += bytes;
                    taken = true;
                }
                if (taken)
                {
                    break;
                }
            }
            changed_.wait(lock);
        }
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
        --waiters_;
        // The next one in line may go on too.
        changed_.notify_all();
        if (!taken)
        {
            return false;
        }
    }
    if (!held.from_)
    {
        held.from_ = shared_from_this();
    }
    held.bytes_ += bytes;
    return true;
}

void ReadAllowance::Read(Held& held)
{
    if (held.from_ && !held.read_)
    {
        read_ += held.bytes_;
        held.read_ = true;
    }
}

void ReadAllowance::Give(size_t bytes, bool read)
{
    held_ -= bytes;
    if (read)
    {
        read_ -= bytes;
    }
    if (waiters_.load() != 0)
    {
        Wake();
    }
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
