/*
 * Tests a store of keys and values that keeps each hive in a file of its own. Values written
 * through Registry's static calls are read back through a fresh Load into a RegistryTree, and
 * names match whatever their case. Edit applies a function to the tree and writes only if the
 * function returns. Deletes report whether anything was there, two processes writing at once keep
 * every key, and a damaged file is reported with its path and line and left byte for byte as it
 * was.
 */
#include "com/Registry.h"

#include "TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class RegistryTest : public ::testing::Test
{
protected:
    TempHome home_;
};

TEST_F(RegistryTest, KeysAndValuesSurviveTheFileWithAnyCharacter)
{
    // Characters that could break a line-based format: quotes, backslashes, line ends, control
    // characters, non-ASCII text.
    const std::wstring tricky =
        L"a \"quoted\" \\path\\ with\nnew line\r\ttab \x01\x7F \u00E9\u4E2D\U0001F600";
    // An empty value name is kept like any other, and Values lists it before the tricky name.
    Registry::SetValue(HKEY_CURRENT_USER, L"Software\\Plandeck\\Client", L"", L"default");
    Registry::SetValue(HKEY_CURRENT_USER, L"Software\\Plandeck\\Client", tricky, tricky);
    // The value name "x" is read back below as "X", and empty data is kept rather than dropped.
    Registry::SetValue(HKEY_CURRENT_USER, L"Software\\Plandeck\\Client\\Sub \"key\"", L"x", L"");
    // A key made with no values must still be written to the file and read back.
    Registry::CreateKey(HKEY_CURRENT_USER, L"Software\\Empty");

    // Read back through a new load of the file: what matters is what the next process sees.
    const RegistryTree tree = Registry::Load(HKEY_CURRENT_USER);
    EXPECT_EQ(tree.GetValue(L"software\\PLANDECK\\client", L""), L"default") << "names ignore case";
    // Backslashes at the start and end of a path are ignored.
    EXPECT_EQ(tree.GetValue(L"\\Software\\Plandeck\\Client\\", tricky), tricky);
    EXPECT_EQ(tree.GetValue(L"Software\\Plandeck\\Client\\Sub \"key\"", L"X"), L"");
    EXPECT_TRUE(tree.KeyExists(L"Software\\Empty")) << "an empty key is kept";
    EXPECT_FALSE(tree.GetValue(L"Software\\Plandeck\\Client", L"missing").has_value());
    // Empty is listed before the key written first, so the order is not the order of writing.
    EXPECT_EQ(tree.SubKeys(L"Software"), (std::vector<std::wstring>{L"Empty", L"Plandeck"}));
    const std::vector<RegistryValue> values = tree.Values(L"Software\\Plandeck\\Client");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, L"");
    EXPECT_EQ(values[1].data, tricky);
    // The other hive is a file of its own.
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"Software"));
}

