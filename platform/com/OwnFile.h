#pragma once

// The files that this user's process reads as its own configuration or runs as its own code, and
// the files it writes beside them, found by a path that is not the installation's (the working
// folder, say, which under activation is the caller's): what another OS user wrote there must not run
// as this user, and nothing of this user's may be written where another user points.
//
// A path is trusted only all the way down. It is walked from the root one name at a time, each
// folder opened without following a link and checked as opened: it belongs to this user or to root,
// and group and others may not write it, except that a folder on the way may be sticky (like /tmp:
// there nobody else may rename or remove this user's entries). A symbolic link on the way is
// followed where the folder holding it is so checked (in a sticky folder: only a link of this user or
// of root), and what it names is walked the same way. The folder that holds the file itself may not
// be written by others at all, sticky or not: another user could put files beside it (a log's link,
// a knowledge base's "X.pl", a database's journal). The file is opened through the folder just
// checked, never through a link, and is checked as opened, so what is read is what was checked.
//
// On failure each gives -1 and a reason that names the file or folder, with errno:
//   ENOENT  there is nothing at the path (missing, or behind a folder this user may not search);
//   EPERM   a folder or link on the way belongs to another user: the place is not this user's;
//   EACCES  refused: a link where the file is, no regular file, another user's file, or a file or
//           folder that others may write.

#include <string>

// The file at `path` opened to read (O_RDONLY, O_CLOEXEC): a regular file of this user or of root
// that group and others may not write. `what` says what the file is ("the configuration file");
// `resolved`, when given, receives the absolute path without links that was opened.
int OpenOwnFile(const std::string& path, const std::string& what, std::string* error,
                std::string* resolved = nullptr);

// The folder at `path` opened (O_PATH, O_DIRECTORY, O_CLOEXEC) as a folder to make files in: of this
// user or root, not writable by others. With `create`, a missing last folder is made (0755) in its
// checked parent.
int OpenOwnFolder(const std::string& path, const std::string& what, bool create, std::string* error,
                  std::string* resolved = nullptr);

// The file `name` of `folder` (an OpenOwnFolder descriptor whose path is `folderPath`) opened to
// write, created (0644) when missing, never through a link: `flags` adds O_APPEND, O_TRUNC or
// O_EXCL. Refused unless it is a regular file of this user or of root.
int OpenOwnFileAt(int folder, const std::string& folderPath, const std::string& name, int flags,
                  const std::string& what, std::string* error);

// The whole of an open file; false with the reason when it cannot be read.
bool ReadOwnFile(int fd, const std::string& what, std::string* bytes, std::string* error);
