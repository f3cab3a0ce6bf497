#pragma once
// Whether what a descriptor or path opened may be trusted as this user's own.

#include <string>
#include <sys/stat.h>

// True when `info` is of this user, of the kind asked for (a folder or a regular file) and has none of
// the `refused` permission bits; else false with a reason that begins with `what` (which names the
// file), such as "... belongs to another user". With `rootToo`, one of the superuser's is taken as
// well (what root owns, root could change anyway).
bool IsOwnedByThisUser(const struct stat& info, bool folder, mode_t refused, const std::string& what,
                       std::string* error, bool rootToo = false);
