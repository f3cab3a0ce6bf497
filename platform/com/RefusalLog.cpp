/*
 * Rate-limits log lines about ended connections under one mutex. Refused writes at once when the
 * interval has passed; otherwise it only counts and keeps the latest peer and reason. Flush, which
 * the destructor also runs, writes those with their count.
 */
#include "com/RefusalLog.h"

#include "com/ComLog.h"

void RefusalLog::Flush()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (counted_ > 0)
    {
        Write(lastPeer_, lastWhy_, counted_);
        counted_ = 0;
    }
}

void RefusalLog::Refused(const std::string& peer, const std::string& why)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLine_)
    {
        ++counted_;
        lastPeer_ = peer;
        lastWhy_ = why;
        return;
    }
    // This refusal is counted with those held back, so two counted gives a line of three naming
    // this peer.
    Write(peer, why, counted_ + 1);
    counted_ = 0;
    nextLine_ = now + interval_;
}

void RefusalLog::Write(const std::string& peer, const std::string& why, uint64_t count)
{
    if (count == 1)
    {
        ComLog("closing connection from " + peer + ": " + why);
    }
    else
    {
        ComLog(verb_ + " " + std::to_string(count) + " connections " + kind_ + "; the last from " + peer +
               ": " + why);
    }
}
