// The test agent from outside: the driver program against a client started with "/TestAgent" on
// the demo server, as a test tool or a person at a terminal uses it.
#include "support/DemoServer.h"

#include "ServerFixture.h"
#include "com/Apartment.h"
#include "com/tests/FreePort.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace
{
struct AtExit
{
    std::function<void()> run;
    ~AtExit() { run(); }
};

ProcessResult Driver(const std::vector<std::string>& prmArgs)
{
    return RunProgram(KVTESTDRIVER_PROGRAM, prmArgs);
}

std::string FirstLine(const std::string& prmText)
{
    return prmText.substr(0, prmText.find('\n'));
}
} // namespace

TEST(TestAgentEndToEnd, TheDriverListsReadsResizesAndPhotographsTheRunningClient)
{
    DemoServer installation;
    unsetenv("XDG_RUNTIME_DIR"); // the endpoint goes under the temporary home
    setenv("KVCLIENT_PORT", std::to_string(FreePort()).c_str(), 1);
    setenv("PLANDECK_UNATTENDED", "1", 1);
    const int log = open((installation.Home() + "/KVClient.test.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int pid = StartProgram(KVCLIENT_PROGRAM,
                                 {"/TestAgent", "-Hostname:", "-User:demo", "-Access:111", "-Start:1", "-Cell:ASM-1",
                                  "-Date:17032027"},
                                 log);
    close(log);
    unsetenv("PLANDECK_UNATTENDED");
    unsetenv("KVCLIENT_PORT");
    ASSERT_GT(pid, 0);
    const AtExit ended{[pid] {
        WaitProgram(pid, std::chrono::milliseconds(0));
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        try
        {
            DemoServer::Stop(Ostrel_TLB::CoOstrelManager::Create());
        }
        catch (const Exception&)
        {
            // It ended with the client.
        }
        CoUninitialize();
    }};

    const ProcessResult waited = Driver({"wait", "TKVCellLeaderBoardForm", "20"});
    ASSERT_EQ(waited.exitCode, 0) << waited.err << ReadFile(installation.Home() + "/KVClient.test.log");

    const ProcessResult listed = Driver({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("\tTKVClientForm\tKVClientForm\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tTFormTstSrvr2\tFormTstSrvr2\tFormTstSrvr3_"), std::string::npos) << listed.out;

    // The main strip's board buttons show their names as hints.
    bool sawButton = false;
    for (int i = 0; i < 12 && !sawButton; ++i)
    {
        const ProcessResult hint = Driver({"get", "TKVClientForm", "CONTROL[" + std::to_string(i) + "].Hint"});
        sawButton = FirstLine(hint.out) == "Cell Leader Board";
    }
    EXPECT_TRUE(sawButton);

    const ProcessResult resized = Driver({"set", "TKVCellLeaderBoardForm", "Width", "640"});
    EXPECT_EQ(FirstLine(resized.out), "Succeeded") << resized.err;
    const ProcessResult width = Driver({"get", "TKVCellLeaderBoardForm", "Width"});
    EXPECT_EQ(FirstLine(width.out), "640");
    EXPECT_NE(width.err.find("result 1 flag 1"), std::string::npos) << width.err;

    const ProcessResult missing = Driver({"get", "TKVCellLeaderBoardForm", "NoSuch"});
    EXPECT_NE(missing.err.find("flag 0"), std::string::npos) << missing.err;

    const std::string picture = std::string(PLANDECK_ARTIFACTS_DIR) + "/test_agent_board.png";
    std::filesystem::create_directories(PLANDECK_ARTIFACTS_DIR);
    std::filesystem::remove(picture);
    const ProcessResult snapshot = Driver({"snapshot", "TKVCellLeaderBoardForm", picture});
    EXPECT_EQ(snapshot.exitCode, 0) << snapshot.err;
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(ReadFile(picture).substr(1, 3), "PNG");
    std::cout << listed.out;
}
