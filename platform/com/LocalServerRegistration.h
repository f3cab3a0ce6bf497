#pragma once

// Where a local server's program is and on which TCP port it serves: the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32 (the program's full path) and its value "Port". A class
// registered without a port serves on kDefaultComPort.

#include "com/Guid.h"
#include "com/RegistryTree.h"

#include <cstdint>
#include <string>

constexpr uint16_t kDefaultComPort = 47113;

// Writes LocalServer32 with the program and the port into `classes` (the HKEY_CLASSES_ROOT hive
// inside a Registry::Edit), so that it joins the rest of a registration in one write.
void WriteLocalServer(RegistryTree& classes, const CLSID& clsid, const std::wstring& program, uint16_t port);

struct LocalServerEntry
{
    std::string program; // UTF-8 path
    uint16_t port = kDefaultComPort;
};

// REGDB_E_CLASSNOTREG when the class has no LocalServer32; REGDB_E_READREGDB (with error
// information) for a damaged hive or a port that is not a number from 1 to 65535.
HRESULT FindLocalServer(const CLSID& clsid, LocalServerEntry* entry);

// The lock file that the process serving the class on the port in this installation holds (flock)
// while it listens: a client that cannot get in on the port can tell a running server from none. It
// is the port's, not only the class's: two programs may serve one class on ports of their own (two
// clients of one user, each with its automation classes), and neither waits for the other.
std::string ServingLockFile(const CLSID& clsid, uint16_t port);
