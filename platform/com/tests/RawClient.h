#pragma once
// A connection that speaks the protocol by hand, with the installation's key of PLANDECK_HOME: to
// send what a proper client never would.

#include "com/FrameIo.h"
#include "com/InstallationKey.h"
#include "com/Socket.h"
#include "com/Wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

class RawClient
{
public:
    // How long the server has for each step of the handshake, and for an answer.
    static constexpr std::chrono::seconds kHandshake{2};
    static constexpr std::chrono::seconds kRead{3};

    // From `localPort` of this host when one is given: a port that a closed connection had, say.
    explicit RawClient(uint16_t port, uint16_t localPort = 0)
    {
        std::string error;
        if (localPort == 0)
        {
            EXPECT_EQ(ConnectTcp("127.0.0.1", port, kHandshake, &socket_, &error), ConnectResult::Connected)
                << error;
        }
        else
        {
            EXPECT_TRUE(ConnectFrom(localPort, port))
                << "from port " << localPort << ": " << std::strerror(errno);
        }
        FrameType type{};
        std::string body;
        EXPECT_EQ(ReadFrame(socket_, After(kHandshake), kHandshake, &type, &body), FrameStatus::Ok);
        WireReader in(body);
        in.U32();
        in.U16();
        in.Bytes(serverChallenge_.data(), serverChallenge_.size());
    }

    // A valid authentication frame for this connection (or one made with a wrong key).
    std::string AuthFrame(bool withTheKey) const
    {
        InstallationKey key{};
        std::string error;
        EXPECT_TRUE(LoadInstallationKey(&key, &error)) << error;
        if (!withTheKey)
        {
            key[0] ^= 0x5A;
        }
        const Challenge mine{};
        const Mac mac = HandshakeMac(key, HandshakeRole::Client, serverChallenge_, mine, "raw");
        WireWriter auth;
        auth.Bytes(mine.data(), mine.size());
        auth.Utf8("raw");
        auth.Bytes(mac.data(), mac.size());
        return auth.Finish(FrameType::Auth);
    }

    // The frame type the server answers with.
    FrameType Authenticate(bool withTheKey)
    {
        Send(AuthFrame(withTheKey));
        FrameType type{};
        std::string body;
        return ReadFrame(socket_, After(kHandshake), kHandshake, &type, &body) == FrameStatus::Ok
                   ? type
                   : FrameType{};
    }

    // Authenticates with the key and creates an object of the class as the interface; the object's id.
    uint32_t CreateObject(const CLSID& clsid, const IID& iid)
    {
        EXPECT_EQ(Authenticate(true), FrameType::AuthAccepted);
        WireWriter create;
        create.Guid(clsid);
        create.Guid(iid);
        Send(create.Finish(FrameType::Create));
        FrameType type{};
        std::string body;
        EXPECT_EQ(Read(&type, &body), FrameStatus::Ok);
        WireReader in(body);
        EXPECT_EQ(in.I32(), S_OK);
        return in.U32();
    }

    bool Send(const std::string& bytes)
    {
        return SendAll(socket_, bytes.data(), bytes.size(), After(kHandshake)) == IoResult::Done;
    }

    FrameStatus Read(FrameType* type, std::string* body)
    {
        return ReadFrame(socket_, After(kRead), kRead, type, body);
    }

    // True when the server closes the connection within the time.
    bool ClosedWithin(std::chrono::milliseconds wait)
    {
        char byte;
        return ReadExact(socket_, &byte, 1, After(wait)) == IoResult::Closed;
    }

    // Tells the server nothing more comes; true when it then closes within the time, whatever it
    // answered before.
    bool EndsWithin(std::chrono::milliseconds wait)
    {
        shutdown(socket_.Fd(), SHUT_WR);
        const Deadline end = After(wait);
        char bytes[4096];
        for (;;)
        {
            const IoResult io = ReadExact(socket_, bytes, 1, end);
            if (io != IoResult::Done)
            {
                return io == IoResult::Closed;
            }
            recv(socket_.Fd(), bytes, sizeof bytes, MSG_DONTWAIT);
        }
    }

    void Drop() { socket_ = Socket(); }

    // Ends the connection with a reset, as a client that is killed may: nothing of it lingers on
    // this host, so its port is free for the next connection at once.
    void Abort()
    {
        const linger now{1, 0};
        setsockopt(socket_.Fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        Drop();
    }

protected:
    Socket socket_;

private:
    bool ConnectFrom(uint16_t localPort, uint16_t port)
    {
        socket_ = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        setsockopt(socket_.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(localPort);
        if (bind(socket_.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        {
            return false;
        }
        address.sin_port = htons(port);
        return connect(socket_.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    Challenge serverChallenge_{};
};
