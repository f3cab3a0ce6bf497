#pragma once
// A server of a class that is ending, by hand and for as long as a test wants: it holds the class's
// serving lock on the port, and every connection it takes it greets, reads the client's proof of the
// key from and closes without letting it in, as a real one does with the connections still in their
// handshake when it stops. Then it stops listening and lets go of the lock.

#include "com/FileLock.h"
#include "com/FrameIo.h"
#include "com/Guid.h"
#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/PlandeckHome.h"
#include "com/Socket.h"
#include "com/Wire.h"
#include "com/WireFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

class EndingServer
{
public:
    // Ending from now on, for `lasting`.
    EndingServer(const CLSID& clsid, uint16_t port, std::chrono::milliseconds lasting)
    {
        EnsurePlandeckHome();
        serving_ = std::make_unique<FileLock>(ServingLockFile(clsid, port));
        bool inUse = false;
        std::string error;
        EXPECT_TRUE(ListenTcp("127.0.0.1", port, &listener_, &inUse, &error)) << error;
        ender_ = std::thread([this, lasting] { End(lasting); });
    }
    EndingServer(const EndingServer&) = delete;
    EndingServer& operator=(const EndingServer&) = delete;
    ~EndingServer() { ender_.join(); }

    // The connections it greeted and closed.
    int Turned() const { return turned_; }

private:
    void End(std::chrono::milliseconds lasting)
    {
        const Deadline gone = After(lasting);
        while (std::chrono::steady_clock::now() < gone)
        {
            Socket client;
            if (WaitReadable(listener_, std::min(gone, After(std::chrono::milliseconds(20)))) !=
                    IoResult::Done ||
                !AcceptTcp(listener_, &client))
            {
                continue;
            }
            WireWriter hello;
            hello.U32(kProtocolMagic);
            hello.U16(kProtocolVersion);
            const Challenge challenge{};
            hello.Bytes(challenge.data(), challenge.size());
            const std::string frame = hello.Finish(FrameType::Hello);
            SendAll(client, frame.data(), frame.size(), After(std::chrono::seconds(1)));
            FrameType type{};
            std::string body;
            ReadFrame(client, After(std::chrono::seconds(1)), std::chrono::seconds(1), &type, &body,
                      kMaxHandshakeBody);
            ++turned_;
        }
        listener_ = Socket();
        serving_.reset();
    }

    std::unique_ptr<FileLock> serving_;
    Socket listener_;
    std::atomic<int> turned_{0};
    std::thread ender_;
};
