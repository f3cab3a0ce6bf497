#pragma once
// The files that this user's process reads as its own configuration or runs as its own code, and
// the files it writes beside them, found by a path that is not the installation's (the working
// folder, say, which under activation is the caller's): what another OS user wrote there must not run
// as this user, and nothing of this user's may be written where another user points.
//
// A path is trusted only all the way down (HCPathWalk): every folder from the root, or from the
// working folder itself for a relative path, belongs to this user or to root, and group and others
// may not write it, except that a folder on the way may be sticky (like /tmp: there nobody else may
// rename or remove this user's entries). A symbolic link on the way is followed where the folder
// holding it is so checked (in a sticky folder: only a link of this user or of root), and what it
// names is walked the same way. The folder that holds the file itself may not be written by others
// at all, sticky or not: another user could put files beside it (a log's link, a knowledge base's
// "X.pl", a database's journal). The file is opened through the folder just checked, never through
// a link, and is checked as opened, so what is read or written is what was checked.
//
// Each gives its descriptor, or the failure with a reason that names the file or folder.

#include "halcyn/HCCheckedFile.h"

#include <string>

class HCOwnFile
{
public:
    // The file at prmPath opened to read (O_RDONLY, O_CLOEXEC): a regular file of this user or of root
    // that group and others may not write. prmWhat says what the file is ("the configuration file").
    // With prmFolder, the folder that holds it is kept open there (O_PATH), as it was checked.
    static HCCheckedFile Open(const std::string& prmPath, const std::string& prmWhat,
                              HCFileDescriptor* prmFolder = nullptr);

    // The folder at prmPath opened (O_PATH, O_DIRECTORY, O_CLOEXEC) as a folder to make files in: of
    // this user or root, not writable by others. With prmCreate, a missing last folder is made (0755)
    // in its checked parent.
    static HCCheckedFile OpenFolder(const std::string& prmPath, const std::string& prmWhat, bool prmCreate);

    // The file prmName of prmFolder (an OpenFolder result) opened to write, created (0644) when
    // missing, never through a link; prmFlags adds O_APPEND or O_TRUNC. Refused unless it is a regular
    // file of this user or of root; anything else found by the name (a link, a FIFO, a device, another
    // user's file) is refused before it is opened and left as it is.
    static HCCheckedFile OpenAt(const HCCheckedFile& prmFolder, const std::string& prmName, int prmFlags,
                                const std::string& prmWhat);

    // The whole of an open file; false with the reason when it cannot be read.
    static bool Read(int prmFd, const std::string& prmWhat, std::string* prmBytes, std::string* prmReason);

    // Open, then Read into prmBytes: the result names the file that was read (its descriptor is
    // closed), or says why nothing was.
    static HCCheckedFile ReadWhole(const std::string& prmPath, const std::string& prmWhat,
                                   std::string* prmBytes);
};
