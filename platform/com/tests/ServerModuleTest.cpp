// The class factory, the module lock count and the shut-down monitor, with shortened times.

#include "TestBoardObject.h"

#include "com/ClassFactory.h"
#include "com/ComPtr.h"
#include "com/MessageQueue.h"

#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

class ServerModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerModule::Instance().SetMainThread(GetCurrentThreadId());
        ServerModule::Instance().SetTimes(150ms, 0ms);
        MSG drained;
        while (PeekMessage(&drained, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }
    void TearDown() override
    {
        ServerModule::Instance().StopMonitor();
        EXPECT_EQ(ServerModule::Instance().LockCount(), 0);
    }

    // Waits for the monitor's quit message, at most `limit`; the time it took, or nothing.
    static std::optional<std::chrono::milliseconds> TimeToQuit(std::chrono::milliseconds limit)
    {
        const auto start = std::chrono::steady_clock::now();
        MSG msg;
        while (std::chrono::steady_clock::now() - start < limit)
        {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT)
            {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
            }
            WaitMessage(10ms);
        }
        return std::nullopt;
    }
};

TEST_F(ServerModuleTest, FactoryRefusesAggregationAndCountsLocksAndOutsideReferences)
{
    ClassFactory* factory = ClassFactory::For<TestBoardObject>(); // the registration's own reference
    EXPECT_EQ(ServerModule::Instance().LockCount(), 0);

    ComPtr<ITestBoard> board;
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, board.PutVoid()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(board.get(), nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, ITestBoard::Iid, board.PutVoid()), S_OK);
    EXPECT_EQ(ServerModule::Instance().LockCount(), 1) << "a live object holds the module";
    board.Reset();
    EXPECT_EQ(ServerModule::Instance().LockCount(), 0);

    factory->LockServer(1);
    factory->AddRef(); // an outside user of the class object
    EXPECT_EQ(ServerModule::Instance().LockCount(), 2);
    factory->Release();
    factory->LockServer(0);
    EXPECT_EQ(ServerModule::Instance().LockCount(), 0);
    factory->Release();
}

TEST_F(ServerModuleTest, MonitorQuitsTheMainThreadOnceIdleAndNotWhileAnObjectLives)
{
    ASSERT_TRUE(ServerModule::Instance().StartMonitor());
    ClassFactory* factory = ClassFactory::For<TestBoardObject>();
    factory->AddRef(); // registering: the count goes to 1 ...
    ComPtr<ITestBoard> board;
    ASSERT_EQ(factory->CreateInstance(nullptr, ITestBoard::Iid, board.PutVoid()), S_OK);
    factory->Release(); // ... and back, while the object keeps the module
    EXPECT_FALSE(TimeToQuit(500ms)) << "quit while an object lives";

    board.Reset();
    const std::optional<std::chrono::milliseconds> waited = TimeToQuit(30s);
    ASSERT_TRUE(waited.has_value()) << "no quit after the last object went";
    EXPECT_GE(*waited, 140ms) << "quit before the idle time";

    factory->Release();
}

TEST_F(ServerModuleTest, ActivityWithinTheIdleTimeStartsTheCountAgain)
{
    ASSERT_TRUE(ServerModule::Instance().StartMonitor());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) // a client that comes and goes every 100 ms keeps the server
    {
        ServerModule::Instance().Lock();
        ServerModule::Instance().Unlock();
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(TimeToQuit(30s).has_value());
    // The last activity came at 300 ms; a monitor that did not start over would have quit at 150 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms + 140ms);
}

// A server started for a caller waits for it at least the first client's time from the monitor's
// start, however short its idle time and however often the count comes and goes before the caller
// gets in (a registration moves it twice).
TEST_F(ServerModuleTest, TheFirstClientsWaitRunsFromTheStartWhateverComesMeanwhile)
{
    ServerModule::Instance().SetTimes(0ms, 0ms);
    ServerModule::Instance().SetFirstClientWait(400ms);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ServerModule::Instance().StartMonitor());
    for (int i = 0; i < 3; ++i)
    {
        ServerModule::Instance().Lock();
        ServerModule::Instance().Unlock();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(TimeToQuit(30s).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms) << "quit before its first client could come";
    ServerModule::Instance().SetFirstClientWait(0ms);
}

} // namespace
