/*
 * Walks a path one name at a time through open O_PATH descriptors instead of letting the kernel
 * resolve it, so each folder is checked before the next name is looked up in it. folders_ is a
 * stack of checked folders. Root or WorkingFolder seeds it, and To pushes each folder, pops on
 * "..", and splices link targets into the remaining names. Last is then the folder holding the
 * final name. Each failure sets a reason naming subject_ and returns a Failure kind.
 */
#include "halcyn/HCPathWalk.h"

#include "halcyn/HCOwnership.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace
{

using Failure = HCPathWalk::Failure;

// As the kernel resolves paths: more links than this on one path is a loop.
constexpr int kMostLinks = 40;

// Splits on '/' and drops empty pieces: "/a//b/" gives a and b, while "" and "/" give none.
// Whether the path was absolute is judged by the caller from its first character.
std::deque<std::string> Names(const std::string& prmPath)
{
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= prmPath.size())
    {
        size_t slash = prmPath.find('/', start);
        if (slash == std::string::npos)
        {
            slash = prmPath.size();
        }
        if (slash > start)
        {
            names.push_back(prmPath.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return names;
}

Failure Failed(std::string* prmReason, std::string prmText, Failure prmFailure)
{
    *prmReason = std::move(prmText);
    return prmFailure;
}

// Device and inode together identify one file system object, whatever name reached it.
bool IsSame(const struct stat& prmOne, const struct stat& prmOther)
{
    return prmOne.st_dev == prmOther.st_dev && prmOne.st_ino == prmOther.st_ino;
}

// The working folder's name, empty when it has none: removed, or longer than the longest path.
std::string WorkingFolderName()
{
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) != nullptr && folder[0] == '/' ? std::string(folder) : std::string();
}

// A folder `up` levels above the working folder, relative to it: ".", "..", "../.." and so on.
std::string Above(size_t prmUp)
{
    if (prmUp == 0)
    {
        return ".";
    }
    std::string path = "..";
    for (size_t level = 1; level < prmUp; ++level)
    {
        path += "/..";
    }
    return path;
}

} // namespace

std::string HCPathWalk::Shown(const std::string& prmPath)
{
    // Absolute paths are shown as given. Relative ones are joined to the working folder's name,
    // and "" or "." show that name alone.
    if (!prmPath.empty() && prmPath[0] == '/')
    {
        return prmPath;
    }
    const std::string folder = WorkingFolderName();
    if (folder.empty())
    {
        return (prmPath.empty() ? std::string(".") : prmPath) +
               " (in the working folder, which has no name: it was removed or lies deeper than the longest "
               "path)";
    }
    return prmPath.empty() || prmPath == "." ? folder : Joined(folder, prmPath);
}

std::string HCPathWalk::Joined(const std::string& prmFolder, const std::string& prmName)
{
    // The root gets no second slash: Joined("/", "etc") is "/etc", and Joined("/a", "b") is
    // "/a/b".
    return prmFolder == "/" ? "/" + prmName : prmFolder + "/" + prmName;
}

Failure HCPathWalk::To(const std::string& prmPath, std::string* prmName, std::string* prmReason)
{
    // An empty path counts as relative and, having no names, ends at the working folder with an
    // empty name.
    const bool relative = prmPath.empty() || prmPath[0] != '/';
    if (Failure failure = relative ? WorkingFolder(prmReason) : Root(prmReason); failure != Failure::None)
    {
        return failure;
    }
    std::deque<std::string> names = Names(prmPath);
    int links = 0;
    while (!names.empty())
    {
        const std::string next = names.front();
        names.pop_front();
        // The last name is returned unopened, even if it is a link, and is left to the opener's
        // O_NOFOLLOW. "." and ".." are walked instead.
        if (names.empty() && next != "." && next != "..")
        {
            *prmName = next;
            return Failure::None;
        }
        if (next == ".")
        {
            continue;
        }
        if (next == "..")
        {
            // Never pops the first entry, so ".." stops at the root, or at the top of the working
            // folder's chain.
            if (folders_.size() > 1)
            {
                folders_.pop_back();
            }
            continue;
        }
        const Folder& holder = folders_.back();
        // A name is looked up only in a folder others cannot write, or in a sticky one where they
        // cannot replace this user's entries.
        if (holder.writable && !holder.sticky)
        {
            return Failed(prmReason, OnTheWayRefusal(holder.path), Failure::Refused);
        }
        const std::string shown = Joined(holder.path, next);
        // O_PATH | O_NOFOLLOW opens the entry itself, so links are seen and resolved here rather
        // than by the kernel.
        HCFileDescriptor fd(openat(holder.fd.Get(), next.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.IsOpen())
        {
            // Missing, or behind a folder this user may not search: nothing is read from it. A name
            // that cannot be opened at all (too long, say) makes the place unusable.
            const int failure = errno;
            return Failed(prmReason,
                          "cannot open the folder " + shown + " on the way to " + subject_ + ": " +
                              std::strerror(failure),
                          failure == ENOENT || failure == EACCES || failure == ENOTDIR ? Failure::Missing
                                                                                       : Failure::Unusable);
        }
        struct stat info
        {
        };
        if (fstat(fd.Get(), &info) != 0)
        {
            return Failed(prmReason, "cannot read the folder " + shown + ": " + std::strerror(errno),
                          Failure::Unusable);
        }
        if (S_ISLNK(info.st_mode))
        {
            std::string target;
            if (Failure failure = Link(fd.Get(), info, holder, shown, &target, prmReason);
                failure != Failure::None)
            {
                return failure;
            }
            // Counts every link on this walk, including those met inside targets; the 41st is
            // refused.
            if (++links > kMostLinks)
            {
                return Failed(prmReason, "too many symbolic links on the way to " + subject_,
                              Failure::Refused);
            }
            std::deque<std::string> more = Names(target);
            // The target's names come before the rest. With c remaining and target "x/y", the walk
            // goes on with x, y, c from the link's own folder, which is still last since the link
            // was never pushed.
            names.insert(names.begin(), more.begin(), more.end());
            // An absolute target restarts the stack at the root; length checks in Link guarantee
            // target is not empty.
            if (target[0] == '/')
            {
                if (Failure failure = Root(prmReason); failure != Failure::None)
                {
                    return failure;
                }
            }
            continue;
        }
        if (Failure failure = Push(std::move(fd), info, shown, prmReason); failure != Failure::None)
        {
            return failure;
        }
    }
    // Reached when the names ran out on "." or "..", or there were none: the path ends at the
    // folder now last.
    prmName->clear();
    return Failure::None;
}

HCCheckedFile HCPathWalk::Walked(const std::string& prmPath, std::string* prmName)
{
    std::string reason;
    const Failure failure = To(prmPath, prmName, &reason);
    // Success yields a default HCCheckedFile; the callers go on unless the result tests false.
    return failure == Failure::None ? HCCheckedFile() : HCCheckedFile::Failed(failure, std::move(reason));
}

Failure HCPathWalk::HoldsOnlyOwn(const std::string& prmName, std::string* prmReason) const
{
    const Folder& folder = Last();
    // A folder no one else may write holds nothing that others put there, so the name is not even
    // looked at.
    if (!folder.writable)
    {
        return Failure::None;
    }
    struct stat info
    {
    };
    // A missing name reports Missing; anything present, or an empty name, is refused, sticky or
    // not.
    if (!prmName.empty() && fstatat(folder.fd.Get(), prmName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        return Failed(prmReason, "cannot open " + subject_ + ": " + std::strerror(ENOENT), Failure::Missing);
    }
    return Failed(prmReason,
                  HCOwnership::HoldingFolderRefusal("the folder " + folder.path + " of " + subject_),
                  Failure::Refused);
}

std::string HCPathWalk::OnTheWayRefusal(const std::string& prmFolder) const
{
    return HCOwnership::WritableByOthersRefusal("the folder " + prmFolder + " on the way to " + subject_);
}

Failure HCPathWalk::Root(std::string* prmReason)
{
    // Clearing makes a link with an absolute target drop every folder walked so far.
    folders_.clear();
    HCFileDescriptor fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info
    {
    };
    if (!fd.IsOpen() || fstat(fd.Get(), &info) != 0)
    {
        return Failed(prmReason, "cannot open the root folder: " + std::string(std::strerror(errno)),
                      Failure::Unusable);
    }
    return Push(std::move(fd), info, "/", prmReason);
}

Failure HCPathWalk::WorkingFolder(std::string* prmReason)
{
    folders_.clear();
    // The working folder and the folders above it, from the bottom up, as ".." gives them: the very
    // folders a relative name is taken from, whatever any text names.
    struct Step
    {
        HCFileDescriptor fd;
        struct stat info;
    };
    std::vector<Step> chain;
    // "." is opened rather than a name, so the chain holds the folder actually in use even if
    // names above it changed.
    Step here{HCFileDescriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}};
    struct stat root
    {
    };
    if (!here.fd.IsOpen() || fstat(here.fd.Get(), &here.info) != 0 || stat("/", &root) != 0)
    {
        return Failed(prmReason,
                      "cannot open the working folder on the way to " + subject_ + ": " +
                          std::strerror(errno),
                      Failure::Unusable);
    }
    // A removed working folder still opens but has no links left.
    if (here.info.st_nlink == 0)
    {
        return Failed(prmReason,
                      "the working folder on the way to " + subject_ +
                          " was removed: nothing is taken from it or written in it",
                      Failure::Unusable);
    }
    chain.push_back(std::move(here));
    // Climbs by ".." from each held descriptor, not by name, until it reaches the device and inode
    // of "/".
    while (!IsSame(chain.back().info, root))
    {
        Step up{HCFileDescriptor(openat(chain.back().fd.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}};
        if (!up.fd.IsOpen() || fstat(up.fd.Get(), &up.info) != 0)
        {
            return Failed(prmReason,
                          "cannot open the folder " + Above(chain.size()) +
                              " above the working folder on the "
                              "way to " +
                              subject_ + ": " + std::strerror(errno),
                          Failure::Unusable);
        }
        if (IsSame(up.info, chain.back().info))
        {
            // The top of this process's view of the file system.
            break;
        }
        chain.push_back(std::move(up));
    }
    // The folders are named by the working folder's name when it has one that fits the chain.
    const std::string name = WorkingFolderName();
    const std::deque<std::string> names = Names(name);
    // The name is used only when its depth fits the chain: /home/u/w has 3 names for a chain of 4
    // (w, u, home, /). Otherwise folders are shown as "..", "../.." and so on.
    const bool named = !name.empty() && names.size() + 1 == chain.size();
    std::string shown = named ? "/" : Above(chain.size() - 1);
    // Runs from the top down, so each folder is pushed after its parent and folders_ ends with the
    // working folder. For /home/u/w, index 3 shows "/", 2 "/home", 1 "/home/u" and 0 "/home/u/w".
    for (size_t index = chain.size(); index-- > 0;)
    {
        if (index + 1 < chain.size())
        {
            shown = named ? Joined(shown, names[chain.size() - 2 - index]) : Above(index);
        }
        if (Failure failure = Push(std::move(chain[index].fd), chain[index].info, shown, prmReason);
            failure != Failure::None)
        {
            return failure;
        }
        const Folder& folder = folders_.back();
        // The working folder (index 0) is exempt here; as a holder it is checked when To looks a
        // name up in it, or by HoldsOnlyOwn.
        if (index > 0 && folder.writable && !folder.sticky)
        {
            return Failed(prmReason, OnTheWayRefusal(folder.path), Failure::Refused);
        }
    }
    return Failure::None;
}

Failure HCPathWalk::Push(HCFileDescriptor prmFd, const struct stat& prmInfo, const std::string& prmShown,
                         std::string* prmReason)
{
    if (!S_ISDIR(prmInfo.st_mode))
    {
        // A file where a folder is named: there is nothing at the path.
        return Failed(prmReason, "cannot open " + subject_ + ": " + prmShown + " is not a folder",
                      Failure::Missing);
    }
    if (!HCOwnership::ThisUserOrRoot().Owns(prmInfo.st_uid))
    {
        return Failed(prmReason,
                      "the folder " + prmShown + " on the way to " + subject_ + " belongs to another user",
                      Failure::OthersPlace);
    }
    const bool writable = HCOwnership::WritableByOthers(prmInfo.st_mode);
    // Sticky is recorded only for a folder others can write, since for any other folder the bit
    // changes nothing in the checks.
    folders_.push_back({std::move(prmFd), prmShown, writable, writable && (prmInfo.st_mode & S_ISVTX) != 0});
    return Failure::None;
}

Failure HCPathWalk::Link(int prmFd, const struct stat& prmInfo, const Folder& prmHolder,
                         const std::string& prmShown, std::string* prmTarget, std::string* prmReason) const
{
    const std::string link = "the symbolic link " + prmShown + " on the way to " + subject_;
    // In a folder that only this user or root may write, a link is theirs whoever owns it; in a
    // sticky one, a link of another user is that user's.
    if (prmHolder.sticky && !HCOwnership::ThisUserOrRoot().Owns(prmInfo.st_uid))
    {
        return Failed(prmReason, link + " belongs to another user", Failure::OthersPlace);
    }
    std::vector<char> text(PATH_MAX);
    // An empty name with the O_PATH descriptor of the link reads that link itself.
    const ssize_t length = readlinkat(prmFd, "", text.data(), text.size());
    // A target that fills the whole buffer may have been cut short, so it is refused; length 0 is
    // refused too.
    if (length <= 0 || static_cast<size_t>(length) >= text.size())
    {
        return Failed(prmReason, "cannot read " + link + ": " + std::strerror(errno), Failure::Unusable);
    }
    prmTarget->assign(text.data(), static_cast<size_t>(length));
    return Failure::None;
}
