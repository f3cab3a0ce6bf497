/*
 * Opens files and folders only after HCPathWalk has checked every folder on the path. It then
 * checks the opened object again through Kept, which applies the HCOwnership rule for the asked
 * Kind. Open and OpenFolder start from a path; OpenAt works inside a folder that OpenFolder
 * returned, so later names are looked up relative to that held descriptor without a new walk. Read
 * and ReadWhole pull a whole file into memory. Every failure comes back as an HCCheckedFile with a
 * Failure kind and a reason that names the file.
 */
#include "halcyn/HCOwnFile.h"

#include "halcyn/HCOwnership.h"
#include "halcyn/HCPathWalk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Failure = HCCheckedFile::Failure;
using Kind = HCOwnership::Kind;

HCCheckedFile Refused(std::string prmReason)
{
    return HCCheckedFile::Failed(Failure::Refused, std::move(prmReason));
}

// What was opened, when it is what prmKind asks.
HCCheckedFile Kept(HCFileDescriptor prmFd, Kind prmKind, const std::string& prmSubject, std::string prmPath)
{
    struct stat info
    {
    };
    // fstat on the descriptor, not the name, so the check is of the very object that is later read
    // or written.
    if (fstat(prmFd.Get(), &info) != 0)
    {
        return HCCheckedFile::Failed(Failure::Unusable,
                                     "cannot read " + prmSubject + ": " + std::strerror(errno));
    }
    std::string reason;
    // An O_PATH | O_NOFOLLOW descriptor of a link reports the link itself, so this catches a link
    // that OpenFolder or OpenAt opened.
    if (S_ISLNK(info.st_mode))
    {
        return Refused(prmSubject + " is a symbolic link; refused");
    }
    if (!HCOwnership::ThisUserOrRoot().Takes(info, prmKind, prmSubject, &reason))
    {
        return Refused(std::move(reason));
    }
    HCCheckedFile kept;
    kept.fd = std::move(prmFd);
    kept.path = std::move(prmPath);
    return kept;
}

} // namespace

HCCheckedFile HCOwnFile::Open(const std::string& prmPath, const std::string& prmWhat,
                              HCFileDescriptor* prmFolder)
{
    HCPathWalk walk(prmWhat, prmPath);
    const std::string& subject = walk.Subject();
    std::string name;
    if (HCCheckedFile failed = walk.Walked(prmPath, &name); !failed)
    {
        return failed;
    }
    // An empty name means the path ended at a folder ("/", "a/..", ""), so there is no file to
    // open.
    if (name.empty())
    {
        return Refused(subject + " is not a regular file");
    }
    std::string reason;
    // Refuses when the holding folder is writable by others, sticky or not; a file missing from
    // such a folder reports Missing instead.
    if (Failure failure = walk.HoldsOnlyOwn(name, &reason); failure != Failure::None)
    {
        return HCCheckedFile::Failed(failure, std::move(reason));
    }
    const HCPathWalk::Folder& folder = walk.Last();
    // O_NONBLOCK: a FIFO put there must not hold the open up; it is refused below.
    HCFileDescriptor fd(
        openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen())
    {
        const int failure = errno;
        if (failure == ELOOP)
        {
            return Refused(subject + " is a symbolic link; refused");
        }
        // ENOENT and EACCES count as Missing, which separates an absent or unreadable file from
        // one that exists but cannot be used.
        return HCCheckedFile::Failed(failure == ENOENT || failure == EACCES ? Failure::Missing
                                                                            : Failure::Unusable,
                                     "cannot read " + subject + ": " + std::strerror(failure));
    }
    // Kind::File requires a regular file of this user or root that group and others cannot write;
    // a FIFO opened above fails the regular-file test here.
    HCCheckedFile kept = Kept(std::move(fd), Kind::File, subject, HCPathWalk::Joined(folder.path, name));
    if (kept && prmFolder != nullptr)
    {
        // A duplicate, since the walk's descriptor closes with the walk; it is handed over only
        // when the file was taken, and a failed fcntl leaves prmFolder holding none.
        prmFolder->Reset(fcntl(folder.fd.Get(), F_DUPFD_CLOEXEC, 0));
    }
    return kept;
}

