#pragma once

// The client end of one authenticated connection to a server. One exchange (frame out, answer in) at a
// time; a connection that breaks, or whose answer does not come in time, is finished and every later
// exchange fails at once with RPC_E_DISCONNECTED.

#include "com/Guid.h"
#include "com/Socket.h"
#include "com/Wire.h"

#include <memory>
#include <mutex>
#include <string>

class ClientChannel
{
public:
    // Connects and authenticates under the calling user's name. RPC_S_SERVER_UNAVAILABLE_HR when no
    // server answers (*nothingListens tells whether nothing serves the port: it is closed, or a server
    // that is ending closed the connection before its greeting), E_ACCESSDENIED when the server refuses
    // the key or cannot prove it holds it, or when this installation has no usable key; each refusal
    // leaves error information that says which.
    static HRESULT Open(const std::string& host, uint16_t port, std::shared_ptr<ClientChannel>* channel,
                        bool* nothingListens);

    // Creates an object of the class served there, for the interface.
    HRESULT Create(const CLSID& clsid, const IID& iid, uint32_t* object, bool* supportsErrorInfo);
    // Sends a frame and waits for the answer of the expected type.
    HRESULT Exchange(const std::string& frame, FrameType answerType, std::string* answer);
    // Tells the server the object is no longer used; no answer.
    void Release(uint32_t object);

private:
    explicit ClientChannel(Socket socket) : socket_(std::move(socket)) {}
    HRESULT Handshake(bool* ending);
    void Break();

    Socket socket_;
    std::mutex mutex_;
    bool broken_ = false;
};
