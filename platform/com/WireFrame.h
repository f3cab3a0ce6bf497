#pragma once

// A frame ready to go out (WireWriter::FinishFrame): its own bytes and the long texts it carries,
// which it keeps as they are and never copies, so that a document of a gigabyte travels from the
// text the method made. A body longer than a frame may be travels as a Long frame that announces it
// and More frames that carry it in order (Wire.h).

#include "com/Bstr.h"
#include "com/WireFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WireFrame
{
public:
    WireFrame() = default;
    WireFrame(WireFrame&&) noexcept = default;
    WireFrame& operator=(WireFrame&&) noexcept = default;
    WireFrame(const WireFrame&) = delete;
    WireFrame& operator=(const WireFrame&) = delete;

    // No frame at all (what a task without an answer gives).
    bool Empty() const { return spans_.empty(); }
    // The bytes on the wire, in order, as spans; a span stays valid while the frame lives where it is.
    size_t SpanCount() const { return spans_.size(); }
    std::string_view Span(size_t index) const;
    uint64_t WireSize() const { return wireSize_; }
    // The whole frame in one text, the long texts copied in.
    std::string Flatten() const;
    // The frame's own bytes, for the next frame to be built in (the frame is then empty).
    std::string TakeOwnBytes();

private:
    friend class WireWriter;
    // Long texts, each with the own byte before which its units stand in the body.
    using Kept = std::vector<std::pair<size_t, BStr>>;
    // `own` starts with room for the frame's header. A body longer than `maxBody` goes as a Long
    // frame and More frames of at most `piece` bytes.
    WireFrame(FrameType type, std::string own, Kept kept, uint64_t maxBody, uint32_t piece);
    // A run of bytes of the own bytes, of the headers or of a kept text, found again where the frame
    // now is (a short text moves with the object that holds it).
    struct Run
    {
        enum Source : uint8_t
        {
            Own,
            Headers,
            Text,
        } source;
        size_t text;
        size_t offset;
        size_t length;
    };
    void Add(Run::Source source, size_t text, size_t offset, size_t length);

    std::string own_;
    Kept kept_;
    // The headers of the Long and More frames of a long body.
    std::string headers_;
    std::vector<Run> spans_;
    uint64_t wireSize_ = 0;
};
