/*
 * Applies one rule per Kind, in order: the type, then the owner by effective user id (root too
 * when asked), then the permission bits. Each refusal leaves a reason that starts with the
 * caller's name for the object.
 */
#include "halcyn/HCOwnership.h"

#include <unistd.h>

bool HCOwnership::Owns(uid_t prmOwner) const
{
    return prmOwner == geteuid() || (rootToo_ && prmOwner == 0);
}

bool HCOwnership::Takes(const struct stat& prmInfo, Kind prmKind, const std::string& prmWhat,
                        std::string* prmReason) const
{
    const bool folder = prmKind == Kind::Folder || prmKind == Kind::HoldingFolder;
    if (folder ? !S_ISDIR(prmInfo.st_mode) : !S_ISREG(prmInfo.st_mode))
    {
        *prmReason = prmWhat + (folder ? " is not a folder" : " is not a regular file");
        return false;
    }
    if (!Owns(prmInfo.st_uid))
    {
        *prmReason = prmWhat + " belongs to another user";
        return false;
    }
    // Files being written skip the permission tests; only type and owner matter.
    if (prmKind == Kind::FileToWrite)
    {
        return true;
    }
    // Secret refuses any group or other bit (0640 refused, 0600 taken). Folder, HoldingFolder,
    // File and Secret all then meet the write test below.
    if (prmKind == Kind::Secret && (prmInfo.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        *prmReason = prmWhat + " may be read or written by others; refused";
        return false;
    }
    if (WritableByOthers(prmInfo.st_mode))
    {
        *prmReason =
            prmKind == Kind::HoldingFolder ? HoldingFolderRefusal(prmWhat) : WritableByOthersRefusal(prmWhat);
        return false;
    }
    return true;
}

std::string HCOwnership::WritableByOthersRefusal(const std::string& prmWhat)
{
    return prmWhat + " may be written by others; refused";
}

std::string HCOwnership::HoldingFolderRefusal(const std::string& prmWhat)
{
    return WritableByOthersRefusal(prmWhat) + ": use a folder of your own";
}
