// The outside GUI test tool's part, for people and scripts: talks to a client started with
// "/TestAgent". It makes the shared answer block (owner-only), writes a request into it, sends the
// frame to the client's endpoint and prints the answer text, then the result and flag on standard
// error. Controls are named by handle or by a path of class names or names from a window down
// ("TKVCellLeaderBoardForm/KVSequencing").
#include "com/PlandeckHome.h"
#include "vcl/forms/AgentProtocol.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace AgentProtocol;

namespace
{
struct TWindowLine
{
    long Handle = 0;
    long Parent = 0;
    std::string Class;
    std::string Name;
    std::string Caption;
    bool Visible = false;
};

[[noreturn]] void Fail(const std::string& prmText)
{
    throw std::runtime_error(prmText);
}

// Whether the process of the lower-case hexadecimal id still runs.
bool ProcessAlive(const char* prmHexPid)
{
    char* end = nullptr;
    const unsigned long pid = std::strtoul(prmHexPid, &end, 16);
    if (end == prmHexPid || *end != '\0' || pid == 0 || pid > static_cast<unsigned long>(INT32_MAX))
    {
        return false;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string FindEndpoint(const std::string& prmPid)
{
    const std::string folder = RuntimeFolder(PlandeckHome());
    if (!prmPid.empty())
    {
        std::ostringstream name;
        name << folder << "/" << EndpointPrefix() << std::hex << std::stoul(prmPid);
        return name.str();
    }
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            // A client that was killed leaves its socket behind; only a live process counts.
            if (std::strncmp(entry->d_name, EndpointPrefix().c_str(), EndpointPrefix().size()) == 0 &&
                ProcessAlive(entry->d_name + EndpointPrefix().size()))
            {
                found.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    if (found.size() != 1)
    {
        Fail(found.empty() ? "no client with /TestAgent is running (nothing in " + folder + ")"
                           : "several clients are running; choose one with --pid");
    }
    return found.front();
}

class TConnection
{
public:
    explicit TConnection(const std::string& prmPath)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || prmPath.size() >= sizeof address.sun_path)
        {
            Fail("cannot open a socket for " + prmPath);
        }
        std::memcpy(address.sun_path, prmPath.c_str(), prmPath.size() + 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        {
            Fail("cannot connect to " + prmPath + ": " + std::strerror(errno));
        }
    }
    ~TConnection() { close(fd_); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // One agent request: the result.
    int Send(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam)
    {
        WriteFrame(prmMessage, prmWParam, prmLParam);
        return ReadInt();
    }
    // One platform request: the result and the answer text.
    int Send(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam, const std::string& prmText,
             std::string& prmAnswer)
    {
        WriteFrame(prmMessage, prmWParam, prmLParam);
        const auto length = static_cast<std::uint32_t>(prmText.size());
        WriteAll(&length, 4);
        WriteAll(prmText.data(), prmText.size());
        const int result = ReadInt();
        std::uint32_t answerLength = 0;
        ReadAll(&answerLength, 4);
        if (answerLength > MaxText)
        {
            Fail("answer too long");
        }
        prmAnswer.assign(answerLength, '\0');
        ReadAll(prmAnswer.data(), answerLength);
        return result;
    }

private:
    void WriteFrame(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam)
    {
        char frame[RequestFrameSize];
        std::memcpy(frame, &prmMessage, 4);
        std::memcpy(frame + 4, &prmWParam, 8);
        std::memcpy(frame + 12, &prmLParam, 8);
        WriteAll(frame, sizeof frame);
    }
    int ReadInt()
    {
        std::int32_t result = 0;
        ReadAll(&result, 4);
        return result;
    }
    void WriteAll(const void* prmData, std::size_t prmSize)
    {
        const char* data = static_cast<const char*>(prmData);
        while (prmSize > 0)
        {
            const ssize_t written = send(fd_, data, prmSize, MSG_NOSIGNAL);
            if (written <= 0)
            {
                Fail("the client closed the connection");
            }
            data += written;
            prmSize -= static_cast<std::size_t>(written);
        }
    }
    void ReadAll(void* prmData, std::size_t prmSize)
    {
        char* data = static_cast<char*>(prmData);
        while (prmSize > 0)
        {
            const ssize_t got = read(fd_, data, prmSize);
            if (got <= 0)
            {
                Fail("the client closed the connection");
            }
            data += got;
            prmSize -= static_cast<std::size_t>(got);
        }
    }
    int fd_ = -1;
};

// The shared block, made by the tool (owner-only) and removed when the tool ends.
class TSharedBlock
{
public:
    TSharedBlock()
    {
        const int fd = shm_open(SharedMemoryName, O_RDWR | O_CREAT, 0600);
        struct stat info{};
        if (fd < 0 || fstat(fd, &info) != 0 || info.st_uid != getuid())
        {
            Fail("cannot make the shared block (it may belong to another user)");
        }
        fchmod(fd, 0600);
        if (ftruncate(fd, static_cast<off_t>(SharedMemorySize)) != 0)
        {
            Fail("cannot size the shared block");
        }
        void* view = mmap(nullptr, SharedMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (view == MAP_FAILED)
        {
            Fail("cannot map the shared block");
        }
        view_ = static_cast<char*>(view);
    }
    ~TSharedBlock()
    {
        munmap(view_, SharedMemorySize);
        shm_unlink(SharedMemoryName);
    }
    TSharedBlock(const TSharedBlock&) = delete;
    TSharedBlock& operator=(const TSharedBlock&) = delete;

    void Request(const std::string& prmText)
    {
        if (prmText.size() > MaxTextBytes)
        {
            Fail("request too long");
        }
        std::memcpy(view_, prmText.c_str(), prmText.size() + 1);
        view_[FlagOffset] = 0;
    }
    std::string Text() const { return std::string(view_, strnlen(view_, MaxTextBytes + 1)); }
    int Flag() const { return view_[FlagOffset]; }

private:
    char* view_ = nullptr;
};

std::vector<TWindowLine> List(TConnection& prmConnection)
{
    std::string text;
    prmConnection.Send(MsgList, 0, 0, std::string(), text);
    std::vector<TWindowLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;)
        {
            const std::size_t tab = line.find('\t', start);
            parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
            {
                break;
            }
            start = tab + 1;
        }
        if (parts.size() == 6)
        {
            lines.push_back({std::stol(parts[0]), std::stol(parts[1]), parts[2], parts[3], parts[4], parts[5] == "1"});
        }
    }
    return lines;
}

bool Matches(const TWindowLine& prmLine, const std::string& prmName)
{
    return prmLine.Class == prmName || prmLine.Name == prmName;
}

bool IsBelow(const std::vector<TWindowLine>& prmLines, long prmHandle, long prmAncestor)
{
    for (long handle = prmHandle; handle != 0;)
    {
        long parent = 0;
        for (const TWindowLine& line : prmLines)
        {
            if (line.Handle == handle)
            {
                parent = line.Parent;
            }
        }
        if (parent == prmAncestor)
        {
            return true;
        }
        handle = parent;
    }
    return false;
}

// A handle, or a path: the first name a window (visible ones first), each next one a control below
// the one before, in list order.
long Resolve(TConnection& prmConnection, const std::string& prmControl)
{
    if (!prmControl.empty() && prmControl.find_first_not_of("0123456789") == std::string::npos)
    {
        return std::stol(prmControl);
    }
    const std::vector<TWindowLine> lines = List(prmConnection);
    std::istringstream path(prmControl);
    long current = 0;
    for (std::string name; std::getline(path, name, '/');)
    {
        long found = 0;
        for (int pass = 0; pass < 2 && found == 0; ++pass)
        {
            for (const TWindowLine& line : lines)
            {
                const bool place = current == 0 ? line.Parent == 0 : IsBelow(lines, line.Handle, current);
                if (place && Matches(line, name) && (pass == 1 || line.Visible))
                {
                    found = line.Handle;
                    break;
                }
            }
        }
        if (found == 0)
        {
            Fail("no control " + name + " in " + prmControl);
        }
        current = found;
    }
    return current;
}

int Report(int prmResult, const std::string& prmText, int prmFlag)
{
    std::cout << prmText << "\n";
    std::cerr << "result " << prmResult << " flag " << prmFlag << "\n";
    return prmResult == 1 ? 0 : 1;
}

int Usage()
{
    std::cerr << "usage: KVTestDriver [--pid <pid>] <command>\n"
                 "  list\n"
                 "  get <control> <path>\n"
                 "  set <control> <path> <value>\n"
                 "  describe <control> [path]\n"
                 "  type <control> <path>\n"
                 "  tablecontent <control> <name>\n"
                 "  snapshot <control> <file.png>\n"
                 "  click <control> x y\n"
                 "  drag <control> x1 y1 x2 y2\n"
                 "  wait <class name> [seconds]\n"
                 "<control>: a handle, or a path of class names or names (TKVCellLeaderBoardForm/KVSequencing)\n";
    return 2;
}

int Input(TConnection& prmConnection, long prmHandle, int prmX, int prmY, const char* prmEvent)
{
    std::string answer;
    return prmConnection.Send(MsgInput, prmHandle, PointParam(prmX, prmY), prmEvent, answer);
}

int Run(std::vector<std::string> prmArgs)
{
    std::string pid;
    if (prmArgs.size() >= 2 && prmArgs[0] == "--pid")
    {
        pid = prmArgs[1];
        prmArgs.erase(prmArgs.begin(), prmArgs.begin() + 2);
    }
    if (prmArgs.empty())
    {
        return Usage();
    }
    const std::string command = prmArgs[0];
    const auto arg = [&](std::size_t i) -> const std::string& {
        if (i >= prmArgs.size())
        {
            Fail("missing argument for " + command);
        }
        return prmArgs[i];
    };
    if (command == "wait")
    {
        const double seconds = prmArgs.size() > 2 ? std::stod(prmArgs[2]) : 30.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            try
            {
                TConnection connection(FindEndpoint(pid));
                for (const TWindowLine& line : List(connection))
                {
                    if (line.Class == arg(1) && line.Visible)
                    {
                        std::cout << line.Handle << "\n";
                        return 0;
                    }
                }
            }
            catch (const std::runtime_error&)
            {
                // not up yet
            }
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::cerr << "KVTestDriver: no " << arg(1) << " within " << seconds << " s\n";
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    TConnection connection(FindEndpoint(pid));
    if (command == "list")
    {
        std::string text;
        connection.Send(MsgList, 0, 0, std::string(), text);
        std::cout << text;
        return 0;
    }
    const long handle = Resolve(connection, arg(1));
    if (command == "snapshot")
    {
        const std::string target = arg(2);
        const std::size_t slash = target.rfind('/');
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string written;
        const int result = connection.Send(MsgGrab, handle, 0, name, written);
        if (result != 1)
        {
            std::cerr << "KVTestDriver: no snapshot\n";
            return 1;
        }
        if (written != target)
        {
            std::ifstream in(written, std::ios::binary);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out << in.rdbuf();
            if (!out)
            {
                Fail("cannot write " + target);
            }
        }
        std::cout << target << "\n";
        return 0;
    }
    if (command == "click")
    {
        const int x = std::stoi(arg(2));
        const int y = std::stoi(arg(3));
        return Input(connection, handle, x, y, "press") == 1 && Input(connection, handle, x, y, "release") == 1 ? 0 : 1;
    }
    if (command == "drag")
    {
        const int x1 = std::stoi(arg(2));
        const int y1 = std::stoi(arg(3));
        const int x2 = std::stoi(arg(4));
        const int y2 = std::stoi(arg(5));
        int ok = Input(connection, handle, x1, y1, "press");
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
        {
            ok &= Input(connection, handle, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, "move");
        }
        ok &= Input(connection, handle, x2, y2, "release");
        return ok == 1 ? 0 : 1;
    }
    TSharedBlock block;
    if (command == "get")
    {
        block.Request(arg(2));
        const int result = connection.Send(MsgGetValue, handle, 0);
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "set")
    {
        block.Request(arg(2) + "\t" + arg(3));
        const int result = connection.Send(MsgSetValue, handle, 0);
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "describe")
    {
        block.Request(prmArgs.size() > 2 ? prmArgs[2] : std::string());
        const int result = connection.Send(MsgDescribe, handle, 0);
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "type")
    {
        block.Request(arg(2));
        const int result = connection.Send(MsgGetType, handle, 0);
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "tablecontent")
    {
        block.Request("TableContent;" + arg(2));
        const int result = connection.Send(MsgGetValue, handle, 0);
        if (result != 1 || block.Text() != "True")
        {
            // Not written: a name that is not plain, or a control without a table view.
            Report(result, block.Text(), block.Flag());
            return 1;
        }
        std::ifstream in(PlandeckHome() + "/testagent/" + arg(2), std::ios::binary);
        std::cout << in.rdbuf();
        return 0;
    }
    return Usage();
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::exception& error)
    {
        std::cerr << "KVTestDriver: " << error.what() << "\n";
        return 2;
    }
}
