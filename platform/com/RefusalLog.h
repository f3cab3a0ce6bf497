#pragma once

// The log of the connections a server ends for one kind of cause (peers refused before they
// authenticate, clients that do not take their answers). A flood of them must not fill the log: the
// first of an interval is logged at once with its reason, the others of the interval are only
// counted, and the next line (or the end of the server) gives their number.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

class RefusalLog
{
public:
    // The line of many reads "<verb> <count> connections <kind>; the last from <peer>: <why>".
    explicit RefusalLog(std::chrono::milliseconds interval, std::string verb = "refused",
                        std::string kind = "before authentication")
        : interval_(interval), verb_(std::move(verb)), kind_(std::move(kind))
    {
    }
    RefusalLog(const RefusalLog&) = delete;
    RefusalLog& operator=(const RefusalLog&) = delete;
    ~RefusalLog() { Flush(); }

    void Refused(const std::string& peer, const std::string& why);
    // Logs the refusals counted since the last line, if any.
    void Flush();

private:
    void Write(const std::string& peer, const std::string& why, uint64_t count);

    const std::chrono::milliseconds interval_;
    const std::string verb_;
    const std::string kind_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point nextLine_{};
    uint64_t counted_ = 0;
    std::string lastPeer_;
    std::string lastWhy_;
};
