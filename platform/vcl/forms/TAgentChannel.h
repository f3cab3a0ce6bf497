#pragma once
// The endpoint of the test agent: a local socket in the user's runtime folder, served on the GUI
// thread, so that the answer of a request is complete in the shared block when its reply goes out.
// The folder is owner-only (0700), the socket 0600, and a peer of another user is dropped before
// it is read. The agent's own requests go to the handler; the platform requests (LIST, GRAB,
// INPUT, MENU) are answered here. Input is queued for TAgentInput; a request of another kind waits
// until the input before it has settled: handled, and its server calls and what it posted (a
// board's reload) done, unless that work waits for the user in a modal window or a menu. While a
// server call's wait shows its window, the list and the requests to that window are answered at
// once. Each answer carries the number of its request.
#include "vcl/rtl/VclString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct TAgentChannelImpl;

class TAgentChannel
{
public:
    // The result of one agent request; exceptions reach the application's handler and answer 0.
    using THandler = std::function<int(std::uint32_t Message, std::int64_t WParam, std::int64_t LParam)>;

    // Listens as prmName; raises Exception when the folder is not the user's own or the socket
    // cannot be made.
    TAgentChannel(const String& prmName, THandler prmHandler);
    ~TAgentChannel();
    TAgentChannel(const TAgentChannel&) = delete;
    TAgentChannel& operator=(const TAgentChannel&) = delete;

    // The socket's path.
    std::string Path() const;
    // Called on the GUI thread whenever a request waits for the input before it, so that a test
    // may hold that input's work until the request is there.
    static std::function<void()>& HeldHookForTesting();

    // $PLANDECK_HOME/testagent, made owner-only when missing: where the agent writes its files.
    static std::string OutputFolder();
    // The path of a file of the output folder; raises EInOutError for a name that is not plain
    // (letters, digits, ".", "_", "-").
    static std::string OutputFile(const String& prmName);

private:
    std::unique_ptr<TAgentChannelImpl> impl_;
};
