#pragma once
// The server's object reached under a benchmark's private installation, as the program's tests
// reach it: the test fixture's steps, callable from a benchmark's own code.
#include "ServerFixture.h"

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
};