HCCheckedFile HCOwnFile::OpenFolder(const std::string& prmPath, const std::string& prmWhat, bool prmCreate)
{
    HCPathWalk walk(prmWhat, prmPath);
    const std::string& subject = walk.Subject();
    std::string name;
    if (HCCheckedFile failed = walk.Walked(prmPath, &name); !failed)
    {
        return failed;
    }
    const HCPathWalk::Folder& parent = walk.Last();
    if (name.empty())
    {
        // The path named a folder itself: a copy of the last walked descriptor, checked as the
        // holding folder.
        return Kept(HCFileDescriptor(fcntl(parent.fd.Get(), F_DUPFD_CLOEXEC, 0)), Kind::HoldingFolder,
                    subject, parent.path);
    }
    // A sticky folder of others is allowed here, because they cannot rename or remove this user's
    // entry; what is found there is still checked for owner below.
    if (parent.writable && !parent.sticky)
    {
        return Refused(HCOwnership::WritableByOthersRefusal("the folder " + parent.path + " of " + subject));
    }
    // O_PATH with O_NOFOLLOW opens a link itself, which is then refused as such.
    HCFileDescriptor fd(openat(parent.fd.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen() && errno == ENOENT && prmCreate)
    {
        // Made in a sticky folder of others, it would be refused if one of them got there first.
        if (mkdirat(parent.fd.Get(), name.c_str(), 0755) != 0 && errno != EEXIST)
        {
            return HCCheckedFile::Failed(Failure::Unusable,
                                         "cannot create " + subject + ": " + std::strerror(errno));
        }
        // Opened again after mkdirat, so a folder that someone else made first (EEXIST) is still
        // checked as found.
        fd.Reset(openat(parent.fd.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd.IsOpen())
    {
        const int failure = errno;
        return HCCheckedFile::Failed(failure == ENOENT ? Failure::Missing : Failure::Unusable,
                                     "cannot open " + subject + ": " + std::strerror(failure));
    }
    return Kept(std::move(fd), Kind::HoldingFolder, subject, HCPathWalk::Joined(parent.path, name));
}

HCCheckedFile HCOwnFile::OpenAt(const HCCheckedFile& prmFolder, const std::string& prmName, int prmFlags,
                                const std::string& prmWhat)
{
    const std::string subject = prmWhat + " " + HCPathWalk::Joined(prmFolder.path, prmName);
    // What is there already is looked at before it is opened: a link, a FIFO or a device is never
    // opened, another user's file never emptied.
    struct stat before
    {
    };
    // Only when something already has the name; a missing name falls through to be created.
    if (fstatat(prmFolder.fd.Get(), prmName.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0)
    {
        std::string reason;
        if (S_ISLNK(before.st_mode))
        {
            return Refused(subject + " is a symbolic link; refused");
        }
        if (!HCOwnership::ThisUserOrRoot().Takes(before, Kind::FileToWrite, subject, &reason))
        {
            return Refused(std::move(reason));
        }
    }
    // Whatever takes the name in between is checked again as opened; O_NONBLOCK keeps a FIFO from
    // holding the open up.
    HCFileDescriptor fd(
        openat(prmFolder.fd.Get(), prmName.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (prmFlags & ~O_TRUNC), 0644));
    if (!fd.IsOpen())
    {
        const int failure = errno;
        // ELOOP under O_NOFOLLOW means a link now stands at the name.
        return failure == ELOOP ? Refused(subject + " is a symbolic link; refused")
                                : HCCheckedFile::Failed(Failure::Unusable, "cannot write " + subject + ": " +
                                                                               std::strerror(failure));
    }
    // Checked again as opened, in case the name was swapped after the fstatat above.
    HCCheckedFile kept =
        Kept(std::move(fd), Kind::FileToWrite, subject, HCPathWalk::Joined(prmFolder.path, prmName));
    if (!kept)
    {
        return kept;
    }
    // O_TRUNC is kept out of the open and applied only now, so a file that fails the check is
    // never emptied. For O_APPEND | O_TRUNC, the open gets O_APPEND and the file is emptied here.
    if ((prmFlags & O_TRUNC) != 0 && ftruncate(kept.fd.Get(), 0) != 0)
    {
        return HCCheckedFile::Failed(Failure::Unusable,
                                     "cannot empty " + subject + ": " + std::strerror(errno));
    }
    // O_NONBLOCK served only the open; clearing it makes later writes block as usual.
    fcntl(kept.fd.Get(), F_SETFL, fcntl(kept.fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return kept;
}

bool HCOwnFile::Read(int prmFd, const std::string& prmWhat, std::string* prmBytes, std::string* prmReason)
{
    // Cleared first. After a read error it still holds what was read up to then.
    prmBytes->clear();
    char buffer[65536];
    for (;;)
    {
        // Reads 64 KiB at a time until read returns 0 at end of file; EINTR retries the same read.
        const ssize_t n = read(prmFd, buffer, sizeof buffer);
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
            *prmReason = "cannot read " + prmWhat + ": " + std::strerror(errno);
            return false;
        }
        prmBytes->append(buffer, static_cast<size_t>(n));
    }
}

HCCheckedFile HCOwnFile::ReadWhole(const std::string& prmPath, const std::string& prmWhat,
                                   std::string* prmBytes)
{
    HCCheckedFile file = Open(prmPath, prmWhat);
    if (file)
    {
        std::string reason;
        // The reason names the path as the walk resolved it, not prmPath as given.
        if (!Read(file.fd.Get(), prmWhat + " " + file.path, prmBytes, &reason))
        {
            return HCCheckedFile::Failed(Failure::Unusable, std::move(reason));
        }
        file.fd.Reset();
    }
    return file;
}
