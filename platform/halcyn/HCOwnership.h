#pragma once
// The one rule by which the file checks take a file or folder as this user's own: whose it may be,
// which permissions of group and others refuse it, and the texts that say why it is refused.

#include <string>
#include <sys/stat.h>

class HCOwnership
{
public:
    // What is asked of what was opened.
    enum class Kind
    {
        // A folder that group and others may not write.
        Folder,
        // The same, for the folder a file is taken from or made in: its refusal for the writing of
        // others says to use a folder of one's own.
        HoldingFolder,
        // A regular file that group and others may not write.
        File,
        // A regular file that group and others may neither read nor write (a key).
        Secret,
        // A regular file, whatever its permissions: one that this user writes.
        FileToWrite,
    };

    // The permission bits by which group and others may write.
    static constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

    // Only this user's: the installation's own folder and key.
    static HCOwnership ThisUser() { return HCOwnership(false); }
    // This user's or root's: what a path is walked through and what is found there (what root owns,
    // root could change anyway).
    static HCOwnership ThisUserOrRoot() { return HCOwnership(true); }

    bool Owns(uid_t prmOwner) const;
    // True when `prmInfo` is of an owner and is what `prmKind` asks; else false with a reason that
    // begins with prmWhat (which names it), such as "... belongs to another user".
    bool Takes(const struct stat& prmInfo, Kind prmKind, const std::string& prmWhat,
               std::string* prmReason) const;

    static bool WritableByOthers(mode_t prmMode) { return (prmMode & kWritableByOthers) != 0; }
    // "<prmWhat> may be written by others; refused".
    static std::string WritableByOthersRefusal(const std::string& prmWhat);
    // The same of a folder that would hold the file, with what to do about it.
    static std::string HoldingFolderRefusal(const std::string& prmWhat);

private:
    explicit HCOwnership(bool prmRootToo) : rootToo_(prmRootToo) {}

    bool rootToo_;
};
