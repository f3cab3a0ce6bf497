#pragma once

// The remoting protocol's bounds and frame types (the frames themselves are described in Wire.h).
// They stand alone so that a finished frame (WireFrame) knows the format without the writer and
// reader that build and read frames.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kMaxFrameBody = 64u << 20;
// Each piece of a long answer must come within a frame's bound, on a slow network too.
constexpr uint32_t kLongPiece = 1u << 20;
constexpr uint32_t kProtocolMagic = 0x4D434450; // "PDCM"
constexpr uint16_t kProtocolVersion = 3;
constexpr size_t kFrameHeader = 5;
constexpr size_t kChallengeBytes = 32;
constexpr size_t kMaxUserName = 256;
constexpr uint16_t kMaxArguments = 256;
// The largest frame of the handshake (Auth with the longest user name). Before a peer has proved it
// holds the key, no frame may be longer: nothing it announces is reserved.
constexpr uint32_t kMaxHandshakeBody = kChallengeBytes + 2 + kMaxUserName + 32;

enum class FrameType : uint8_t
{
    Hello = 1,
    Auth = 2,
    AuthAccepted = 3,
    AuthRefused = 4,
    Create = 5,
    Created = 6,
    Call = 7,
    Reply = 8,
    Release = 9,
    // An idle client's sign that it is still there; empty, unanswered.
    KeepAlive = 10,
    Long = 11,
    More = 12,
};
