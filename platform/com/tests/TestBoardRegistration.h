#pragma once

// Registers the test server as a server program registers itself: ProgIDs, the class key with its
// LocalServer32 and port, the type library, and the installation key.

#include <cstdint>
#include <string>

void RegisterTestBoard(const std::string& program, uint16_t port);
