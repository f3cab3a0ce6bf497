#pragma once
// The walk down a path that decides whether it is this user's (HCOwnFile). Each folder is opened
// without following a link and checked as opened, and the folders it went through are held open, so
// that ".." and the final name are taken from the very folders that were checked. An absolute path
// is walked from the root. A relative one is walked from the working folder itself (a descriptor of
// it), never from a text that names it: such a text may name another place by the time it is used,
// or there may be none (a working folder that was removed, or lies deeper than the longest path).
// The working folder and every folder above it are checked as any folder on the way.
#include "halcyn/HCCheckedFile.h"

#include <string>
#include <sys/stat.h>
#include <vector>

class HCPathWalk
{
public:
    using Failure = HCCheckedFile::Failure;

    struct Folder
    {
        HCFileDescriptor fd;
        // As messages name it.
        std::string path;
        // Others may write it. It is only passed through when it is sticky (then only entries of this
        // user or root are taken from it), and holds no file that is taken.
        bool writable = false;
        bool sticky = false;
    };

    // prmWhat says what the walk is for ("the log"); with the path as messages show it, it names the
    // walk's subject in its reasons ("the log /x/PDLog.txt").
    HCPathWalk(const std::string& prmWhat, const std::string& prmPath)
        : subject_(prmWhat + " " + Shown(prmPath))
    {
    }
    HCPathWalk(const HCPathWalk&) = delete;
    HCPathWalk& operator=(const HCPathWalk&) = delete;

    // Walks every folder of the path but its last name, which it leaves in prmName (empty when the
    // path ends in a folder: the last folder is then the one named). None, or the failure with its
    // reason.
    Failure To(const std::string& prmPath, std::string* prmName, std::string* prmReason);
    // To, as a result: none when the walk is done, else the failure with its reason.
    HCCheckedFile Walked(const std::string& prmPath, std::string* prmName);
    const std::string& Subject() const { return subject_; }
    const Folder& Last() const { return folders_.back(); }

    // The last folder may not be written by others at all: another user could put a file beside the
    // one taken from it. Missing when nothing is there by prmName (nothing of another user's is read
    // then).
    Failure HoldsOnlyOwn(const std::string& prmName, std::string* prmReason) const;

    // The path as messages give it: a relative one after the working folder's name, or said to lie in
    // the working folder when that has none.
    static std::string Shown(const std::string& prmPath);
    static std::string Joined(const std::string& prmFolder, const std::string& prmName);

private:
    // The refusal of a folder on the way that others may write.
    std::string OnTheWayRefusal(const std::string& prmFolder) const;
    Failure Root(std::string* prmReason);
    Failure WorkingFolder(std::string* prmReason);
    // Keeps the open folder when it may be trusted; closes it otherwise.
    Failure Push(HCFileDescriptor prmFd, const struct stat& prmInfo, const std::string& prmShown,
                 std::string* prmReason);
    // The target of the link (opened without following it) in prmHolder, when it may be followed.
    Failure Link(int prmFd, const struct stat& prmInfo, const Folder& prmHolder, const std::string& prmShown,
                 std::string* prmTarget, std::string* prmReason) const;

    std::string subject_;
    std::vector<Folder> folders_;
};
