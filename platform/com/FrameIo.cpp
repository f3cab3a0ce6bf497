/*
 * Reads and writes length-prefixed frames on a socket. Every read starts with ReadHeader. It waits
 * for a frame's first byte until one deadline, then gives the rest of the frame its own deadline,
 * which the body readers reuse. ReadBody grows the destination as bytes arrive. SkipBody drains an
 * unwanted body so the stream stays on frame boundaries. ReadAnswer builds long answers on top: a
 * Long frame announces a 64-bit length, which ReadPieces collects from the More frames that
 * follow. The send side walks a WireFrame's spans and resumes from a byte count that the caller
 * keeps.
 */
#include "com/FrameIo.h"

#include "com/HugePages.h"
#include "com/PageBuffer.h"

#include <algorithm>

// Text for logs and errors; a value outside the enum gives "?".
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
    case FrameStatus::Skipped:
        return "answer larger than the reader accepts";
    }
    return "?";
}

namespace
{

// `begun` tells whether bytes of the frame were already consumed, so a close at that point reads
// as Truncated rather than a clean Closed. A value outside the enum gives Failed.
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

namespace
{

// The header of the next frame: its first byte by `firstByte`, the rest, and the body after it, by
// `*deadline`, `rest` after that first byte.
FrameStatus ReadHeader(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                       uint32_t* size, FrameType* type, Deadline* deadline)
{
    uint8_t header[kFrameHeader];
    // Only the first byte waits until `firstByte`, so an idle connection may wait long. The
    // deadline for the rest of the frame starts once that byte arrives, and it is handed back for
    // the body.
    IoResult io = ReadExact(socket, header, 1, firstByte);
    if (io != IoResult::Done)
    {
        return FromIo(io, false);
    }
    *deadline = After(rest);
    // Once all header bytes are in, bytes 0 to 3 are decoded as the body length, least significant
    // first, and byte 4 as the type; bytes 10 00 01 00 give 0x10010.
    io = ReadExact(socket, header + 1, kFrameHeader - 1, *deadline);
    if (io != IoResult::Done)
    {
        return FromIo(io, true);
    }
    *size = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
            (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    *type = static_cast<FrameType>(header[4]);
    return FrameStatus::Ok;
}

// `size` bytes into `body` from `offset` on. The body grows by what has arrived, at most doubling:
// a peer that announces much and sends little holds little. Shrinking writes nothing, and a buffer
// kept from the last frame is reused.
template <class Buffer>
FrameStatus ReadBody(const Socket& socket, size_t size, Buffer* body, size_t offset, Deadline deadline)
{
    // The first resize takes at most 64 KiB, whatever the header claims. For size 200 KiB the body
    // goes to 64, then 128, then 200 KiB, one read each.
    constexpr size_t kFirstStep = 64 << 10;
    body->resize(offset + std::min<size_t>(size, kFirstStep));
    for (size_t received = 0;;)
    {
        // Each pass fills exactly the newly added tail, and every pass shares the single deadline
        // of the whole frame.
        const IoResult io =
            ReadExact(socket, body->data() + offset + received, body->size() - offset - received, deadline);
        if (io != IoResult::Done)
        {
            return FromIo(io, true);
        }
        // After a full read the whole resized tail holds data, so the count is the size past
        // `offset`.
        received = body->size() - offset;
        if (received == size)
        {
            return FrameStatus::Ok;
        }
        // Adds min(remaining, received), so the announced size is never exceeded and the body at
        // most doubles per step.
        body->resize(offset + received + std::min<size_t>(size - received, received));
    }
}

FrameStatus SkipBody(const Socket& socket, uint64_t size, Deadline deadline)
{
    // A fixed 64 KiB stack buffer drains the body in chunks, so skipping any size holds no more
    // memory than that.
    char scratch[64 << 10];
    while (size > 0)
    {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(size, sizeof scratch));
        const IoResult io = ReadExact(socket, scratch, step, deadline);
        if (io != IoResult::Done)
        {
            return FromIo(io, true);
        }
        size -= step;
    }
    return FrameStatus::Ok;
}

// The body of a long answer, in the More frames after its Long frame; read past when `keep` is false.
FrameStatus ReadPieces(const Socket& socket, std::chrono::milliseconds rest, uint64_t total, bool keep,
                       std::string* body)
{
    // `keep` is only true when `total` is within the caller's maxBody. The whole total is reserved
    // up front, so the pieces land in one block without reallocation, and the huge-page advice
    // applies to that storage.
    if (keep)
    {
        // An authenticated server announced it, and it is within what the caller accepts.
        body->clear();
        body->reserve(static_cast<size_t>(total));
        PreferHugePages(body->data(), body->capacity());
    }
    for (uint64_t received = 0; received < total;)
    {
        uint32_t size = 0;
        FrameType type{};
        Deadline deadline{};
        // Every piece gets a fresh `rest` for its first byte. A close before a piece is still
        // Truncated, because the answer has already begun.
        const FrameStatus status = ReadHeader(socket, After(rest), rest, &size, &type, &deadline);
        if (status != FrameStatus::Ok)
        {
            return status == FrameStatus::Closed ? FrameStatus::Truncated : status;
        }
        // A piece must be a More frame of nonzero length that fits the remaining total; a
        // zero-length piece is refused, which also stops the loop from spinning without progress.
        // With total 100 and 60 received, a piece may be at most 40.
        if (type != FrameType::More || size == 0 || size > kMaxFrameBody || size > total - received)
        {
            return FrameStatus::Failed;
        }
        // Kept pieces are appended at offset `received`, growing the body from there.
        const FrameStatus piece = keep ? ReadBody(socket, size, body, static_cast<size_t>(received), deadline)
                                       : SkipBody(socket, size, deadline);
        if (piece != FrameStatus::Ok)
        {
            return piece;
        }
        received += size;
    }
    return FrameStatus::Ok;
}

// Sends the frame from byte `*sent` on, a span at a time, through `send`, which counts what went.
template <class Send> IoResult SendSpans(const WireFrame& frame, uint64_t* sent, Send send)
{
    // `skip` walks past bytes already sent. With spans of 5 and 100 bytes and *sent = 7, the first
    // span is skipped, 2 bytes of the second are dropped and its last 98 are sent.
    uint64_t skip = *sent;
    for (size_t i = 0; i < frame.SpanCount(); ++i)
    {
        std::string_view span = frame.Span(i);
        if (skip >= span.size())
        {
            skip -= span.size();
            continue;
        }
        span.remove_prefix(static_cast<size_t>(skip));
        skip = 0;
        size_t went = 0;
        // What went is counted before the result is checked, so after a partial send *sent marks
        // where a later call resumes.
        const IoResult io = send(span, &went);
        *sent += went;
        if (io != IoResult::Done)
        {
            return io;
        }
    }
    return IoResult::Done;
}

} // namespace

FrameStatus ReadFrameHeader(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                            FrameType* type, uint32_t* size, Deadline* deadline, uint32_t maxBody)
{
    const FrameStatus status = ReadHeader(socket, firstByte, rest, size, type, deadline);
    if (status != FrameStatus::Ok)
    {
        return status;
    }
    // Refused on the header alone; the body stays unread on the socket.
    return *size > maxBody || *size > kMaxFrameBody ? FrameStatus::Oversized : FrameStatus::Ok;
}

FrameStatus ReadFrameBody(const Socket& socket, uint32_t size, std::string* body, Deadline deadline)
{
    return ReadBody(socket, size, body, 0, deadline);
}

FrameStatus ReadFrameBody(const Socket& socket, uint32_t size, PageBuffer* body, Deadline deadline)
{
    return ReadBody(socket, size, body, 0, deadline);
}

FrameStatus ReadFrame(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                      FrameType* type, std::string* body, uint32_t maxBody)
{
    uint32_t size = 0;
    Deadline deadline{};
    const FrameStatus status = ReadFrameHeader(socket, firstByte, rest, type, &size, &deadline, maxBody);
    // The body is read only after the header passed its bound, using the deadline the header set.
    return status == FrameStatus::Ok ? ReadFrameBody(socket, size, body, deadline) : status;
}

FrameStatus ReadAnswer(const Socket& socket, Deadline firstByte, std::chrono::milliseconds rest,
                       FrameType* type, std::string* body, uint64_t maxBody, uint64_t* size)
{
    uint32_t frameSize = 0;
    Deadline deadline{};
    FrameStatus status = ReadHeader(socket, firstByte, rest, &frameSize, type, &deadline);
    if (status != FrameStatus::Ok)
    {
        return status;
    }
    *size = frameSize;
    // *size already holds the frame length, so the caller sees it even when the frame is refused.
    if (frameSize > kMaxFrameBody)
    {
        return FrameStatus::Oversized;
    }
    // A plain answer above maxBody is drained rather than refused, so the connection stays on the
    // next frame and Skipped tells the caller.
    if (*type != FrameType::Long)
    {
        if (frameSize > maxBody)
        {
            status = SkipBody(socket, frameSize, deadline);
            return status == FrameStatus::Ok ? FrameStatus::Skipped : status;
        }
        return ReadBody(socket, frameSize, body, 0, deadline);
    }
    // A Long frame's body is exactly nine bytes: the type of the real answer, then its 64-bit
    // length.
    uint8_t announced[1 + 8];
    if (frameSize != sizeof announced)
    {
        return FrameStatus::Failed;
    }
    const IoResult io = ReadExact(socket, announced, sizeof announced, deadline);
    if (io != IoResult::Done)
    {
        return FromIo(io, true);
    }
    *type = static_cast<FrameType>(announced[0]);
    *size = 0;
    // The length is little-endian. The loop starts at the last byte, the most significant, so
    // bytes 00 01 00 00 00 00 00 00 give 256.
    for (int i = 7; i >= 0; --i)
    {
        *size = (*size << 8) | announced[1 + i];
    }
    // A long answer above maxBody is still read frame by frame but discarded, so it ends as
    // Skipped rather than as an error.
    const bool keep = *size <= maxBody;
    status = ReadPieces(socket, rest, *size, keep, body);
    if (status != FrameStatus::Ok)
    {
        return status;
    }
    return keep ? FrameStatus::Ok : FrameStatus::Skipped;
}

IoResult SendFrame(const Socket& socket, const std::string& frame, std::chrono::milliseconds timeout)
{
    // One deadline covers the whole frame.
    return SendAll(socket, frame.data(), frame.size(), After(timeout));
}

IoResult SendFrameNoWait(const Socket& socket, const WireFrame& frame, uint64_t* sent)
{
    // SendNoWait reports how much it took, so a partly sent span still advances *sent.
    return SendSpans(frame, sent,
                     [&socket](std::string_view span, size_t* went)
                     { return SendNoWait(socket, span.data(), span.size(), went); });
}

IoResult SendFrameSteadily(const Socket& socket, const WireFrame& frame, uint64_t* sent,
                           std::chrono::milliseconds stall)
{
    return SendSpans(frame, sent,
                     [&socket, stall](std::string_view span, size_t* went)
                     {
                         // A span counts as sent in full on Done and not at all otherwise.
                         const IoResult io = SendSteadily(socket, span.data(), span.size(), stall);
                         *went = io == IoResult::Done ? span.size() : 0;
                         return io;
                     });
}
