#pragma once
// What a checked open of a file or folder gives (HCOwnFile): the descriptor and the path that was
// opened, or why there is none.

#include "halcyn/HCFileDescriptor.h"

#include <string>

struct HCCheckedFile
{
    enum class Failure
    {
        None,
        // Nothing at the path (missing, or behind a folder this user may not search).
        Missing,
        // A folder or link on the way belongs to another user: the place is not this user's.
        OthersPlace,
        // The place cannot be opened or checked for another reason (a name too long, a working
        // folder that was removed, a file that cannot be written): nothing of it is used.
        Unusable,
        // Refused: a link where the file is, no regular file, another user's file, or a file or
        // folder that others may write.
        Refused,
    };

    HCFileDescriptor fd;
    Failure failure = Failure::None;
    // Why there is no descriptor, naming the file or folder.
    std::string reason;
    // The path that was opened, links resolved: absolute, or relative to the working folder when
    // that has no name (removed, or deeper than the longest path).
    std::string path;

    explicit operator bool() const { return failure == Failure::None; }

    static HCCheckedFile Failed(Failure prmFailure, std::string prmReason)
    {
        HCCheckedFile result;
        result.failure = prmFailure;
        result.reason = std::move(prmReason);
        return result;
    }
};
