/*
 * Builds a frame ready to send as an ordered list of runs over three stores: the frame's own
 * bytes, a buffer of Long and More headers, and the kept long texts, which are pointed at rather
 * than copied. The constructor first lays the body out as parts, which are ranges of own bytes
 * between the places where texts stand, and the bytes of each text. It then either writes one
 * header into the room left at the front of the own bytes, or, when the body is longer than
 * maxBody, writes a Long frame and cuts the body into More pieces. Add merges runs that touch,
 * Span turns a run into bytes wherever the frame now lives, and Flatten joins them all.
 */
#include "com/WireFrame.h"

#include <algorithm>

namespace
{

// The length goes out as four little-endian bytes and then the type byte: a size of 0x00012345 is
// written as 45 23 01 00.
void PutHeader(char* at, uint32_t size, FrameType type)
{
    for (int i = 0; i < 4; ++i)
    {
        at[i] = static_cast<char>(size >> (8 * i));
    }
    at[4] = static_cast<char>(type);
}

} // namespace

WireFrame::WireFrame(FrameType type, std::string own, Kept kept, uint64_t maxBody, uint32_t piece)
    : own_(std::move(own)), kept_(std::move(kept))
{
    // The body: the own bytes after the header's room, with the texts in their places.
    struct Part
    {
        Run::Source source;
        size_t text;
        size_t offset;
        size_t length;
    };
    std::vector<Part> body;
    uint64_t bodySize = 0;
    size_t from = kFrameHeader;
    // The loop runs one step past the last kept text so that the own bytes after it, up to
    // own_.size(), are added too. `from` starts past the header room, so kept offsets count from
    // the start of own_.
    for (size_t i = 0; i <= kept_.size(); ++i)
    {
        const size_t to = i < kept_.size() ? kept_[i].first : own_.size();
        // The check skips empty ranges, for example two texts that stand before the same own byte.
        // With 15 own bytes and one 3-unit text at 9, the parts are own [5,9), 6 text bytes and
        // own [9,15), so the body is 16 bytes.
        if (to > from)
        {
            body.push_back({Run::Own, 0, from, to - from});
        }
        from = to;
        if (i < kept_.size())
        {
            const size_t bytes = SysStringByteLen(kept_[i].second.get());
            if (bytes > 0)
            {
                body.push_back({Run::Text, i, 0, bytes});
            }
        }
    }
    for (const Part& part : body)
    {
        bodySize += part.length;
    }

    if (bodySize <= maxBody)
    {
        // This needs own_ to hold at least kFrameHeader bytes, whose room is filled here.
        PutHeader(own_.data(), static_cast<uint32_t>(bodySize), type);
        Add(Run::Own, 0, 0, kFrameHeader);
        for (const Part& part : body)
        {
            Add(part.source, part.text, part.offset, part.length);
        }
        return;
    }

    // The Long frame (the whole body's type and length), then each piece after its More header.
    const uint64_t pieces = (bodySize + piece - 1) / piece;
    constexpr size_t kLongBody = 1 + 8;
    headers_.resize(kFrameHeader + kLongBody + kFrameHeader * pieces);
    PutHeader(headers_.data(), kLongBody, FrameType::Long);
    // The Long body is the real frame type followed by the full body length as 8 little-endian
    // bytes.
    headers_[kFrameHeader] = static_cast<char>(type);
    for (int i = 0; i < 8; ++i)
    {
        headers_[kFrameHeader + 1 + i] = static_cast<char>(bodySize >> (8 * i));
    }
    Add(Run::Headers, 0, 0, kFrameHeader + kLongBody);
    size_t header = kFrameHeader + kLongBody;
    uint64_t left = bodySize;
    uint64_t room = 0; // what is left of the current piece
    for (const Part& part : body)
    {
        for (size_t offset = 0; offset < part.length;)
        {
            // A new More header starts when the current piece is full. min(piece, left) makes the
            // last piece shorter, and a part may run across pieces.
            if (room == 0)
            {
                room = std::min<uint64_t>(piece, left);
                PutHeader(headers_.data() + header, static_cast<uint32_t>(room), FrameType::More);
                Add(Run::Headers, 0, header, kFrameHeader);
                header += kFrameHeader;
            }
            const size_t length = static_cast<size_t>(std::min<uint64_t>(room, part.length - offset));
            Add(part.source, part.text, part.offset + offset, length);
            offset += length;
            room -= length;
            left -= length;
        }
    }
}

// wireSize_ counts header bytes as well as body bytes. For example, a header run [0,5) followed by
// the own run [5,9) becomes one span [0,9).
void WireFrame::Add(Run::Source source, size_t text, size_t offset, size_t length)
{
    wireSize_ += length;
    // Runs that follow each other in memory go out in one write.
    if (!spans_.empty())
    {
        Run& last = spans_.back();
        if (last.source == source && last.text == text && last.offset + last.length == offset)
        {
            last.length += length;
            return;
        }
    }
    spans_.push_back({source, text, offset, length});
}

std::string_view WireFrame::Span(size_t index) const
{
    const Run& run = spans_[index];
    switch (run.source)
    {
    case Run::Own:
        return {own_.data() + run.offset, run.length};
    case Run::Headers:
        return {headers_.data() + run.offset, run.length};
    case Run::Text:
        return {reinterpret_cast<const char*>(kept_[run.text].second.get()) + run.offset, run.length};
    }
    // This is reached only if the source holds none of the three values; it then gives an empty
    // view.
    return {};
}

std::string WireFrame::Flatten() const
{
    std::string bytes;
    // wireSize_ is the exact total, so the text is allocated only once.
    bytes.reserve(wireSize_);
    for (size_t i = 0; i < spans_.size(); ++i)
    {
        bytes += Span(i);
    }
    return bytes;
}

// The frame is reset after the move, so no run still points into the string that was given away.
std::string WireFrame::TakeOwnBytes()
{
    std::string own = std::move(own_);
    *this = WireFrame();
    return own;
}
