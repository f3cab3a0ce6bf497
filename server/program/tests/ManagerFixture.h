#pragma once
// The manager in the test's own process over the test back end: a plant built in the test, the
// configuration file written into a temporary folder, the process end counted instead of made.

#include "program/OstrelManager.h"

#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"
#include "program/tests/ServerFixture.h"

#include "model/PDDBLock.h"

#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("PLANDECK_HOME", (root_.Path()).c_str(), 1);
        ASSERT_EQ(chdir(root_.Path().c_str()), 0);
        manager_ = new COstrelManager();
        manager_->SetDatabaseFactory(
            [this](const HCString& prmType, const HCConfigFile&)
            {
                EXPECT_EQ(prmType, L"TEST");
                return std::make_unique<TestDatabase>(plant_);
            });
        COstrelManager::SetProcessEnd([this] { ++ended_; });
    }

    void TearDown() override
    {
        manager_->Release();
        chdir("/");
    }

    void Connect(const std::string& prmSettings = "")
    {
        WriteFile("Ostrel.ini", "[DatabaseConnection]\nConnectionType=TEST\n" + prmSettings);
        const BStr user(L"ann");
        ASSERT_EQ(manager_->InitDbConnection(user.get(), nullptr, nullptr, nullptr), S_OK);
        database_ = static_cast<TestDatabase*>(manager_->GetDatabaseP());
    }

    // Another thread holds the lock until the returned promise is kept; every request tries
    // only briefly.
    std::pair<std::thread, std::promise<void>> HoldLock(int32_t prmType)
    {
        database_->SetDBLockRetries(3, 10);
        std::promise<void> release;
        std::promise<void> taken;
        std::thread holder(
            [this, prmType, &taken, done = release.get_future()]() mutable
            {
                PDDBLock lock(database_, prmType);
                taken.set_value();
                done.wait();
            });
        taken.get_future().wait();
        return {std::move(holder), std::move(release)};
    }

    TempFolder root_;
    TestPlant plant_;
    COstrelManager* manager_ = nullptr;
    TestDatabase* database_ = nullptr;
    int ended_ = 0;
};
