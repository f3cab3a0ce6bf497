#pragma once

// A file that this user's process reads as its own configuration or runs as its own code, found in a
// folder that is not the installation's (the working folder, say, which under activation is the
// caller's): what another OS user wrote there must not run as this user. It is read only when it is a
// regular file of this user (a symbolic link is refused) that group and others may not write, in a
// folder that they may not write either, unless the folder is sticky (like /tmp: there nobody else
// may rename or remove this user's file). A folder of another user is refused too, one of the
// superuser's is not.

#include <string>

// True when the file at `path` may be read so; else false with a reason that names the file (or its
// folder): errno ENOENT when there is no file to read (missing, or behind a folder this user may not
// search), EACCES when it is refused. `what` says what the
// file is ("the configuration file").
bool IsOwnFile(const std::string& path, const std::string& what, std::string* error);
