#pragma once
// A loopback port that no one listens on right now, for tests and benchmarks that start servers.
//
// Test programs run in parallel and each asks the kernel for a free port, registers it and only
// later starts the server that listens on it: two of them could be handed the same port in
// between, and one's client would then reach the other's server. Each port handed out is therefore
// also reserved by a lock on a file of its own that this process holds until it ends; a port
// another process holds is skipped.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

inline uint16_t AnyFreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

inline uint16_t FreePort()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                               "/plandeck-test-ports-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const uint16_t port = AnyFreePort();
        const std::string file = folder + "/" + std::to_string(port);
        const int lock = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
        {
            return port; // no place to reserve it: take the kernel's word
        }
        if (flock(lock, LOCK_EX | LOCK_NB) == 0)
        {
            return port; // the descriptor stays open: the reservation lasts as long as this process
        }
        close(lock);
    }
    return AnyFreePort();
}
