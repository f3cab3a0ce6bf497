/*
 * Creates, loads and uses the installation's secret key. EnsureInstallationKey either checks an
 * existing key file through LoadInstallationKey, or writes fresh random bytes to a private
 * temporary file and links it into place, so that creators racing each other end up with one key.
 * LoadInstallationKey accepts only a file that is no symbolic link, passes the ownership check and
 * has exactly the key's size. HandshakeMac and SameMac use the loaded key to sign and compare
 * handshake challenges.
 */
#include "com/InstallationKey.h"

#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    // Retries on EINTR; a write of zero bytes counts as failure, so the loop cannot spin.
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string InstallationKeyFile()
{
    std::string path = PlandeckHome();
    path.append("/com.key");
    return path;
}

void EnsureInstallationKey()
{
    EnsurePlandeckHome();
    const std::string path = InstallationKeyFile();
    struct stat existing
    {
    };
    // lstat also sees a symbolic link as existing, and the load then refuses it through
    // O_NOFOLLOW, so the registration fails.
    if (lstat(path.c_str(), &existing) == 0)
    {
        // A key that no server could use must fail the registration, not the next start.
        InstallationKey key;
        std::string error;
        const bool usable = LoadInstallationKey(&key, &error);
        // The key is loaded only to check it; its bytes are wiped before any throw.
        OPENSSL_cleanse(key.data(), key.size());
        if (!usable)
        {
            throw std::runtime_error(error + " (remove it and register again: that makes a new key)");
        }
        return;
    }
    InstallationKey key;
    RandomBytes(key.data(), key.size());
    // The pid in the name and O_EXCL keep two processes from writing the same temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        throw std::runtime_error("cannot create " + temporary + ": " + std::strerror(errno));
    }
    // fsync comes before the link, so the key is on disk before the final name can appear.
    const bool written = WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
    close(fd);
    OPENSSL_cleanse(key.data(), key.size());
    // link() never replaces: when another process made the key meanwhile, its key stays.
    const bool linked = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // errno is captured before unlink, which may change it; when link hit EEXIST the text goes
    // unused.
    const std::string reason = std::strerror(errno);
    // The temporary name is removed in every case; after a link, the key remains under the final
    // name.
    unlink(temporary.c_str());
    if (!linked)
    {
        throw std::runtime_error("cannot create " + path + ": " + reason);
    }
}

bool LoadInstallationKey(InstallationKey* key, std::string* error)
{
    const std::string path = InstallationKeyFile();
    // O_NOFOLLOW refuses a symbolic link at the key's path.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        *error = "cannot open the installation key " + path + ": " + std::strerror(errno) +
                 (errno == ENOENT ? " (register the server first)" : "");
        return false;
    }
    struct stat info
    {
    };
    bool ok = fstat(fd, &info) == 0;
    if (!ok)
    {
        *error = "cannot read the installation key " + path;
    }
    else if (!HCOwnership::ThisUser().Takes(info, HCOwnership::Kind::Secret, "the installation key " + path,
                                            error))
    {
        ok = false;
    }
    else if (info.st_size != static_cast<off_t>(key->size()))
    {
        *error = "the installation key " + path + " has the wrong size";
        ok = false;
    }
    else
    {
        // Reads until the whole key is in, retrying on EINTR; an early end of file (a zero read)
        // or any other error fails.
        size_t done = 0;
        while (ok && done < key->size())
        {
            const ssize_t n = read(fd, key->data() + done, key->size() - done);
            ok = n > 0 || (n < 0 && errno == EINTR);
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        if (!ok)
        {
            *error = "cannot read the installation key " + path;
        }
    }
    close(fd);
    return ok;
}

void RandomBytes(uint8_t* data, size_t size)
{
    // RAND_bytes answers 1 on success; anything else throws, so no caller goes on with unfilled
    // bytes.
    if (RAND_bytes(data, static_cast<int>(size)) != 1)
    {
        throw std::runtime_error("the random generator failed");
    }
}

Mac HandshakeMac(const InstallationKey& key, HandshakeRole role, const Challenge& serverChallenge,
                 const Challenge& clientChallenge, std::string_view user)
{
    // The role label differs for client and server, so a MAC made in one direction never matches
    // the other. The NUL ends the label, the two fixed-size challenges follow, and the user name
    // runs to the end.
    std::string message = role == HandshakeRole::Client ? "plandeck-com client" : "plandeck-com server";
    message.push_back('\0');
    message.append(reinterpret_cast<const char*>(serverChallenge.data()), serverChallenge.size());
    message.append(reinterpret_cast<const char*>(clientChallenge.data()), clientChallenge.size());
    message.append(user);
    Mac mac{};
    unsigned size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const uint8_t*>(message.data()), message.size(), mac.data(), &size);
    return mac;
}

bool SameMac(const Mac& a, const Mac& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
