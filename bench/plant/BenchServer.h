#pragma once
// The server's object reached under a benchmark's private installation, as the program's tests
// reach it: the test fixture's steps, callable from a benchmark's own code.
#include "ServerFixture.h"

#include "com/RemotingSettings.h"

#include <chrono>

class BenchServer : public ServerTest
{
public:
    void TestBody() override {}
    using ServerTest::Activate;
    using ServerTest::Connect;
    using ServerTest::SetUp;
    using ServerTest::TakeDescription;
    using ServerTest::TearDown;
    using ServerTest::UseDemoPlant;
    using ServerTest::Work;
    void RegisterServer() { Register(); }
    // The remoting's times for a plant of a bench's size: its load, and many boards opening at once,
    // take a while on a busy machine.
    static void AllowLargePlant(std::chrono::seconds prmCall)
    {
        RemotingSettings settings;
        settings.connect = std::chrono::seconds(30);
        settings.authenticate = std::chrono::seconds(30);
        settings.start = std::chrono::seconds(30);
        settings.call = prmCall;
        SetRemotingSettings(settings);
    }
};
