#pragma once

// The client end of one authenticated connection to a server. One exchange (frame out, answer in) at a
// time; a connection that breaks, or whose answer does not come in time, is finished and every later
// exchange fails at once with RPC_E_DISCONNECTED. While the connection is idle a thread of its own
// tells the server every heartbeat that the client is still there (the server drops connections
// that stay silent).

#include "com/Guid.h"
#include "com/ServerProcess.h"
#include "com/Socket.h"
#include "com/Wire.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ClientChannel
{
public:
    // Connects and authenticates under the calling user's name. RPC_S_SERVER_UNAVAILABLE_HR when no
    // server answers (*nothingListens tells whether nothing serves the port: it is closed, or a server
    // that is ending closed the connection before its greeting or before its answer to our proof of
    // the key), E_ACCESSDENIED when the server refuses
    // the key or cannot prove it holds it, or when this installation has no usable key,
    // RPC_S_SERVER_TOO_BUSY_HR when it accepts the key but serves no further client (it says why);
    // each refusal leaves error information that says which.
    static HRESULT Open(const std::string& host, uint16_t port, std::shared_ptr<ClientChannel>* channel,
                        bool* nothingListens);

    // Creates an object of the class served there, for the interface.
    HRESULT Create(const CLSID& clsid, const IID& iid, uint32_t* object, bool* supportsErrorInfo);
    // Sends a frame and waits for the answer of the expected type, within the calling thread's
    // CallBound when one is in force.
    HRESULT Exchange(const std::string& frame, FrameType answerType, std::string* answer);
    // Tells the server the object is no longer used; no answer.
    void Release(uint32_t object);
    // The server process that let this connection in.
    const ServerProcessId& ServerProcess() const { return serverProcess_; }
    // The connection is over: it broke, or, while no exchange runs, the server has closed it (between
    // calls a server sends nothing, so anything to read is the end).
    bool Closed();

    ClientChannel(const ClientChannel&) = delete;
    ClientChannel& operator=(const ClientChannel&) = delete;
    // Ends the heartbeat.
    ~ClientChannel();

private:
    explicit ClientChannel(Socket socket) : socket_(std::move(socket)) {}
    HRESULT Handshake(bool* ending);
    void Break();
    // Sends a frame that gets no answer; the caller holds the mutex.
    void SendUnanswered(const std::string& frame);
    // The heartbeat's thread: a keep-alive frame whenever the heartbeat has passed with nothing sent.
    void Heartbeat();

    Socket socket_;
    ServerProcessId serverProcess_{};
    std::mutex mutex_;
    bool broken_ = false;
    std::chrono::steady_clock::time_point lastSent_ = std::chrono::steady_clock::now();

    std::mutex heartbeatMutex_;
    std::condition_variable heartbeatStop_;
    bool stopping_ = false;
    std::thread heartbeat_;
};
