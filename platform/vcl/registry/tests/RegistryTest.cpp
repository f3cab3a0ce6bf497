// The registry class over the store: opening and creating keys, relative paths, string values, and
// what happens where the store has no hive or cannot be written.
#include "testsupport/GuiTestSupport.h"

#include "vcl/registry/TRegistry.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(Registry, KeysAndValues)
{
    TemporaryPlandeckHome home;
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(L"\\Software\\Tovani\\Test", false));
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Tovani\\Test", true));
    EXPECT_FALSE(registry.ValueExists(L"User_X"));
    EXPECT_EQ(registry.ReadString(L"User_X"), L"");
    registry.WriteString(L"User_X", L"i_5");
    EXPECT_TRUE(registry.ValueExists(L"user_x"));
    EXPECT_EQ(registry.ReadString(L"USER_X"), L"i_5");

    // Relative to the open key; key paths ignore case.
    ASSERT_TRUE(registry.OpenKey(L"Child", true));
    EXPECT_EQ(registry.CurrentPath(), L"\\Software\\Tovani\\Test\\Child");
    TRegistry other;
    ASSERT_TRUE(other.OpenKey(L"\\SOFTWARE\\tovani\\test", false));
    EXPECT_EQ(other.ReadString(L"User_X"), L"i_5");
    EXPECT_TRUE(other.KeyExists(L"\\Software\\Tovani\\Test\\Child"));
    EXPECT_TRUE(other.DeleteValue(L"User_X"));
    EXPECT_FALSE(other.ValueExists(L"User_X"));

    other.CloseKey();
    EXPECT_THROW(other.ReadString(L"User_X"), ERegistryException);
}

TEST(Registry, NoHiveOrNoPlaceToWrite)
{
    TemporaryPlandeckHome home;
    TRegistry machine;
    machine.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(machine.OpenKey(L"\\Software", true));

    const std::string blocker = (home.Path() / "file").string();
    std::ofstream(blocker) << "x";
    setenv("PLANDECK_HOME", (blocker + "/home").c_str(), 1);
    TRegistry user;
    EXPECT_FALSE(user.OpenKey(L"\\Software\\Tovani", true));
    EXPECT_FALSE(user.OpenKey(L"\\Software\\Tovani", false));
}
