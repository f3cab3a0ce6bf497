#pragma once
// The test tool's side of a client's shared block (AgentProtocol::SharedMemoryNameFor). The tool
// holds an exclusive lock on it (flock) from writing a request until it has read the answer; a
// second tool of the same client waits for its turn instead of overwriting the first one's
// request, and the tools of other clients, which have blocks of their own, never wait. The block is
// made owner-only when missing and removed when the exchange ends; a tool that waited on a block
// removed meanwhile takes the one the name gives now. A block of another user is refused with its
// owner's name: the client would not answer through it. Plain C++, for the driver and the tests.
#include "vcl/forms/AgentProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class TAgentToolBlock
{
public:
    // Waits for the lock; raises std::runtime_error when the block cannot be used.
    explicit TAgentToolBlock(std::string prmName) : name_(std::move(prmName))
    {
        for (;;)
        {
            fd_ = shm_open(name_.c_str(), O_RDWR | O_CREAT, 0600);
            if (fd_ < 0)
            {
                if (errno == EACCES)
                {
                    RefuseForeign(OwnerOfName());
                }
                Fail("cannot make the shared block " + name_ + ": " + std::strerror(errno));
            }
            struct stat info
            {
            };
            if (fstat(fd_, &info) != 0)
            {
                Fail("cannot read the shared block " + name_ + ": " + std::strerror(errno));
            }
            if (info.st_uid != getuid())
            {
                RefuseForeign(static_cast<long>(info.st_uid));
            }
            while (flock(fd_, LOCK_EX) != 0)
            {
                if (errno != EINTR)
                {
                    Fail("cannot lock the shared block " + name_ + ": " + std::strerror(errno));
                }
            }
            if (StillNamed(info))
            {
                break;
            }
            close(fd_);
            fd_ = -1;
        }
        // The client's rules: this user's, nobody else's rights, at least the full size.
        fchmod(fd_, 0600);
        if (ftruncate(fd_, static_cast<off_t>(AgentProtocol::SharedMemorySize)) != 0)
        {
            Fail("cannot size the shared block " + name_);
        }
        void* view =
            mmap(nullptr, AgentProtocol::SharedMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (view == MAP_FAILED)
        {
            Fail("cannot map the shared block " + name_);
        }
        view_ = static_cast<char*>(view);
    }
    ~TAgentToolBlock()
    {
        if (view_ != nullptr)
        {
            munmap(view_, AgentProtocol::SharedMemorySize);
        }
        if (fd_ >= 0)
        {
            // Removed while still locked, so that a waiting tool sees it gone and starts afresh.
            shm_unlink(name_.c_str());
            close(fd_);
        }
    }
    TAgentToolBlock(const TAgentToolBlock&) = delete;
    TAgentToolBlock& operator=(const TAgentToolBlock&) = delete;

    // The request text and a cleared answer flag.
    void Request(const std::string& prmText)
    {
        if (prmText.size() > AgentProtocol::MaxTextBytes)
        {
            throw std::runtime_error("request too long (" + std::to_string(prmText.size()) +
                                     " bytes, at most " + std::to_string(AgentProtocol::MaxTextBytes) + ")");
        }
        std::memcpy(view_, prmText.c_str(), prmText.size() + 1);
        view_[AgentProtocol::FlagOffset] = 0;
    }
    std::string Text() const { return std::string(view_, strnlen(view_, AgentProtocol::MaxTextBytes + 1)); }
    int Flag() const { return view_[AgentProtocol::FlagOffset]; }
    char* View() const { return view_; }
    // For tests that make the block break the client's rules while they hold it.
    int Descriptor() const { return fd_; }

private:
    [[noreturn]] void Fail(const std::string& prmText)
    {
        if (fd_ >= 0)
        {
            close(fd_);
            fd_ = -1;
        }
        throw std::runtime_error(prmText);
    }
    [[noreturn]] void RefuseForeign(long prmUid)
    {
        std::string owner = "another user";
        if (prmUid >= 0)
        {
            // The reentrant lookup, safe whatever other threads of the process look up meanwhile.
            passwd entry{};
            passwd* user = nullptr;
            std::vector<char> buffer(16384);
            getpwuid_r(static_cast<uid_t>(prmUid), &entry, buffer.data(), buffer.size(), &user);
            owner = "user " + std::string(user != nullptr ? user->pw_name : "?") + " (uid " +
                    std::to_string(prmUid) + ")";
        }
        Fail("the shared block " + name_ + " belongs to " + owner +
             ", not to this user; the client answers only through a block of its own user");
    }
    // The owner of a block this user may not open, from its file; -1 when it cannot be read.
    long OwnerOfName() const
    {
        struct stat info
        {
        };
        return stat(("/dev/shm" + name_).c_str(), &info) == 0 ? static_cast<long>(info.st_uid) : -1;
    }
    bool StillNamed(const struct stat& prmLocked) const
    {
        const int now = shm_open(name_.c_str(), O_RDWR, 0);
        if (now < 0)
        {
            return false;
        }
        struct stat info
        {
        };
        const bool same =
            fstat(now, &info) == 0 && info.st_dev == prmLocked.st_dev && info.st_ino == prmLocked.st_ino;
        close(now);
        return same;
    }

    std::string name_;
    int fd_ = -1;
    char* view_ = nullptr;
};