TEST_F(RegistryTest, DeleteTreeTakesSubkeysAndLeavesSiblings)
{
    Registry::Edit(HKEY_CLASSES_ROOT,
                   [](RegistryTree& tree)
                   {
                       tree.SetValue(L"CLSID\\{A}\\LocalServer32", L"", L"/bin/a");
                       tree.SetValue(L"CLSID\\{A}\\Programmable", L"", L"");
                       tree.SetValue(L"CLSID\\{B}", L"", L"b");
                       tree.SetValue(L"CLSID\\{B}", L"AppID", L"x");
                   });
    // A path in other case finds the key, and the second delete finds nothing and returns false.
    EXPECT_TRUE(Registry::DeleteTree(HKEY_CLASSES_ROOT, L"clsid\\{a}"));
    EXPECT_FALSE(Registry::DeleteTree(HKEY_CLASSES_ROOT, L"CLSID\\{A}"));
    EXPECT_TRUE(Registry::DeleteValue(HKEY_CLASSES_ROOT, L"CLSID\\{B}", L"appid"));
    EXPECT_FALSE(Registry::DeleteValue(HKEY_CLASSES_ROOT, L"CLSID\\{B}", L"AppID"));
    const RegistryTree tree = Registry::Load(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(tree.KeyExists(L"CLSID\\{A}\\LocalServer32"));
    EXPECT_EQ(tree.SubKeys(L"CLSID"), std::vector<std::wstring>{L"{B}"});
    EXPECT_EQ(tree.GetValue(L"CLSID\\{B}", L""), L"b");
    // A path of a lone separator names no key below the root, and DeleteTree refuses it.
    EXPECT_THROW(Registry::DeleteTree(HKEY_CLASSES_ROOT, L"\\"), std::invalid_argument);
}

TEST_F(RegistryTest, FailedEditWritesNothing)
{
    Registry::SetValue(HKEY_CURRENT_USER, L"K", L"v", L"1");
    // The tree's value becomes "2" before the throw, but Edit writes nothing when its function
    // throws, so the file keeps "1".
    EXPECT_THROW(Registry::Edit(HKEY_CURRENT_USER,
                                [](RegistryTree& tree)
                                {
                                    tree.SetValue(L"K", L"v", L"2");
                                    throw std::runtime_error("half way");
                                }),
                 std::runtime_error);
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, L"K", L"v"), L"1");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Each child writes 60 keys under its own W0 or W1 key, each write going to the same hive
    // file. A write that did not see the other child's would lose its keys, and the counts below
    // would fall short.
    constexpr int kWriters = 2;
    constexpr int kKeys = 60;
    pid_t children[kWriters];
    for (int writer = 0; writer < kWriters; ++writer)
    {
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0)
        {
            int status = 0;
            try
            {
                for (int i = 0; i < kKeys; ++i)
                {
                    Registry::SetValue(HKEY_CURRENT_USER,
                                       L"W" + std::to_wstring(writer) + L"\\" + std::to_wstring(i), L"n",
                                       std::to_wstring(i));
                }
            }
            catch (...)
            {
                // Any exception in the child becomes exit status 1, which the parent's check then
                // reports.
                status = 1;
            }
            // _exit ends the child without the exit handlers and gtest teardown it shares with the
            // parent.
            _exit(status);
        }
    }
    for (const pid_t child : children)
    {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryTree tree = Registry::Load(HKEY_CURRENT_USER);
    for (int writer = 0; writer < kWriters; ++writer)
    {
        EXPECT_EQ(tree.SubKeys(L"W" + std::to_wstring(writer)).size(), static_cast<size_t>(kKeys));
    }
}

TEST_F(RegistryTest, DamagedFileIsReportedWithPathAndLineAndNeverOverwritten)
{
    struct Case
    {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"", 1, "empty file"},
        {"some other file\n", 1, "not a registry hive"},
        {"plandeck-registry 1\nkey \"A\"\nvalue \"x\" \"unterminated\n", 3, "unterminated"},
        {"plandeck-registry 1\n\n# note\nkey \"A\" \"B\nkey \"C\"\n", 4, "unterminated"},
        {"plandeck-registry 1\nvalue \"x\" \"1\"\n", 2, "value before any key"},
        {"plandeck-registry 1\nkey \"A\"\nvalue \"x\"\n", 3, "a name and a data text"},
        {"plandeck-registry 1\nkey \"A\\q\"\n", 2, "unknown escape"},
        {"plandeck-registry 1\nkey \"A\"\ngarbage\n", 3, "unknown line"},
        {"plandeck-registry 1\nkey \"\"\n", 2, "empty"},
    };
    const std::string file = Registry::HiveFile(HKEY_CURRENT_USER);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        try
        {
            Registry::Load(HKEY_CURRENT_USER);
            ADD_FAILURE() << "damage not reported";
        }
        catch (const RegistryError& e)
        {
            const std::string message = e.what();
            // rfind from position 0 checks only that the message starts with "path:line: ".
            EXPECT_EQ(message.rfind(file + ":" + std::to_string(c.line) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        // A write to the damaged hive must fail as well, rather than replace the file with a new
        // one.
        EXPECT_THROW(Registry::SetValue(HKEY_CURRENT_USER, L"New", L"", L"x"), RegistryError);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text) << "damaged file was changed";
    }
}

} // namespace
