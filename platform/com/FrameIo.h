#pragma once

// Sending and receiving whole frames (Wire.h) on a socket, with their bounds.

#include "com/Socket.h"
#include "com/Wire.h"

enum class FrameStatus
{
    Ok,
    Closed,    // the connection ended before a frame began
    TimedOut,  // no frame began in time, or a begun one did not finish in time
    Oversized, // the header announced more than kMaxFrameBody
    Truncated, // the connection ended inside a frame
    Failed,
};

const char* FrameStatusText(FrameStatus status);

// Waits until `firstByte` for a frame to begin; then the rest must come within `rest`. The body is read
// into `body`, reusing its memory.
FrameStatus ReadFrame(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest, FrameType* type,
                      std::string* body);
IoResult SendFrame(const Socket& socket, const std::string& frame, std::chrono::milliseconds timeout);
