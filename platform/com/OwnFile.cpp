#include "com/OwnFile.h"

#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
// As the kernel resolves paths: more links than this on one path is a loop.
constexpr int kMostLinks = 40;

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
    return path.empty() || path == "." ? std::string(folder) : std::string(folder) + "/" + path;
}

std::deque<std::string> Names(const std::string& path)
{
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
        {
            slash = path.size();
        }
        if (slash > start)
        {
            names.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return names;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

int Failed(std::string* error, std::string reason, int failure)
{
    *error = std::move(reason);
    errno = failure;
    return -1;
}

bool IsOwner(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

// `fd` when what it opened passes `check`, which gives the reason otherwise; else -1 with the
// reason, errno EACCES, and `fd` closed on every way out, memory running out among them.
int Kept(int fd, const std::function<bool(const struct stat&, std::string*)>& check,
         const std::string& subject, std::string* error)
{
    struct Held
    {
        int fd;
        ~Held()
        {
            if (fd >= 0)
            {
                close(fd);
            }
        }
    } held{fd};
    struct stat info
    {
    };
    std::string reason;
    if (fstat(fd, &info) != 0)
    {
        reason = "cannot read " + subject + ": " + std::strerror(errno);
    }
    else if (check(info, &reason))
    {
        held.fd = -1;
        return fd;
    }
    return Failed(error, reason, EACCES);
}

// A folder reached by the walk and still open.
struct Folder
{
    int fd;
    std::string path;
    // Others may write it. It is only passed through when it is sticky (then only entries of this
    // user or root are taken from it), and holds no file that is taken.
    bool writable;
    bool sticky;
};

// The walk from the root down a path: the folders it went through are held open, so that ".." and
// the final name are taken from the very folders that were checked.
class Walk
{
public:
    explicit Walk(std::string subject) : subject_(std::move(subject)) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        for (const Folder& folder : folders_)
        {
            close(folder.fd);
        }
    }

    const Folder& Last() const { return folders_.back(); }

    // Walks every folder of `path` but its last name, which it leaves in `name` (empty when the path
    // ends in a folder: the last folder is then the one named). 0, or -1 with the reason.
    int To(const std::string& path, std::string* name, std::string* error)
    {
        std::deque<std::string> names = Names(path.empty() || path[0] != '/' ? Shown(path) : path);
        if (int rc = Root(error); rc != 0)
        {
            return rc;
        }
        int links = 0;
        while (!names.empty())
        {
            const std::string next = names.front();
            names.pop_front();
            if (names.empty() && next != "." && next != "..")
            {
                *name = next;
                return 0;
            }
            if (next == ".")
            {
                continue;
            }
            if (next == "..")
            {
                if (folders_.size() > 1)
                {
                    close(folders_.back().fd);
                    folders_.pop_back();
                }
                continue;
            }
            const Folder& holder = folders_.back();
            if (holder.writable && !holder.sticky)
            {
                return Failed(error,
                              "the folder " + holder.path + " on the way to " + subject_ +
                                  " may be written by others; refused",
                              EACCES);
            }
            const std::string shown = Joined(holder.path, next);
            const int fd = openat(holder.fd, next.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
            {
                // Missing, or behind a folder this user may not search: nothing is read from it.
                const int failure = errno;
                return Failed(error,
                              "cannot open the folder " + shown + " on the way to " + subject_ + ": " +
                                  std::strerror(failure),
                              failure == EACCES ? ENOENT : failure);
            }
            struct stat info
            {
            };
            if (fstat(fd, &info) != 0)
            {
                close(fd);
                return Failed(error, "cannot read the folder " + shown + ": " + std::strerror(errno), EACCES);
            }
            if (S_ISLNK(info.st_mode))
            {
                std::string target;
                const int rc = Link(fd, info, holder, shown, &target, error);
                close(fd);
                if (rc != 0)
                {
                    return rc;
                }
                if (++links > kMostLinks)
                {
                    return Failed(error, "too many symbolic links on the way to " + subject_, EACCES);
                }
                std::deque<std::string> more = Names(target);
                names.insert(names.begin(), more.begin(), more.end());
                if (target[0] == '/')
                {
                    if (int again = Root(error); again != 0)
                    {
                        return again;
                    }
                }
                continue;
            }
            if (int rc = Push(fd, info, shown, error); rc != 0)
            {
                return rc;
            }
        }
        name->clear();
        return 0;
    }

    // The last folder may not be written by others at all: another user could put a file beside
    // the one taken from it. ENOENT when nothing is there by `name` (nothing of another user's is
    // read then).
    int HoldsOnlyOwn(const std::string& name, std::string* error) const
    {
        const Folder& folder = Last();
        if (!folder.writable)
        {
            return 0;
        }
        struct stat info
        {
        };
        if (!name.empty() && fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            return Failed(error, "cannot open " + subject_ + ": " + std::strerror(ENOENT), ENOENT);
        }
        return Failed(error,
                      "the folder " + folder.path + " of " + subject_ +
                          " may be written by others; refused: use a folder of your own",
                      EACCES);
    }

private:
    int Root(std::string* error)
    {
        for (const Folder& folder : folders_)
        {
            close(folder.fd);
        }
        folders_.clear();
        const int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info
        {
        };
        if (fd < 0 || fstat(fd, &info) != 0)
        {
            if (fd >= 0)
            {
                close(fd);
            }
            return Failed(error, "cannot open the root folder: " + std::string(std::strerror(errno)), EACCES);
        }
        return Push(fd, info, "/", error);
    }

    // Keeps the open folder `fd` when it may be trusted; closes it otherwise.
    int Push(int fd, const struct stat& info, const std::string& shown, std::string* error)
    {
        const std::string folder = "the folder " + shown + " on the way to " + subject_;
        int failure = 0;
        std::string reason;
        if (!S_ISDIR(info.st_mode))
        {
            // A file where a folder is named: there is nothing at the path.
            reason = "cannot open " + subject_ + ": " + shown + " is not a folder";
            failure = ENOENT;
        }
        else if (!IsOwner(info.st_uid))
        {
            reason = folder + " belongs to another user";
            failure = EPERM;
        }
        if (failure != 0)
        {
            close(fd);
            return Failed(error, reason, failure);
        }
        const bool writable = (info.st_mode & kWritableByOthers) != 0;
        folders_.push_back({fd, shown, writable, writable && (info.st_mode & S_ISVTX) != 0});
        return 0;
    }

    // The target of the link `fd` (opened without following it) in `holder`, when it may be followed.
    int Link(int fd, const struct stat& info, const Folder& holder, const std::string& shown,
             std::string* target, std::string* error) const
    {
        const std::string link = "the symbolic link " + shown + " on the way to " + subject_;
        // In a folder that only this user or root may write, a link is theirs whoever owns it; in a
        // sticky one, a link of another user is that user's.
        if (holder.sticky && !IsOwner(info.st_uid))
        {
            return Failed(error, link + " belongs to another user", EPERM);
        }
        std::vector<char> text(4096);
        const ssize_t length = readlinkat(fd, "", text.data(), text.size());
        if (length <= 0 || static_cast<size_t>(length) >= text.size())
        {
            return Failed(error, "cannot read " + link + ": " + std::strerror(errno), EACCES);
        }
        target->assign(text.data(), static_cast<size_t>(length));
        return 0;
    }

    std::string subject_;
    std::vector<Folder> folders_;
};

} // namespace

int OpenOwnFile(const std::string& path, const std::string& what, std::string* error, std::string* resolved)
{
    const std::string subject = what + " " + Shown(path);
    Walk walk(subject);
    std::string name;
    if (walk.To(path, &name, error) != 0)
    {
        return -1;
    }
    if (name.empty())
    {
        return Failed(error, subject + " is not a regular file", EACCES);
    }
    if (walk.HoldsOnlyOwn(name, error) != 0)
    {
        return -1;
    }
    const Folder& folder = walk.Last();
    const std::string opened = Joined(folder.path, name);
    // O_NONBLOCK: a FIFO put there must not hold the open up; it is refused below.
    const int fd = openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        const int failure = errno;
        if (failure == ELOOP)
        {
            return Failed(error, subject + " is a symbolic link; refused", EACCES);
        }
        return Failed(error, "cannot read " + subject + ": " + std::strerror(failure),
                      failure == ENOENT || failure == EACCES ? ENOENT : EACCES);
    }
    return Kept(
        fd,
        [&](const struct stat& info, std::string* reason)
        {
            if (!IsOwnedByThisUser(info, false, kWritableByOthers, subject, reason, true))
            {
                return false;
            }
            if (resolved != nullptr)
            {
                *resolved = opened;
            }
            return true;
        },
        subject, error);
}

int OpenOwnFolder(const std::string& path, const std::string& what, bool create, std::string* error,
                  std::string* resolved)
{
    const std::string subject = what + " " + Shown(path);
    Walk walk(subject);
    std::string name;
    if (walk.To(path, &name, error) != 0)
    {
        return -1;
    }
    std::string opened = walk.Last().path;
    int fd = -1;
    if (name.empty())
    {
        fd = dup(walk.Last().fd);
    }
    else
    {
        const Folder& parent = walk.Last();
        if (parent.writable && !parent.sticky)
        {
            return Failed(
                error, "the folder " + parent.path + " of " + subject + " may be written by others; refused",
                EACCES);
        }
        opened = Joined(parent.path, name);
        // O_PATH with O_NOFOLLOW opens a link itself, which is then refused as such.
        fd = openat(parent.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create)
        {
            // Made in a sticky folder of others, it would be refused if one of them got there first.
            if (mkdirat(parent.fd, name.c_str(), 0755) != 0 && errno != EEXIST)
            {
                return Failed(error, "cannot create " + subject + ": " + std::strerror(errno), EACCES);
            }
            fd = openat(parent.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0)
        {
            const int failure = errno;
            return Failed(error, "cannot open " + subject + ": " + std::strerror(failure),
                          failure == ENOENT ? ENOENT : EACCES);
        }
    }
    return Kept(
        fd,
        [&](const struct stat& info, std::string* reason)
        {
            if (S_ISLNK(info.st_mode))
            {
                *reason = subject + " is a symbolic link; refused";
                return false;
            }
            if (!IsOwnedByThisUser(info, true, kWritableByOthers, subject, reason, true))
            {
                if ((info.st_mode & kWritableByOthers) != 0 && IsOwner(info.st_uid))
                {
                    *reason += ": use a folder of your own";
                }
                return false;
            }
            if (resolved != nullptr)
            {
                *resolved = opened;
            }
            return true;
        },
        subject, error);
}

int OpenOwnFileAt(int folder, const std::string& folderPath, const std::string& name, int flags,
                  const std::string& what, std::string* error)
{
    const std::string subject = what + " " + Joined(folderPath, name);
    const int fd =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0644);
    if (fd < 0)
    {
        const int failure = errno;
        return Failed(error,
                      failure == ELOOP ? subject + " is a symbolic link; refused"
                                       : "cannot write " + subject + ": " + std::strerror(failure),
                      failure == ELOOP ? EACCES : failure);
    }
    const int kept = Kept(
        fd,
        [&](const struct stat& info, std::string* reason)
        { return IsOwnedByThisUser(info, false, 0, subject, reason, true); },
        subject, error);
    if (kept >= 0)
    {
        fcntl(kept, F_SETFL, fcntl(kept, F_GETFL) & ~O_NONBLOCK);
    }
    return kept;
}

bool ReadOwnFile(int fd, const std::string& what, std::string* bytes, std::string* error)
{
    bytes->clear();
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
        {
            return true;
        }
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            *error = "cannot read " + what + ": " + std::strerror(errno);
            return false;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
}
