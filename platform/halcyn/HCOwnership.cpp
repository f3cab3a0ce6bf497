#include "halcyn/HCOwnership.h"

#include <unistd.h>

bool IsOwnedByThisUser(const struct stat& info, bool folder, mode_t refused, const std::string& what,
                       std::string* error, bool rootToo)
{
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
    {
        *error = what + (folder ? " is not a folder" : " is not a regular file");
        return false;
    }
    if (info.st_uid != geteuid() && !(rootToo && info.st_uid == 0))
    {
        *error = what + " belongs to another user";
        return false;
    }
    if ((info.st_mode & refused) != 0)
    {
        const bool secret = (refused & (S_IRGRP | S_IROTH)) != 0;
        *error = what + (secret ? " may be read or written by others; refused"
                                : " may be written by others; refused");
        return false;
    }
    return true;
}
