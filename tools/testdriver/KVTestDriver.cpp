// The outside GUI test tool's part, for people and scripts: talks to a client started with
// "/TestAgent". It takes the client's shared answer block (owner-only, locked for its exchanges,
// so that several drivers of one client each get their own answers, while a client that does not
// answer holds no driver of another one), writes a request into it, sends the frame
// to the client's endpoint and prints the answer text, then the result and flag on standard error.
// Controls are named by handle or by a path of class names or names from a window down
// ("TKVCellLeaderBoardForm/KVSequencing"); a control without a window of its own (a speed button)
// is reached through its parent, by its name or as "CONTROL[i]".
#include "com/PlandeckHome.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/TAgentToolBlock.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace AgentProtocol;

namespace
{
// One control line of the agent's list.
struct TWindowLine
{
    std::string Id;  // the handle, or "<parent>:<index>" for a control without a window
    long Handle = 0; // 0 for a control without a window
    long Parent = 0;
    std::string Class;
    std::string Name;
    std::string Caption;
    bool Visible = false;
    int Index = -1;
    // The client area in the window's client area.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

[[noreturn]] void Fail(const std::string& prmText)
{
    throw std::runtime_error(prmText);
}

// A whole decimal number, all of the text; false for anything else or beyond the type's range.
template <class T> bool ParseWhole(const std::string& prmText, T& prmValue)
{
    const char* end = prmText.data() + prmText.size();
    const auto [rest, error] = std::from_chars(prmText.data(), end, prmValue);
    return !prmText.empty() && error == std::errc() && rest == end;
}

// The running client of an endpoint's name: its process id, 0 when the name is no endpoint's or
// its process has gone.
std::uint32_t LiveClient(const char* prmName)
{
    if (std::strncmp(prmName, EndpointPrefix().c_str(), EndpointPrefix().size()) != 0)
    {
        return 0;
    }
    const char* hex = prmName + EndpointPrefix().size();
    char* end = nullptr;
    const unsigned long pid = std::strtoul(hex, &end, 16);
    if (end == hex || *end != '\0' || pid == 0 || pid > static_cast<unsigned long>(INT32_MAX))
    {
        return 0;
    }
    const bool alive = kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return alive ? static_cast<std::uint32_t>(pid) : 0;
}

// The client a command talks to: its endpoint and its process, which names its shared block.
struct TClient
{
    std::string Path;
    std::uint32_t Pid = 0;
};

TClient FindEndpoint(const std::string& prmPid)
{
    const std::string folder = RuntimeFolder(PlandeckHome());
    if (!prmPid.empty())
    {
        std::int32_t pid = 0;
        if (!ParseWhole(prmPid, pid) || pid <= 0)
        {
            Fail("--pid is not a process id: \"" + prmPid + "\"");
        }
        const auto id = static_cast<std::uint32_t>(pid);
        return {folder + "/" + EndpointName(id), id};
    }
    std::vector<TClient> found;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            // A client that was killed leaves its socket behind; only a live process counts.
            if (const std::uint32_t pid = LiveClient(entry->d_name))
            {
                found.push_back({folder + "/" + entry->d_name, pid});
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
        return ReadAnswer(WriteFrame(prmMessage, prmWParam, prmLParam));
    }
    // One platform request: the result and the answer text.
    int Send(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam,
             const std::string& prmText, std::string& prmAnswer)
    {
        const std::uint32_t number = WriteFrame(prmMessage, prmWParam, prmLParam);
        const auto length = static_cast<std::uint32_t>(prmText.size());
        WriteAll(&length, 4);
        WriteAll(prmText.data(), prmText.size());
        const int result = ReadAnswer(number);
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
    std::uint32_t WriteFrame(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam)
    {
        const std::uint32_t number = ++requests_;
        char frame[RequestFrameSize];
        std::memcpy(frame, &prmMessage, 4);
        std::memcpy(frame + 4, &number, 4);
        std::memcpy(frame + 8, &prmWParam, 8);
        std::memcpy(frame + 16, &prmLParam, 8);
        WriteAll(frame, sizeof frame);
        return number;
    }
    int ReadAnswer(std::uint32_t prmNumber)
    {
        std::uint32_t number = 0;
        std::int32_t result = 0;
        ReadAll(&number, 4);
        ReadAll(&result, 4);
        if (number != prmNumber)
        {
            Fail("the client answered request " + std::to_string(number) + " instead of request " +
                 std::to_string(prmNumber));
        }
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
    std::uint32_t requests_ = 0;
};

std::vector<std::string> SplitTabs(const std::string& prmLine)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t tab = prmLine.find('\t', start);
        parts.push_back(prmLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
        {
            return parts;
        }
        start = tab + 1;
    }
}

bool IsNumber(const std::string& prmText)
{
    return !prmText.empty() && prmText.find_first_not_of("0123456789") == std::string::npos;
}

// The control lines of the list; the menu lines are for people.
std::vector<TWindowLine> List(TConnection& prmConnection)
{
    std::string text;
    prmConnection.Send(MsgList, 0, 0, std::string(), text);
    std::vector<TWindowLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        const std::vector<std::string> parts = SplitTabs(line);
        TWindowLine entry;
        // The menu lines, and any line that does not read, are left out.
        if (parts.size() < 11 || !ParseWhole(parts[1], entry.Parent) || !ParseWhole(parts[6], entry.Index) ||
            !ParseWhole(parts[7], entry.Left) || !ParseWhole(parts[8], entry.Top) ||
            !ParseWhole(parts[9], entry.Width) || !ParseWhole(parts[10], entry.Height))
        {
            continue;
        }
        entry.Id = parts[0];
        if (!ParseWhole(parts[0], entry.Handle))
        {
            entry.Handle = 0;
        }
        entry.Class = parts[2];
        entry.Name = parts[3];
        entry.Caption = parts[4];
        entry.Visible = parts[5] == "1";
        lines.push_back(entry);
    }
    return lines;
}

const TWindowLine* LineOfHandle(const std::vector<TWindowLine>& prmLines, long prmHandle)
{
    for (const TWindowLine& line : prmLines)
    {
        if (line.Handle == prmHandle && prmHandle != 0)
        {
            return &line;
        }
    }
    return nullptr;
}

bool IsBelow(const std::vector<TWindowLine>& prmLines, const TWindowLine& prmLine, long prmAncestor)
{
    for (long parent = prmLine.Parent; parent != 0;)
    {
        if (parent == prmAncestor)
        {
            return true;
        }
        const TWindowLine* up = LineOfHandle(prmLines, parent);
        parent = up != nullptr ? up->Parent : 0;
    }
    return false;
}

// The window a line belongs to.
long WindowOf(const std::vector<TWindowLine>& prmLines, const TWindowLine& prmLine)
{
    long window = prmLine.Handle;
    for (long parent = prmLine.Parent; parent != 0;)
    {
        window = parent;
        const TWindowLine* up = LineOfHandle(prmLines, parent);
        parent = up != nullptr ? up->Parent : 0;
    }
    return window;
}

// "CONTROL[i]": the index, else -1.
int ControlIndex(const std::string& prmStep)
{
    const std::string prefix = "CONTROL[";
    if (prmStep.size() <= prefix.size() + 1 || prmStep.compare(0, prefix.size(), prefix) != 0 ||
        prmStep.back() != ']')
    {
        return -1;
    }
    const std::string digits = prmStep.substr(prefix.size(), prmStep.size() - prefix.size() - 1);
    int index = -1;
    return IsNumber(digits) && ParseWhole(digits, index) ? index : -1;
}

// A handle, "<parent>:<index>", or a path: the first step a window's class or name (visible ones
// first) or a handle, each next one a control below the one before (class or name, in list order),
// or "CONTROL[i]" for its child at index i.
TWindowLine Resolve(const std::vector<TWindowLine>& prmLines, const std::string& prmControl)
{
    for (const TWindowLine& line : prmLines)
    {
        if (line.Id == prmControl)
        {
            return line;
        }
    }
    if (IsNumber(prmControl))
    {
        Fail("no control of the handle " + prmControl);
    }
    std::istringstream path(prmControl);
    const TWindowLine* current = nullptr;
    for (std::string name; std::getline(path, name, '/');)
    {
        if (current != nullptr && current->Handle == 0)
        {
            Fail(current->Name + " in " + prmControl + " has no window of its own, so no controls below it");
        }
        const int index = ControlIndex(name);
        const TWindowLine* found = nullptr;
        for (int pass = 0; pass < 2 && found == nullptr; ++pass)
        {
            for (const TWindowLine& line : prmLines)
            {
                bool place = false;
                if (current == nullptr)
                {
                    // A path may also start at a control of a handle from the list.
                    place =
                        line.Id == name || (line.Parent == 0 && (line.Class == name || line.Name == name));
                }
                else if (index >= 0)
                {
                    place = line.Parent == current->Handle && line.Index == index;
                }
                else
                {
                    place =
                        IsBelow(prmLines, line, current->Handle) && (line.Class == name || line.Name == name);
                }
                if (place && (pass == 1 || line.Visible))
                {
                    found = &line;
                    break;
                }
            }
        }
        if (found == nullptr)
        {
            Fail("no control " + name + " in " + prmControl);
        }
        current = found;
    }
    if (current == nullptr)
    {
        Fail("no control named");
    }
    return *current;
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
                 "  list                                  windows, controls and menu items\n"
                 "  get <control> <path>\n"
                 "  set <control> <path> <value>\n"
                 "  describe <control> [path]\n"
                 "  type <control> <path>\n"
                 "  tablecontent <control> <name>\n"
                 "  snapshot <control> <file.png>\n"
                 "  click <control> [x y]                 at the control's centre without a point\n"
                 "  dblclick <control> [x y]\n"
                 "  drag <control> x1 y1 [<to control>] x2 y2\n"
                 "  key <control> <key or text>...        keys: Return, Esc, Tab, F5, Ctrl+F, ...\n"
                 "  menu <window> <item|item...>          an item of the window's main menu\n"
                 "  popup <control> x y <item|item...>    an item of the control's popup menu\n"
                 "  wait <class name> [seconds]\n"
                 "<control>: a handle from list, or a path of class names or names from a window down\n"
                 "(TKVCellLeaderBoardForm/KVSequencing); a control without a window of its own by its\n"
                 "name or as CONTROL[i] below its parent (TKVCellLeaderBoardForm/ToolBarPanel/CONTROL[0])\n";
    return 2;
}

// Where input for a control goes: its own handle, or its parent's for a control without a window.
struct TInputPlace
{
    long Handle = 0;
    int X = 0;
    int Y = 0;
};

TInputPlace PlaceOf(const std::vector<TWindowLine>& prmLines, const TWindowLine& prmControl, int prmX,
                    int prmY)
{
    if (prmControl.Handle != 0)
    {
        return {prmControl.Handle, prmX, prmY};
    }
    const TWindowLine* parent = LineOfHandle(prmLines, prmControl.Parent);
    if (parent == nullptr)
    {
        Fail("no parent for " + prmControl.Id);
    }
    return {parent->Handle, prmControl.Left - parent->Left + prmX, prmControl.Top - parent->Top + prmY};
}

int Input(TConnection& prmConnection, const TInputPlace& prmPlace, const std::string& prmEvent)
{
    std::string answer;
    const int result = prmConnection.Send(MsgInput, prmPlace.Handle, InputPointParam(prmPlace.X, prmPlace.Y),
                                          prmEvent, answer);
    if (result != 1)
    {
        Fail(answer.empty() ? "the client refused " + prmEvent : answer);
    }
    return result;
}

int Menu(TConnection& prmConnection, long prmWindow, const std::string& prmPath)
{
    std::string answer;
    const int result = prmConnection.Send(MsgMenu, prmWindow, 0, prmPath, answer);
    if (result != 1)
    {
        std::cerr << "KVTestDriver: " << answer << "\n";
        return 1;
    }
    std::cout << answer << "\n";
    return 0;
}

// One coordinate of a point in the control's client area, given as prmText for the argument
// prmName of the command: a whole number inside the control, else the driver says which argument
// is wrong and what it may be.
int Coordinate(const std::string& prmCommand, const std::string& prmName, const std::string& prmText,
               const std::string& prmControl, int prmSize, bool prmAcross)
{
    const std::string digits = !prmText.empty() && prmText[0] == '-' ? prmText.substr(1) : prmText;
    if (!IsNumber(digits))
    {
        Fail(prmName + " of " + prmCommand + " is not a number: \"" + prmText + "\"");
    }
    // A number too long for any type lies outside as well.
    long long value = 0;
    if (!ParseWhole(prmText, value) || value < 0 || value >= prmSize)
    {
        Fail(prmName + " of " + prmCommand + ", " + prmText + ", is outside " + prmControl + " (" +
             (prmSize > 0 ? prmName + " from 0 to " + std::to_string(prmSize - 1)
                          : std::string("it is 0 pixels ") + (prmAcross ? "wide" : "high")) +
             ")");
    }
    return static_cast<int>(value);
}

// One request through the shared block on the control; a control without a window is read through
// its parent ("CONTROL[i].Hint").
int BlockRequest(TConnection& prmConnection, TAgentToolBlock& prmBlock, const TWindowLine& prmControl,
                 std::uint32_t prmMessage, const std::string& prmText)
{
    prmBlock.Request(prmControl.Handle != 0 ? prmText
                                            : "CONTROL[" + std::to_string(prmControl.Index) + "]." + prmText);
    return prmConnection.Send(prmMessage, prmControl.Handle != 0 ? prmControl.Handle : prmControl.Parent, 0);
}

void NeedWindow(const TWindowLine& prmControl, const std::string& prmCommand)
{
    if (prmControl.Handle == 0)
    {
        Fail(prmCommand + " needs a control with a window of its own; " + prmControl.Id +
             " has none (read it through its parent: get <parent> CONTROL[" +
             std::to_string(prmControl.Index) + "].<property>)");
    }
}

int Wait(const std::string& prmPid, const std::string& prmClass, double prmSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(prmSeconds);
    for (;;)
    {
        try
        {
            const TClient client = FindEndpoint(prmPid);
            TAgentToolBlock turn(SharedMemoryNameFor(client.Pid));
            TConnection connection(client.Path);
            for (const TWindowLine& line : List(connection))
            {
                if (line.Class == prmClass && line.Visible && line.Parent == 0)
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
            std::cerr << "KVTestDriver: no " << prmClass << " within " << prmSeconds << " s\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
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
    const auto arg = [&](std::size_t i) -> const std::string&
    {
        if (i >= prmArgs.size())
        {
            Fail("missing argument for " + command);
        }
        return prmArgs[i];
    };
    if (command == "wait")
    {
        double seconds = 30.0;
        if (prmArgs.size() > 2)
        {
            char* end = nullptr;
            seconds = std::strtod(prmArgs[2].c_str(), &end);
            if (prmArgs[2].empty() || *end != '\0' || !(seconds >= 0 && seconds <= 86400))
            {
                Fail("seconds of wait is not a number of seconds from 0 to 86400: \"" + prmArgs[2] + "\"");
            }
        }
        return Wait(pid, arg(1), seconds);
    }
    // The whole command is one turn: no other driver's request to this client comes between its
    // exchanges. The drivers of other clients have blocks of their own and never wait for it.
    const TClient client = FindEndpoint(pid);
    TAgentToolBlock block(SharedMemoryNameFor(client.Pid));
    TConnection connection(client.Path);
    if (command == "list")
    {
        std::string text;
        connection.Send(MsgList, 0, 0, std::string(), text);
        std::cout << text;
        return 0;
    }
    const std::vector<TWindowLine> lines = List(connection);
    const TWindowLine control = Resolve(lines, arg(1));
    if (command == "snapshot")
    {
        NeedWindow(control, command);
        const std::string target = arg(2);
        const std::size_t slash = target.rfind('/');
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string written;
        const int result = connection.Send(MsgGrab, control.Handle, 0, name, written);
        if (result != 1)
        {
            std::cerr << "KVTestDriver: no snapshot: " << written << "\n";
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
    // The point of the arguments i and i + 1 (named so) in the control of the path given.
    const auto pointIn = [&](const TWindowLine& prmLine, const std::string& prmPath, std::size_t i,
                             const char* prmX, const char* prmY)
    {
        if (i + 1 >= prmArgs.size())
        {
            Fail(std::string("missing ") + (i >= prmArgs.size() ? prmX : prmY) + " for " + command);
        }
        const int x = Coordinate(command, prmX, arg(i), prmPath, prmLine.Width, true);
        const int y = Coordinate(command, prmY, arg(i + 1), prmPath, prmLine.Height, false);
        return PlaceOf(lines, prmLine, x, y);
    };
    const auto point = [&](std::size_t i)
    {
        return prmArgs.size() > i + 1 ? pointIn(control, arg(1), i, "x", "y")
                                      : PlaceOf(lines, control, control.Width / 2, control.Height / 2);
    };
    if (command == "click")
    {
        const TInputPlace at = point(2);
        Input(connection, at, "press");
        Input(connection, at, "release");
        return 0;
    }
    if (command == "dblclick")
    {
        Input(connection, point(2), "dblclick");
        return 0;
    }
    if (command == "drag")
    {
        const bool toOther = prmArgs.size() > 6;
        const TInputPlace from = pointIn(control, arg(1), 2, "x1", "y1");
        const TWindowLine target = toOther ? Resolve(lines, arg(4)) : control;
        if (WindowOf(lines, target) != WindowOf(lines, control))
        {
            Fail("a drag stays in one window: " + arg(4) + " is in another one");
        }
        const TInputPlace end = pointIn(target, toOther ? arg(4) : arg(1), toOther ? 5 : 4, "x2", "y2");
        // Nothing starts unless the drop can reach its place: the user would see another window there.
        std::string refused;
        if (connection.Send(MsgHitTest, end.Handle, InputPointParam(end.X, end.Y), std::string(), refused) !=
            1)
        {
            Fail(refused);
        }
        const TWindowLine& fromLine = control.Handle != 0 ? control : *LineOfHandle(lines, control.Parent);
        const TWindowLine& endLine = end.Handle == target.Handle ? target : *LineOfHandle(lines, end.Handle);
        // The end in the coordinates of the control the drag starts on.
        const int x2 = endLine.Left - fromLine.Left + end.X;
        const int y2 = endLine.Top - fromLine.Top + end.Y;
        Input(connection, from, "press");
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
        {
            Input(connection,
                  {from.Handle, from.X + (x2 - from.X) * i / steps, from.Y + (y2 - from.Y) * i / steps},
                  "move");
        }
        Input(connection, {from.Handle, x2, y2}, "release");
        return 0;
    }
    if (command == "key")
    {
        NeedWindow(control, command);
        // At least one key; each further argument is another.
        for (std::size_t i = 2; i == 2 || i < prmArgs.size(); ++i)
        {
            Input(connection, {control.Handle, 0, 0}, "key " + arg(i));
        }
        return 0;
    }
    if (command == "menu")
    {
        NeedWindow(control, command);
        return Menu(connection, control.Handle, arg(2));
    }
    if (command == "popup")
    {
        const TInputPlace at = pointIn(control, arg(1), 2, "x", "y");
        const std::string& path = arg(4);
        Input(connection, at, "rightpress");
        Input(connection, at, "rightrelease");
        return Menu(connection, 0, path);
    }
    if (command == "get")
    {
        const int result = BlockRequest(connection, block, control, MsgGetValue, arg(2));
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "set")
    {
        NeedWindow(control, command);
        const int result = BlockRequest(connection, block, control, MsgSetValue, arg(2) + "\t" + arg(3));
        const std::string answer = block.Text();
        const int flag = block.Flag();
        if (answer != "Succeeded")
        {
            // Say what the control holds instead, so that a refused or bounded value is plain.
            BlockRequest(connection, block, control, MsgGetValue, arg(2));
            std::cerr << "KVTestDriver: " << arg(2) << " not set to " << arg(3) << "; it reads \""
                      << block.Text() << "\"\n";
            Report(result, answer, flag);
            return 1;
        }
        return Report(result, answer, flag);
    }
    if (command == "describe")
    {
        NeedWindow(control, command);
        const int result =
            BlockRequest(connection, block, control, MsgDescribe, prmArgs.size() > 2 ? prmArgs[2] : "");
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "type")
    {
        NeedWindow(control, command);
        const int result = BlockRequest(connection, block, control, MsgGetType, arg(2));
        return Report(result, block.Text(), block.Flag());
    }
    if (command == "tablecontent")
    {
        NeedWindow(control, command);
        const int result = BlockRequest(connection, block, control, MsgGetValue, "TableContent;" + arg(2));
        if (result != 1 || block.Text() != "True")
        {
            // Not written: the agent's reason, or a control without a table view.
            std::cerr << "KVTestDriver: no table content: "
                      << (block.Text().empty() ? "the control has none" : block.Text()) << "\n";
            std::cerr << "result " << result << " flag " << block.Flag() << "\n";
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
