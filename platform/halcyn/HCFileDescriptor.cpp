/*
 * Release hands the number out and forgets it, and Reset closes what is held before taking the new
 * one; a move assignment is Release followed by Reset.
 */
#include "halcyn/HCFileDescriptor.h"

#include <unistd.h>

HCFileDescriptor& HCFileDescriptor::operator=(HCFileDescriptor&& prmOther) noexcept
{
    if (this != &prmOther)
    {
        Reset(prmOther.Release());
    }
    return *this;
}

int HCFileDescriptor::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void HCFileDescriptor::Reset(int prmFd)
{
    if (fd_ >= 0)
    {
        close(fd_);
    }
    fd_ = prmFd;
}
