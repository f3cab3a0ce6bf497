/*
 * Opens the named POSIX shared memory block, accepts it only if it passes ownership, permission
 * and size checks, and maps SharedMemorySize bytes of it for reading and writing. ReadText, Clear
 * and WriteAnswer work on that mapping and do nothing while it is absent. Open closes any earlier
 * mapping first.
 */
#include "vcl/forms/TAgentMapping.h"

#include "vcl/forms/AgentProtocol.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AgentProtocol;

bool TAgentMapping::Open()
{
    // A repeated Open drops the previous mapping and descriptor before taking new ones.
    Close();
    const int fd = shm_open(name_.c_str(), O_RDWR, 0);
    if (fd < 0)
    {
        return false;
    }
    struct stat info
    {
    };
    // The owner must be this process's user and no group or other bits may be set, so 0600 passes
    // and 0640 fails. The size must reach SharedMemorySize so that the full mapping lies inside
    // the object.
    const bool trusted = fstat(fd, &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0 &&
                         info.st_size >= static_cast<off_t>(SharedMemorySize);
    void* view =
        trusted ? mmap(nullptr, SharedMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (view == MAP_FAILED)
    {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    view_ = static_cast<unsigned char*>(view);
    return true;
}

void TAgentMapping::Close()
{
    if (view_ != nullptr)
    {
        munmap(view_, SharedMemorySize);
        view_ = nullptr;
    }
    if (fd_ >= 0)
    {
        ::close(fd_);
        fd_ = -1;
    }
}

String TAgentMapping::ReadText() const
{
    if (view_ == nullptr)
    {
        return String();
    }
    const char* text = reinterpret_cast<const char*>(view_);
    // The bound keeps the read inside the mapping even when no zero byte is present.
    return Utf8ToString(std::string_view(text, strnlen(text, SharedMemorySize - 1)));
}

void TAgentMapping::Clear()
{
    if (view_ != nullptr)
    {
        view_[0] = 0;
    }
}

void TAgentMapping::WriteAnswer(const String& prmText, bool prmFlag)
{
    if (view_ == nullptr)
    {
        return;
    }
    // The flag byte lies past the text area, so the text and its terminator never overwrite it.
    view_[FlagOffset] = prmFlag ? 1 : 0;
    const std::string text = StringToUtf8(prmText);
    std::size_t length = std::min(text.size(), MaxTextBytes);
    // Back off continuation bytes so that a cut never leaves half a character.
    if (length < text.size())
    {
        // Example: when the cut falls on the second byte of a three-byte character, the loop steps
        // back to that character's lead byte and the whole character is dropped.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        {
            --length;
        }
    }
    std::memcpy(view_, text.data(), length);
    view_[length] = 0;
}
