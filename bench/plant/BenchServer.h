#pragma once
// The server's object reached under a benchmark's private installation, as the program's tests
// reach it: the test fixture's steps, callable from a benchmark's own code.
#include "GeneratedPlant.h"
#include "program/tests/BusinessObjectFixture.h"

#include "Generator.h"

#include "base/Utf.h"
#include "com/RemotingSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

class BenchServer : public BusinessObjectTest
{
public:
    void TestBody() override {}
    using BusinessObjectTest::UseAsCompany;
    using ServerTest::Activate;
    using ServerTest::Connect;
    using ServerTest::SetUp;
    using ServerTest::TakeDescription;
    using ServerTest::TearDown;
    using ServerTest::UseDemoPlant;
    using ServerTest::UseGeneratedPlant;
    using ServerTest::Work;
    void RegisterServer() { Register(); }
    // The remoting's times for a plant of a bench's size: its load, and many boards opening at once,
    // take a while on a busy machine.
    static RemotingSettings LargePlantSettings(std::chrono::seconds prmCall)
    {
        RemotingSettings settings;
        settings.connect = std::chrono::seconds(30);
        settings.authenticate = std::chrono::seconds(30);
        settings.start = std::chrono::seconds(30);
        settings.call = prmCall;
        return settings;
    }
    static void AllowLargePlant(std::chrono::seconds prmCall)
    {
        SetRemotingSettings(LargePlantSettings(prmCall));
    }

    // Sets up the installation, registers the server, gives it the plant's configuration, starts it
    // as its own process (its own monitor times, not the tests' short ones) and connects, which
    // loads the plant: the manager, or null with the reason on standard error (torn down then).
    ComPtr<IOstrelManager> StartOn(const GeneratedPlant& prmPlant, const RemotingSettings& prmSettings);
};

// The demo's configuration with the generated plant's file, board date and time fences (later lines
// of a section win), for a server started as its own process.
inline std::string PlantConfiguration(const GeneratedPlant& prmPlant)
{
    const std::string fence = std::to_string(plantgen::Options{}.days);
    std::string date = prmPlant.GetBoardDate();
    std::replace(date.begin(), date.end(), '-', '/');
    return DemoConfiguration(prmPlant.GetDatabaseFile().string(), 0,
                             "[TimeHorizon]\nPDDefaultDate=" + date + "\nBackTimeFence=" + fence +
                                 "\nFrontTimeFence=" + fence + "\n");
}

inline ComPtr<IOstrelManager> BenchServer::StartOn(const GeneratedPlant& prmPlant,
                                                   const RemotingSettings& prmSettings)
{
    SetUp();
    unsetenv("OSTREL_PAUSE_MS");
    SetRemotingSettings(prmSettings);
    RegisterServer();
    WriteFile(Work() + "/Ostrel.ini", PlantConfiguration(prmPlant));
    ComPtr<IOstrelManager> manager;
    if (!::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        manager = Activate();
    if (!manager || FAILED(Connect(manager)))
    {
        std::fprintf(stderr, "cannot start or connect the board server: %s\n",
                     WideToUtf8(TakeDescription()).c_str());
        TearDown();
        return {};
    }
    return manager;
}
