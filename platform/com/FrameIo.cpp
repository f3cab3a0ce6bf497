#include "com/FrameIo.h"

#include <algorithm>

const char* FrameStatusText(FrameStatus status)
{
    switch (status)
    {
    case FrameStatus::Ok:
        return "ok";
    case FrameStatus::Closed:
        return "connection closed";
    case FrameStatus::TimedOut:
        return "timed out";
    case FrameStatus::Oversized:
        return "frame larger than the bound";
    case FrameStatus::Truncated:
        return "connection ended inside a frame";
    case FrameStatus::Failed:
        return "read failed";
    }
    return "?";
}

namespace
{

FrameStatus FromIo(IoResult result, bool begun)
{
    switch (result)
    {
    case IoResult::Done:
        return FrameStatus::Ok;
    case IoResult::Closed:
        return begun ? FrameStatus::Truncated : FrameStatus::Closed;
    case IoResult::TimedOut:
        return FrameStatus::TimedOut;
    case IoResult::Failed:
        return FrameStatus::Failed;
    }
    return FrameStatus::Failed;
}

} // namespace

FrameStatus ReadFrame(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                      FrameType* type, std::string* body, uint32_t maxBody)
{
    uint8_t header[kFrameHeader];
    IoResult io = ReadExact(socket, header, 1, firstByte);
    if (io != IoResult::Done)
    {
        return FromIo(io, false);
    }
    const Deadline deadline = After(rest);
    io = ReadExact(socket, header + 1, kFrameHeader - 1, deadline);
    if (io != IoResult::Done)
    {
        return FromIo(io, true);
    }
    const uint32_t size = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                          (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    if (size > maxBody || size > kMaxFrameBody)
    {
        return FrameStatus::Oversized;
    }
    *type = static_cast<FrameType>(header[4]);
    // The body grows by what has arrived, at most doubling: a peer that announces much and sends
    // little holds little. Shrinking writes nothing, and a buffer kept from the last frame is reused.
    constexpr size_t kFirstStep = 64 << 10;
    size_t received = 0;
    body->resize(std::min<size_t>(size, kFirstStep));
    for (;;)
    {
        io = ReadExact(socket, body->data() + received, body->size() - received, deadline);
        if (io != IoResult::Done)
        {
            return FromIo(io, true);
        }
        received = body->size();
        if (received == size)
        {
            return FrameStatus::Ok;
        }
        body->resize(received + std::min<size_t>(size - received, received));
    }
}

IoResult SendFrame(const Socket& socket, const std::string& frame, std::chrono::milliseconds timeout)
{
    return SendAll(socket, frame.data(), frame.size(), After(timeout));
}
