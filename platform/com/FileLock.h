#pragma once

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime. Used around every
// registry write and around the start of a local server, so that processes take turns.

#include <chrono>
#include <string>

class FileLock
{
public:
    // Creates the lock file when missing and waits for the lock, at most `timeout`. Throws
    // std::runtime_error, naming the file, when the file cannot be opened or the wait runs out.
    explicit FileLock(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Whether a lock (of any process, this one's too) holds the file now; false when it is missing.
    static bool IsHeld(const std::string& path);

private:
    int fd_ = -1;
};
