#pragma once
// What the client's test agent and the outside tool (KVTestDriver) share: where the endpoint
// lives, the frames on it, and the layout of the shared answer block. Plain C++, so that the
// driver needs nothing of the toolkit.
//
// A request frame is {uint32 message, uint32 request number, int64 WParam, int64 LParam}, the
// answer {uint32 request number, int32 result}: an answer names the request it answers, so that
// the tool never takes another request's answer for its own. The platform requests (LIST, GRAB,
// INPUT, MENU) stand in for window-system services the tool needs; their request carries
// {uint32 length, UTF-8 text} after the frame and their answer the same after the result. They
// never touch the shared block.
//
// Each client has a shared block of its own, named for its process as its endpoint is, so that a
// client that does not answer holds only the tools that talk to it; a tool holds an exclusive lock
// on its client's block (flock) for each exchange, so that two tools of one client take turns: see
// TAgentToolBlock.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace AgentProtocol
{
constexpr std::uint32_t MsgGetValue = 0x052D;
constexpr std::uint32_t MsgDescribe = 0x052E;
constexpr std::uint32_t MsgGetType = 0x052F;
constexpr std::uint32_t MsgSetValue = 0x0530;

// LIST: one line per window and control, by tabs: handle, parent handle (0 for a window), class
// name, name, caption, visible (0 or 1), left, top, width, height (in the parent's client area).
// A control without a window of its own has "<parent handle>:<index among the parent's controls>"
// for a handle. Then one line per menu item, by tabs: "menu" (a window's main menu) or "popup",
// the window's handle, the menu's class name, the menu's name, the item's caption path (captions
// without their "&" marks, joined by MenuPathSeparator), visible, enabled.
constexpr std::uint32_t MsgList = 0x10001;
// GRAB: WParam a handle, the text a plain file name; the answer text is the path written.
constexpr std::uint32_t MsgGrab = 0x10002;
// INPUT: WParam a handle, LParam a point of its client area (InputPointParam), the text the
// event: "press", "release", "move", "rightpress", "rightrelease" (the buttons stay held from their
// press to their release, as the pointer's do), "dblclick" (two clicks in quick succession), "key
// <name>" (a key with its modifiers in the toolkit's portable names: "Return", "Esc", "F5",
// "Ctrl+F", "Shift+Tab") or "text <characters>" (typed one by one). Keys go to the focused control
// of the handle's window; a handle that is no window gets the focus first. Events are handled one
// after the other in the order they came, each after the event loop has handled the one before;
// other requests wait until the events before them have been handled. A press (and "dblclick") is
// refused, with the reason, where the user could not press: outside the control's client area, off
// the screen, where another window lies over the point, or while a modal window holds the control's
// window back; keys likewise where the control's centre lies under another window or its window is
// held back. A press activates its window, which comes to the front. Moves and releases go where
// the pointer is, as a held button's do.
constexpr std::uint32_t MsgInput = 0x10003;
// MENU: WParam a window's handle to choose from its main menu, or 0 to choose from the popup menu
// that is showing; the text the item's caption path. Each step opens its submenu as a click of the
// user does; the last item is clicked once the answer has gone out, so that a dialog it opens
// does not hold the answer back.
constexpr std::uint32_t MsgMenu = 0x10004;
// HITTEST: WParam a handle, LParam a point of its client area: result 1 when a press there would
// reach the control, else 0 and the reason, as INPUT refuses a press; nothing is sent. The tool
// asks it for the end of a drag before the drag starts.
constexpr std::uint32_t MsgHitTest = 0x10005;
// Between the captions of a menu path: "File|Change line balance...".
constexpr char MenuPathSeparator = '|';

constexpr bool IsPlatformRequest(std::uint32_t prmMessage)
{
    return prmMessage >= MsgList;
}

constexpr std::size_t RequestFrameSize = 4 + 4 + 8 + 8;
constexpr std::size_t AnswerFrameSize = 4 + 4;
// Longest text a platform request or answer may carry.
constexpr std::uint32_t MaxText = 16u << 20;

// The shared block: the text at 0..4094, zero-terminated, the answer flag at 4095.
constexpr const char* SharedMemoryName = "/DLPH2WR_IO_PARAM";
constexpr std::size_t SharedMemorySize = 4096;
constexpr std::size_t FlagOffset = 4095;
constexpr std::size_t MaxTextBytes = 4094;

inline std::string EndpointPrefix()
{
    return "FormTstSrvr3_";
}

// A process id as the agent's names carry it: lower-case hexadecimal, no leading zeros.
inline std::string HexProcessId(std::uint32_t prmPid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(prmPid));
    return text;
}

// The endpoint of the client of that process, "FormTstSrvr3_<pid in hex>".
inline std::string EndpointName(std::uint32_t prmPid)
{
    std::string name = EndpointPrefix();
    name += HexProcessId(prmPid);
    return name;
}

// The shared block of the client of that process, "/DLPH2WR_IO_PARAM.<pid in hex>".
inline std::string SharedMemoryNameFor(std::uint32_t prmPid)
{
    std::string name = SharedMemoryName;
    name += '.';
    name += HexProcessId(prmPid);
    return name;
}

// $XDG_RUNTIME_DIR/plandeck, or <home>/run when that is unset; prmHome is the installation's
// per-user folder.
inline std::string RuntimeFolder(const std::string& prmHome)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
    {
        return std::string(runtime) + "/plandeck";
    }
    return prmHome + "/run";
}

// A point as a window message's LParam carries it (x low, y high 16 bits), which the adapters'
// recording reads.
constexpr std::int64_t PointParam(int prmX, int prmY)
{
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(prmX) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(prmY) & 0xFFFFu) << 16));
}
// The halves are signed: a point left of or above the control stays negative.
constexpr int PointX(std::int64_t prmParam)
{
    return static_cast<std::int16_t>(prmParam & 0xFFFF);
}
constexpr int PointY(std::int64_t prmParam)
{
    return static_cast<std::int16_t>((prmParam >> 16) & 0xFFFF);
}

// A point of INPUT and HITTEST: a whole signed 32-bit int each way (x low, y high), so that no
// point wraps round into another one.
constexpr std::int64_t InputPointParam(std::int32_t prmX, std::int32_t prmY)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(prmX)) |
                                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(prmY)) << 32));
}
constexpr std::int32_t InputPointX(std::int64_t prmParam)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(prmParam)));
}
constexpr std::int32_t InputPointY(std::int64_t prmParam)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(prmParam) >> 32));
}

// A file name the agent writes into its output folder: letters, digits, ".", "_" and "-" only, and
// neither "." nor "..".
inline bool IsPlainFileName(const std::string& prmName)
{
    if (prmName.empty() || prmName == "." || prmName == "..")
    {
        return false;
    }
    for (char ch : prmName)
    {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '.' || ch == '_' || ch == '-';
        if (!plain)
        {
            return false;
        }
    }
    return true;
}
} // namespace AgentProtocol
