#include "com/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout)
{
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
    {
        throw std::runtime_error("cannot open lock file " + path + ": " + std::strerror(errno));
    }
    // flock has no timed wait; poll it so that a stuck holder cannot hang us for ever.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        {
            const std::string reason = errno == EWOULDBLOCK ? "timed out" : std::strerror(errno);
            close(fd_);
            throw std::runtime_error("cannot lock " + path + ": " + reason);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    close(fd_);
}

bool FileLock::IsHeld(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    int rc = 0;
    while ((rc = flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR)
    {
    }
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    close(fd); // releases the shared lock we may just have taken
    return held;
}
