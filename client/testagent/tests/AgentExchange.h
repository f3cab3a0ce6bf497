#pragma once
// The tool's side of the agent's endpoint in the agent's tests: one frame sent and its answer read,
// as the outside tool does it.
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/TApplication.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

struct AgentAnswer
{
    int Result = -1;
    std::string Text;
    bool Dropped = false;
    int Connected = 0;
};

namespace AgentExchangeDetail
{
inline bool WriteAll(int prmFd, const void* prmData, std::size_t prmSize)
{
    // A dropped connection must fail the write, not end the process.
    return send(prmFd, prmData, prmSize, MSG_NOSIGNAL) == static_cast<ssize_t>(prmSize);
}

inline bool ReadAll(int prmFd, void* prmData, std::size_t prmSize)
{
    char* data = static_cast<char*>(prmData);
    while (prmSize > 0)
    {
        const ssize_t got = read(prmFd, data, prmSize);
        if (got <= 0)
        {
            return false;
        }
        data += got;
        prmSize -= static_cast<std::size_t>(got);
    }
    return true;
}
} // namespace AgentExchangeDetail

// One frame to the endpoint and its answer, on the calling thread (optionally as another user); the
// client's GUI thread must serve the endpoint meanwhile.
inline AgentAnswer ToolExchange(const std::string& prmPath, std::uint32_t prmMessage, std::int64_t prmWParam,
                                std::int64_t prmLParam, const std::string& prmText = std::string(),
                                uid_t prmAsUser = getuid())
{
    using namespace AgentProtocol;
    using AgentExchangeDetail::ReadAll;
    using AgentExchangeDetail::WriteAll;
    AgentAnswer answer;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, prmPath.c_str());
    // The peer's user is taken when it connects; a connection made as another user keeps it.
    const uid_t before = geteuid();
    if (prmAsUser != before && seteuid(prmAsUser) != 0)
    {
        answer.Dropped = true;
    }
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (prmAsUser != before)
    {
        (void)!seteuid(before);
    }
    if (connected)
    {
        answer.Connected = 1;
        const std::uint32_t number = 77;
        char frame[RequestFrameSize];
        std::memcpy(frame, &prmMessage, 4);
        std::memcpy(frame + 4, &number, 4);
        std::memcpy(frame + 8, &prmWParam, 8);
        std::memcpy(frame + 16, &prmLParam, 8);
        bool ok = WriteAll(fd, frame, sizeof frame);
        if (IsPlatformRequest(prmMessage))
        {
            const auto length = static_cast<std::uint32_t>(prmText.size());
            ok = ok && WriteAll(fd, &length, 4) && WriteAll(fd, prmText.data(), prmText.size());
        }
        std::uint32_t answered = 0;
        std::int32_t result = 0;
        ok = ok && ReadAll(fd, &answered, 4) && answered == number && ReadAll(fd, &result, 4);
        if (ok && IsPlatformRequest(prmMessage))
        {
            std::uint32_t length = 0;
            ok = ReadAll(fd, &length, 4);
            answer.Text.resize(length);
            ok = ok && ReadAll(fd, answer.Text.data(), length);
        }
        answer.Result = ok ? result : -1;
        answer.Dropped = answer.Dropped || !ok;
    }
    close(fd);
    return answer;
}

// The same on a thread of its own, while this thread serves the endpoint as the client's GUI thread
// does.
inline AgentAnswer Exchange(const std::string& prmPath, std::uint32_t prmMessage, std::int64_t prmWParam,
                            std::int64_t prmLParam, const std::string& prmText = std::string(),
                            uid_t prmAsUser = getuid())
{
    AgentAnswer answer;
    std::atomic<bool> done{false};
    std::thread tool(
        [&]
        {
            answer = ToolExchange(prmPath, prmMessage, prmWParam, prmLParam, prmText, prmAsUser);
            done = true;
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until)
    {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tool.join();
    return answer;
}
