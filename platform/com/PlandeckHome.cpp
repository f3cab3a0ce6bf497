#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// `fd`, when what it opened is of this user and group and others may not write it: another user who
// may write the folder may replace anything in it, and a folder or file of theirs is theirs. Else -1,
// `fd` closed, with the reason.
int KeptWhenOwned(int fd, bool folder, const std::string& what, std::string* error)
{
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0)
    {
        *error = "cannot read " + what + ": " + std::strerror(errno);
        close(fd);
        errno = EIO;
        return -1;
    }
    if (!HCOwnership::ThisUser().Takes(info, folder ? HCOwnership::Kind::Folder : HCOwnership::Kind::File,
                                       what, error))
    {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// The folder, opened (O_DIRECTORY) when it is of this user and group and others may not write it.
int OpenPlandeckHome(std::string* error)
{
    const std::string what = "the installation folder " + PlandeckHome();
    const int fd = open(PlandeckHome().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        const int failure = errno;
        *error = "cannot open " + what + ": " + std::strerror(failure);
        errno = failure;
        return -1;
    }
    return KeptWhenOwned(fd, true, what, error);
}

} // namespace

ThisUser LookUpThisUser()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int failure = 0;
    // The entry's strings live in the buffer: a longer one than the system suggests asks for more.
    while ((failure = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t{1} << 20))
    {
        buffer.resize(buffer.size() * 2);
    }
    ThisUser user;
    if (failure == 0 && found != nullptr)
    {
        user.name = found->pw_name != nullptr ? found->pw_name : "";
        user.home = found->pw_dir != nullptr ? found->pw_dir : "";
    }
    return user;
}

std::string PlandeckHome()
{
    if (const char* home = std::getenv("PLANDECK_HOME"); home != nullptr && *home != '\0')
    {
        return home;
    }
    std::string path = ".";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    {
        path = home;
    }
    else if (ThisUser user = LookUpThisUser(); !user.home.empty())
    {
        path = std::move(user.home);
    }
    path.append("/.plandeck");
    return path;
}

std::string EnsurePlandeckHome()
{
    const std::string home = PlandeckHome();
    // Create every missing parent, then the folder itself; only the folder is made owner-only.
    for (size_t slash = home.find('/', 1); slash != std::string::npos; slash = home.find('/', slash + 1))
    {
        const std::string parent = home.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
        {
            throw std::runtime_error("cannot create " + parent + ": " + std::strerror(errno));
        }
    }
    if (mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
    {
        throw std::runtime_error("cannot create " + home + ": " + std::strerror(errno));
    }
    return home;
}

int OpenPlandeckHomeFile(const std::string& name, const std::string& what, std::string* error)
{
    const int folder = OpenPlandeckHome(error);
    if (folder < 0)
    {
        return -1;
    }
    const std::string path = PlandeckHome() + "/" + name;
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int failure = errno;
    close(folder);
    if (fd < 0)
    {
        *error = failure == ELOOP ? what + " " + path + " is a symbolic link; refused"
                                  : "cannot open " + what + " " + path + ": " + std::strerror(failure);
        errno = failure == ELOOP ? EACCES : failure;
        return -1;
    }
    return KeptWhenOwned(fd, false, what + " " + path, error);
}
