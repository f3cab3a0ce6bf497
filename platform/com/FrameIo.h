#pragma once

// Sending and receiving whole frames (Wire.h) on a socket, with their bounds.

#include "com/Socket.h"
#include "com/Wire.h"

enum class FrameStatus
{
    Ok,
    Closed,    // the connection ended before a frame began
    TimedOut,  // no frame began in time, or a begun one did not finish in time
    Oversized, // the header announced more than the bound
    Truncated, // the connection ended inside a frame
    Failed,
};

const char* FrameStatusText(FrameStatus status);

// Waits until `firstByte` for a frame to begin; then the rest must come within `rest`. A body longer than
// `maxBody` is refused as soon as its header is read. The body is read into `body`, reusing its memory;
// it grows as the bytes arrive, so an announced length alone reserves next to nothing.
FrameStatus ReadFrame(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                      FrameType* type, std::string* body, uint32_t maxBody = kMaxFrameBody);
IoResult SendFrame(const Socket& socket, const std::string& frame, std::chrono::milliseconds timeout);
