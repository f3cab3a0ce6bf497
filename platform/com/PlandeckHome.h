#pragma once

// The per-user folder of the installation: $PLANDECK_HOME, or ~/.plandeck when it is unset or empty.
// The registry hives, the installation key and the start locks of local servers live there.
//
// What the folder holds decides which program activation starts (the classes hive) and who may
// connect (the key), so what is read from it is refused when another OS user could have put it there
// or changed it: the folder and its files must belong to this user, and group and others may not
// write them.

#include "halcyn/HCOwnership.h"

#include <string>
#include <sys/stat.h>

// This process's user as the user database names it: the login name and the home folder, each empty
// when the database has no entry. Safe on any thread (the plain lookup hands every caller the same
// buffer, which two threads opening connections at once would overwrite under each other).
struct ThisUser
{
    std::string name;
    std::string home;
};
ThisUser LookUpThisUser();

// The folder's path, without creating it.
std::string PlandeckHome();
// The folder's path; creates it (owner-only) with its parents when missing. Throws std::runtime_error
// when it cannot be created.
std::string EnsurePlandeckHome();

// Opens the folder's file `name` to read it when the folder is this user's and group and others may
// not write it, and the file is a regular file of this user (a symbolic link is refused) that they may
// not write either. The file is opened through the folder just checked, so nothing can be swapped in
// between. -1 with a reason that names the folder or the file otherwise: errno ENOENT when the file or
// the folder does not exist, EACCES when it is refused. `what` says what the file is ("the registry
// file").
int OpenPlandeckHomeFile(const std::string& name, const std::string& what, std::string* error);
