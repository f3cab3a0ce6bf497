#include "com/OwnFile.h"

#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

// The path as the messages give it: a relative one is named with the working folder.
std::string Shown(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
    {
        return path;
    }
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr)
    {
        return path;
    }
    return path == "." ? std::string(folder) : std::string(folder) + "/" + path;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Refused(std::string* error, std::string reason)
{
    *error = std::move(reason);
    errno = EACCES;
    return false;
}

} // namespace

bool IsOwnFile(const std::string& path, const std::string& what, std::string* error)
{
    const std::string file = what + " " + Shown(path);
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
    {
        // Missing, or in a folder that this user may not search: nothing is read from it.
        *error = "cannot read " + file + ": " + std::strerror(errno);
        errno = ENOENT;
        return false;
    }
    if (S_ISLNK(info.st_mode))
    {
        return Refused(error, file + " is a symbolic link; refused");
    }
    if (!IsOwnedByThisUser(info, false, kWritableByOthers, file, error))
    {
        errno = EACCES;
        return false;
    }
    const std::string folderPath = FolderOf(path);
    const std::string folder = "the folder " + Shown(folderPath) + " of " + file;
    struct stat folderInfo
    {
    };
    if (stat(folderPath.c_str(), &folderInfo) != 0)
    {
        return Refused(error, "cannot read " + folder + ": " + std::strerror(errno));
    }
    // Another user may replace what is in a folder of theirs; the superuser may anyway.
    if (folderInfo.st_uid != 0 && folderInfo.st_uid != geteuid())
    {
        return Refused(error, folder + " belongs to another user; refused");
    }
    if ((folderInfo.st_mode & kWritableByOthers) != 0 && (folderInfo.st_mode & S_ISVTX) == 0)
    {
        return Refused(error, folder + " may be written by others; refused");
    }
    return true;
}
