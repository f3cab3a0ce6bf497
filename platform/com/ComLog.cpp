/*
 * Sends each message to the program's sink when one is set, otherwise to standard error, one
 * message at a time under a single mutex.
 */
#include "com/ComLog.h"

#include <cstdio>
#include <mutex>

namespace
{

std::mutex sinkMutex;
std::function<void(const std::string&)>& Sink()
{
    // Allocated and never deleted, so the sink outlives static destruction.
    static auto* sink = new std::function<void(const std::string&)>();
    return *sink;
}

} // namespace

void SetComLogSink(std::function<void(const std::string& message)> sink)
{
    const std::lock_guard<std::mutex> lock(sinkMutex);
    Sink() = std::move(sink);
}

void ComLog(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(sinkMutex);
    if (Sink())
    {
        Sink()(message);
    }
    else
    {
        std::fprintf(stderr, "plandeck-com: %s\n", message.c_str());
    }
}
