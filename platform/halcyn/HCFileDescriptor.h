#pragma once
// An open file descriptor that closes with its owner, on every way out.

class HCFileDescriptor
{
public:
    HCFileDescriptor() = default;
    explicit HCFileDescriptor(int prmFd) : fd_(prmFd) {}
    HCFileDescriptor(HCFileDescriptor&& prmOther) noexcept : fd_(prmOther.Release()) {}
    HCFileDescriptor& operator=(HCFileDescriptor&& prmOther) noexcept;
    HCFileDescriptor(const HCFileDescriptor&) = delete;
    HCFileDescriptor& operator=(const HCFileDescriptor&) = delete;
    ~HCFileDescriptor() { Reset(); }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, which the caller now owns; this one holds none.
    int Release();
    // Closes what it holds and holds prmFd instead.
    void Reset(int prmFd = -1);

private:
    int fd_ = -1;
};
