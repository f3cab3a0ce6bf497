#pragma once
// The shared block the outside test tool makes and the test agent reads its requests from and
// writes its answers to: the block of this client (AgentProtocol::SharedMemoryNameFor), which no
// other client reads. Opened for each access and closed after it. Only a block of this user,
// with no rights for group or others and of at least 4096 bytes, counts; anything else is treated
// as missing, so that another user can neither feed requests nor make the client write past a
// short block.
#include "vcl/rtl/VclString.h"

#include <cstddef>
#include <string>
#include <utility>

class TAgentMapping
{
public:
    explicit TAgentMapping(std::string prmName) : name_(std::move(prmName)) {}
    ~TAgentMapping() { Close(); }
    TAgentMapping(const TAgentMapping&) = delete;
    TAgentMapping& operator=(const TAgentMapping&) = delete;

    // False when the block is missing or does not pass the checks.
    bool Open();
    void Close();
    bool IsOpen() const { return view_ != nullptr; }

    // The zero-terminated UTF-8 text at byte 0 (at most 4095 bytes), decoded.
    String ReadText() const;
    // Byte 0 becomes 0.
    void Clear();
    // The text as UTF-8, cut at 4094 bytes without splitting a character, zero-terminated; the
    // flag at byte 4095.
    void WriteAnswer(const String& prmText, bool prmFlag);

private:
    std::string name_;
    unsigned char* view_ = nullptr;
    int fd_ = -1;
};
