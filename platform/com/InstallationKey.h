#pragma once

// The installation key: 32 random bytes in <home>/com.key that the servers and clients of one
// installation share. A connection proves it holds the key by challenge and response: each side sends
// a fresh random challenge and answers the other's with HMAC-SHA-256 over both challenges and the
// user the client names, under a label of its role, so that neither answer can be replayed or
// reflected. The key is created by registration, owner-only; a key file that anyone else may read or
// write, or that belongs to another user, is refused.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kInstallationKeyBytes = 32;
using InstallationKey = std::array<uint8_t, kInstallationKeyBytes>;
using Challenge = std::array<uint8_t, 32>;
using Mac = std::array<uint8_t, 32>;

std::string InstallationKeyFile();

// Creates the key when there is none: written whole, owner-only, to a temporary file that is then
// linked under the key's name, so no process ever reads half a key and two registrations at once end
// with one key. An existing key is kept when it is usable. Throws std::runtime_error, naming the file
// and the reason, when it cannot make one or the existing one is unusable.
void EnsureInstallationKey();

// False, with a reason that names the file, when the key is missing or its file is not a regular file
// of this user with no permissions for group and others, or not of the key's size.
bool LoadInstallationKey(InstallationKey* key, std::string* error);

// Random bytes from the system's generator; throws std::runtime_error when it fails.
void RandomBytes(uint8_t* data, size_t size);

enum class HandshakeRole
{
    Client,
    Server,
};

Mac HandshakeMac(const InstallationKey& key, HandshakeRole role, const Challenge& serverChallenge,
                 const Challenge& clientChallenge, std::string_view user);
// Compares in constant time.
bool SameMac(const Mac& a, const Mac& b);
