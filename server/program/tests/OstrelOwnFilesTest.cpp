// What the server takes from and writes in its working folder when that folder cannot be named, that
// what it writes lands in the folder it checked, whatever that folder's path names meanwhile, and the
// ranges of the numbers it reads from its environment.

#include "program/tests/ServerFixture.h"

#include "com/Bstr.h"
#include "com/Utf.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A move that overfills its day: the rules ask about it once they have loaded.
void AskTheRules(const ComPtr<IOstrelManager>& prmManager)
{
    const BStr id(L"OT-5102A");
    const BStr seqNo(L"1");
    VARIANT stamp{};
    int32_t handle = 0;
    ASSERT_EQ(prmManager->ChangeKanbanScheduledDate(id.get(), seqNo.get(), DateVariant(2027, 3, 23), &handle,
                                                    stamp),
              S_OK);
    if (!AwaitDXStatus(prmManager, handle, 0))
    {
        BStr result;
        prmManager->GetDXResult(handle, result.Out());
        ADD_FAILURE() << "the rules did not ask: " << WideToUtf8(result.ToWide());
        return;
    }
    EXPECT_EQ(prmManager->SetDXResponse(handle, 1), S_OK);
    EXPECT_TRUE(AwaitDXStatus(prmManager, handle, 2));
    BStr result;
    EXPECT_EQ(prmManager->GetDXResult(handle, result.Out()), S_OK);
}

bool IsEmptyFolder(const std::string& prmPath)
{
    return fs::is_directory(prmPath) && fs::is_empty(prmPath);
}

} // namespace

// A working folder that was removed, or that lies deeper than the longest path, has no name. The
// server started there runs its rules engine all the same; a removed one gives nothing (its place of
// the configuration is passed over, the dump there is refused, saying why, and nothing is made in
// another folder of the same name), and a deep one is used through the folder itself.
TEST_F(ServerTest, AServerInAWorkingFolderWithoutANameRunsAndTakesNothingFromAnotherPlace)
{
    Register();
    CreateDemoDatabase(Work() + "/demo.db");
    const std::string devdrive = root_.Path() + "/dev";
    const std::string sources = devdrive + "/products/PD_Server_200/PD_Server/Sources/Ostrel";
    setenv("DEVDRIVE", devdrive.c_str(), 1);
    const bool rootHadADump = fs::exists("/FlatFileDump");

    const std::string gone = root_.Path() + "/gone";
    fs::create_directory(gone);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    fs::remove(gone);
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager) << "the server did not start in a removed working folder";
    EXPECT_EQ(Connect(manager), E_ACCESSDENIED);
    std::string description = WideToUtf8(TakeDescription());
    EXPECT_NE(description.find("the working folder on the way to the configuration file Ostrel.ini"),
              std::string::npos)
        << description;
    EXPECT_NE(description.find("was removed"), std::string::npos) << description;

    // The development folder's configuration, the dump's folder relative: the working folder's.
    fs::create_directories(sources);
    WriteFile(sources + "/Ostrel.ini", DemoConfiguration(Work() + "/demo.db"));
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(manager->DumpDatabase(), E_ACCESSDENIED);
    description = WideToUtf8(TakeDescription());
    EXPECT_NE(description.find("the dump folder FlatFileDump (in the working folder, which has no name"),
              std::string::npos)
        << description;
    EXPECT_EQ(fs::exists("/FlatFileDump"), rootHadADump) << "the dump folder was made in the root folder";
    AskTheRules(manager);
    manager->KillServer();
    servers_.clear();
    fs::remove_all(devdrive);
    unsetenv("DEVDRIVE");

    // Deeper than the longest path, every folder the caller's: the configuration, the plant, the
    // log and the dump are all taken from the folder itself.
    ASSERT_EQ(chdir(root_.Path().c_str()), 0);
    const std::string step(200, 'd');
    size_t depth = root_.Path().size();
    int levels = 0;
    for (; depth <= PATH_MAX; depth += step.size() + 1, ++levels)
    {
        ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
    }
    char name[PATH_MAX];
    ASSERT_EQ(getcwd(name, sizeof name), nullptr);
    fs::copy_file(Work() + "/demo.db", "demo.db");
    WriteFile("Ostrel.ini", DemoConfiguration("demo.db", 1));
    manager = Activate();
    ASSERT_TRUE(manager) << "the server did not start in a working folder too deep to be named";
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(manager->DumpDatabase(), S_OK) << WideToUtf8(TakeDescription());
    AskTheRules(manager);
    manager->KillServer();
    servers_.clear();
    EXPECT_TRUE(fs::is_regular_file("FlatFileDump/kvpsm001"));
    EXPECT_TRUE(fs::is_regular_file("PDLog.txt"));
    // Too deep to be removed by its name: from the bottom up.
    fs::remove_all("FlatFileDump");
    for (const char* file : {"demo.db", "Ostrel.ini", "PDLog.txt"})
    {
        fs::remove(file);
    }
    for (; levels > 0; --levels)
    {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(step.c_str()), 0);
    }
}

