#include "halcyn/HCFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool HCFile::Exists(const HCString& prmPath)
{
    struct stat st;
    return ::stat(prmPath.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HCFile::RemoveIfExists(const HCString& prmPath)
{
    return ::unlink(prmPath.ToUtf8().c_str()) == 0 || errno == ENOENT;
}

bool HCFile::Rename(const HCString& prmFrom, const HCString& prmTo)
{
    // As on the original platform a rename never replaces an existing file.
    const std::string from = prmFrom.ToUtf8();
    const std::string to = prmTo.ToUtf8();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: check first, then move.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}
