#pragma once

// The log of the connections a server refuses before they authenticate. A flood of them must not fill
// the log: the first refusal of an interval is logged at once with its reason, the others of the
// interval are only counted, and the next line (or the end of the server) gives their number.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class RefusalLog
{
public:
    explicit RefusalLog(std::chrono::milliseconds interval) : interval_(interval) {}
    RefusalLog(const RefusalLog&) = delete;
    RefusalLog& operator=(const RefusalLog&) = delete;
    ~RefusalLog() { Flush(); }

    void Refused(const std::string& peer, const std::string& why);
    // Logs the refusals counted since the last line, if any.
    void Flush();

private:
    void Write(const std::string& peer, const std::string& why, uint64_t count);

    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point nextLine_{};
    uint64_t counted_ = 0;
    std::string lastPeer_;
    std::string lastWhy_;
};