// The dump's folder is taken over by a link and given back, again and again, while the caller dumps:
// a dump either refuses the link or writes in the folder it checked, never where the link points.
TEST_F(ServerTest, TheDumpWritesInTheFolderItCheckedWhateverItsPathNamesMeanwhile)
{
    Register();
    const std::string dump = root_.Path() + "/dump";
    const std::string aside = root_.Path() + "/aside";
    const std::string target = root_.Path() + "/target";
    fs::create_directory(dump);
    fs::create_directory(target);
    fs::create_directory_symlink(target, aside);
    UseDemoPlant(0, "[DatabaseDump]\nFlatFileDirectory=" + dump + "\n");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    std::atomic<bool> done{false};
    std::thread swapping(
        [&]
        {
            while (!done)
            {
                renameat2(AT_FDCWD, dump.c_str(), AT_FDCWD, aside.c_str(), RENAME_EXCHANGE);
            }
        });
    int written = 0;
    int refused = 0;
    for (int i = 0; i < 30; ++i)
    {
        const HRESULT hr = manager->DumpDatabase();
        const std::string description = WideToUtf8(TakeDescription());
        if (hr == S_OK)
        {
            ++written;
        }
        else
        {
            EXPECT_EQ(hr, E_ACCESSDENIED);
            EXPECT_NE(description.find("is a symbolic link; refused"), std::string::npos) << description;
            ++refused;
        }
    }
    done = true;
    swapping.join();
    EXPECT_TRUE(IsEmptyFolder(target)) << "the dump was written where the link points";
    EXPECT_GT(written, 0);
    const std::string folder = fs::is_symlink(dump) ? aside : dump;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 12);
}

// The log turns over in the folder it was begun in: the caller's working folder moved away and a link
// put in its place, its parts are moved aside and begun again there, and nothing is touched where the
// link points.
TEST_F(ServerTest, TheLogTurnsOverInTheFolderItWasBegunInWhateverItsPathNamesLater)
{
    Register();
    UseDemoPlant(2, "[ErrorLogging]\nMaxSizeKB=4\n");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const std::string moved = root_.Path() + "/moved";
    const std::string target = root_.Path() + "/target";
    fs::rename(Work(), moved);
    fs::create_directory(target);
    WriteFile(target + "/PDLog.txt", "another log\n");
    fs::create_directory_symlink(target, Work());
    for (int i = 0; i < 500; ++i)
    {
        BStr users;
        ASSERT_EQ(manager->GetUserList(users.Out()), S_OK);
    }
    manager->KillServer();
    servers_.clear();
    EXPECT_EQ(ReadFile(target + "/PDLog.txt"), "another log\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
    int parts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(moved))
    {
        parts += entry.path().filename().string().rfind("PDLog.txt.", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(parts, 1) << "the log did not turn over where it was begun";
    EXPECT_LT(fs::file_size(moved + "/PDLog.txt"), 4096u + 200);
    fs::remove(Work());
    fs::rename(moved, Work());
}

// A number the server reads from its environment is taken only within its range: any other stops
// the server at its start (by activation: "ended before it served its class"), naming the setting
// and its range, before it serves anyone.
TEST_F(ServerTest, ANumberOfTheEnvironmentOutOfItsRangeStopsTheServerNamingIt)
{
    Register();
    struct Case
    {
        const char* name;
        const char* value;
        const char* range;
    };
    const Case cases[] = {
        {"OSTREL_SILENCE_MS", "9223372036854775807", "from 0 to 86400000"},
        {"OSTREL_IDLE_MS", "99999999999999999999", "from 0 to 86400000"},
        {"OSTREL_IDLE_MS", "9223372036854775807", "from 0 to 86400000"},
        {"OSTREL_PAUSE_MS", "-1", "from 0 to 86400000"},
        {"OSTREL_SILENCE_MS", "12 s", "from 0 to 86400000"},
        {"OSTREL_PORT", "65536", "a TCP port from 1 to 65535"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const std::string before = getenv(c.name) != nullptr ? getenv(c.name) : "";
        setenv(c.name, c.value, 1);
        const bool registering = std::string(c.name) == "OSTREL_PORT";
        const ProcessResult result =
            RunProgram(OSTREL_PROGRAM,
                       registering ? std::vector<std::string>{"/RegServer"} : std::vector<std::string>{});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(std::string(c.name) + "=" + c.value + " is not"), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.range), std::string::npos) << result.err;
        if (before.empty())
        {
            unsetenv(c.name);
        }
        else
        {
            setenv(c.name, before.c_str(), 1);
        }
    }
    // Within its range, the shortest idle times serve the caller that started the server, and the
    // longest silence serves.
    UseDemoPlant();
    for (const char* idle : {"0", "5"})
    {
        SCOPED_TRACE(std::string("OSTREL_IDLE_MS=") + idle);
        setenv("OSTREL_IDLE_MS", idle, 1);
        ComPtr<IOstrelManager> manager = Activate();
        EXPECT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        manager->KillServer();
        servers_.clear();
    }
    setenv("OSTREL_IDLE_MS", "5000", 1);
    setenv("OSTREL_SILENCE_MS", "86400000", 1);
    ComPtr<IOstrelManager> manager = Activate();
    EXPECT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    unsetenv("OSTREL_SILENCE_MS");
}
