#pragma once

// Sending and receiving whole frames (Wire.h) on a socket, with their bounds.

#include "com/Socket.h"
#include "com/Wire.h"
#include "com/WireFrame.h"

class PageBuffer;

enum class FrameStatus
{
    Ok,
    Closed,    // the connection ended before a frame began
    TimedOut,  // no frame began in time, or a begun one did not finish in time
    Oversized, // the header announced more than the bound
    Truncated, // the connection ended inside a frame
    Failed,
    // An answer longer than the reader accepts: it was read past, and the connection goes on.
    Skipped,
};

const char* FrameStatusText(FrameStatus status);

// Waits until `firstByte` for a frame to begin; then the rest must come within `rest`. A body longer than
// `maxBody` is refused as soon as its header is read. The body is read into `body`, reusing its memory;
// it grows as the bytes arrive, so an announced length alone reserves next to nothing.
FrameStatus ReadFrame(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                      FrameType* type, std::string* body, uint32_t maxBody = kMaxFrameBody);
// The same in two steps, for a reader that chooses where the body goes and bounds what it holds: the
// header, with the body's length and the deadline for the rest of the frame, then the body.
FrameStatus ReadFrameHeader(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                            FrameType* type, uint32_t* size, Deadline* deadline,
                            uint32_t maxBody = kMaxFrameBody);
FrameStatus ReadFrameBody(const Socket& socket, uint32_t size, std::string* body, Deadline deadline);
FrameStatus ReadFrameBody(const Socket& socket, uint32_t size, PageBuffer* body, Deadline deadline);
IoResult SendFrame(const Socket& socket, const std::string& frame, std::chrono::milliseconds timeout);

// Reads an answer: one frame, or a Long frame and the More frames of its body, read into `body` as
// they come. An answer whose body is longer than `maxBody` is read past (Skipped); `*size` is then
// its length. The bound `rest` holds for each frame from its first byte, and for the next frame of a
// long answer to begin.
FrameStatus ReadAnswer(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                       FrameType* type, std::string* body, uint64_t maxBody, uint64_t* size);

// Sends what the socket takes now of the frame from byte `*sent` on, and counts it in `*sent`: Done
// once the whole frame went, TimedOut when the rest would wait.
IoResult SendFrameNoWait(const Socket& socket, const WireFrame& frame, uint64_t* sent);
// Sends the rest of the frame for as long as the other end goes on taking it (SendSteadily).
IoResult SendFrameSteadily(const Socket& socket, const WireFrame& frame, uint64_t* sent,
                           std::chrono::milliseconds stall);
