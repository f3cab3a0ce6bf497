// The server program as its clients meet it: registered with "/RegServer", started by activation,
// called through the remoting layer, ended by its monitor or by KillServer.

#include "program/tests/ServerFixture.h"

#include "model/PDErrorCode.h"

#include "base/tests/ZoneGuard.h"

#include "com/Bstr.h"
#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/ProgId.h"
#include "com/Registry.h"
#include "com/TypeLibRegistration.h"
#include "com/Utf.h"
#include "com/Variant.h"
#include "com/tests/EndingServer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

const std::wstring kClassKey = L"CLSID\\{232696B0-DCD3-40C4-B93B-25528D6CBEFC}";
const std::wstring kAppId = L"{5CCB10E1-41C5-4ACA-BCAD-8D9821D5F18B}";

std::optional<std::wstring> Value(const std::wstring& prmKey, const std::wstring& prmName = L"")
{
    return Registry::GetValue(HKEY_CLASSES_ROOT, prmKey, prmName);
}

std::wstring Text(BStr& prmText)
{
    return prmText.ToWide();
}

// ---- Registration and the command line

TEST_F(ServerTest, RegServerWritesTheTableAndUnregServerTakesItAway)
{
    Registry::SetValue(HKEY_CLASSES_ROOT, kClassKey + L"\\Stale", L"", L"left from an old version");
    Registry::SetValue(HKEY_CLASSES_ROOT, L"CLSID\\{00000000-0000-0000-0000-000000000001}", L"",
                       L"another class");
    Register();

    struct Entry
    {
        std::wstring key;
        std::wstring name;
        std::wstring data;
    };
    const std::wstring module = Utf8ToWide(OSTREL_PROGRAM);
    const Entry table[] = {
        {L"AppID\\" + kAppId, L"", L"Ostrel"},
        {L"AppID\\Ostrel.EXE", L"AppID", kAppId},
        {L"Ostrel.OstrelManager.1", L"", L"OstrelManager Class"},
        {L"Ostrel.OstrelManager.1\\CLSID", L"", L"{232696B0-DCD3-40C4-B93B-25528D6CBEFC}"},
        {L"Ostrel.OstrelManager", L"", L"OstrelManager Class"},
        {L"Ostrel.OstrelManager\\CLSID", L"", L"{232696B0-DCD3-40C4-B93B-25528D6CBEFC}"},
        {L"Ostrel.OstrelManager\\CurVer", L"", L"Ostrel.OstrelManager.1"},
        {kClassKey, L"", L"OstrelManager Class"},
        {kClassKey, L"AppID", kAppId},
        {kClassKey + L"\\ProgID", L"", L"Ostrel.OstrelManager.1"},
        {kClassKey + L"\\VersionIndependentProgID", L"", L"Ostrel.OstrelManager"},
        {kClassKey + L"\\LocalServer32", L"", module},
        {kClassKey + L"\\TypeLib", L"", L"{B5F0BC65-2D6F-4782-A19F-47D9ADF304BC}"},
    };
    for (const Entry& entry : table)
    {
        EXPECT_EQ(Value(entry.key, entry.name), entry.data) << WideToUtf8(entry.key);
    }
    EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, kClassKey + L"\\Programmable"));
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, kClassKey + L"\\Stale"))
        << "the class key is written afresh";
    LocalServerEntry server;
    ASSERT_EQ(FindLocalServer(CLSID_OstrelManager, &server), S_OK);
    EXPECT_EQ(server.port, port_);
    std::wstring name;
    EXPECT_EQ(LookupInterface(IOstrelManager::Iid, &name, nullptr), S_OK);
    EXPECT_EQ(name, L"IOstrelManager");
    struct stat key
    {
    };
    ASSERT_EQ(stat(InstallationKeyFile().c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    const ProcessResult removed = RunProgram(OSTREL_PROGRAM, {"/UnregServer"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    for (const Entry& entry : table)
    {
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, entry.key)) << WideToUtf8(entry.key);
    }
    EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"AppID"));
    EXPECT_TRUE(Value(L"CLSID\\{00000000-0000-0000-0000-000000000001}").has_value()) << "other classes stay";
    EXPECT_EQ(LookupInterface(IOstrelManager::Iid, &name, nullptr), REGDB_E_IIDNOTREG);
}

TEST_F(ServerTest, ARegistrationThatCannotBeWrittenFails)
{
    // The installation folder is a file: nothing can be stored.
    WriteFile(Home() + "/file", "");
    setenv("PLANDECK_HOME", (Home() + "/file").c_str(), 1);
    const ProcessResult result = RunProgram(OSTREL_PROGRAM, {"/RegServer"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("HRESULT 0x8"), std::string::npos) << result.err;
}

TEST_F(ServerTest, OnlyAWholeSwitchRegistersAndAnUnusedServerEndsByItself)
{
    Register();
    const auto Registered = [] { return Registry::KeyExists(HKEY_CLASSES_ROOT, kClassKey); };
    ASSERT_EQ(RunProgram(OSTREL_PROGRAM, {"/UnregServer"}).exitCode, 0);
    ASSERT_FALSE(Registered());
    ASSERT_EQ(RunProgram(OSTREL_PROGRAM, {"-Embedding", "/regserver"}).exitCode, 0);
    EXPECT_TRUE(Registered()) << "the last word after a slash, in any case, registers";

    // Each of these runs the server instead, on the test's own registered port; nobody creates its
    // class, so the monitor ends it once the idle time (300 ms here) has passed. A registration
    // would have written the class key afresh, without the marker.
    setenv("OSTREL_IDLE_MS", "300", 1);
    const std::wstring marker = kClassKey + L"\\Marker";
    for (const char* words : {"-RegServer", "/RegServer /x", "/tmp/RegServer"})
    {
        SCOPED_TRACE(words);
        Registry::SetValue(HKEY_CLASSES_ROOT, marker, L"", L"left by the test");
        const auto start = std::chrono::steady_clock::now();
        const int pid = StartProgram(OSTREL_PROGRAM, {words});
        EXPECT_EQ(WaitProgram(pid, 20s), 0) << "it did not serve, or did not end by itself";
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, marker)) << "it registered instead of serving";
    }
}

// Under activation the working folder is the caller's, which another OS user may write (a sticky
// folder like /tmp, or one left open): the configuration file, the knowledge base it names (which runs
// as code) and what that loads, the database, the log and the dump are read or written only where
// nobody else could have put or changed anything, all the way down from the root, never through
// another user's link, and from the very file that was checked. A refused configuration, database or
// log fails the connection, a refused knowledge base the assistant's request, a refused dump folder the
// dump, each naming the file or folder and why. The cases with files of another user need root.
TEST_F(ServerTest, AConfigurationOrKnowledgeBaseThatAnotherUserCouldHaveWrittenIsRefusedAndNamed)
{
    Register();
    UseDemoPlant();
    const std::string ini = Work() + "/Ostrel.ini";
    const std::string base = Work() + "/RAVO.pl";
    const std::string rules = ReadFile(PLANDECK_RAVO_KB);
    std::string text = ReadFile(ini);
    const std::string named = std::string("RAVO=") + PLANDECK_RAVO_KB;
    text.replace(text.find(named), named.size(), "RAVO=RAVO.pl");
    const auto configure = [&](const std::string& prmFrom, const std::string& prmTo)
    {
        std::string changed = text;
        changed.replace(changed.find(prmFrom), prmFrom.size(), prmTo);
        WriteFile(ini, changed);
    };
    // Made only when code of another user's runs as the caller.
    const std::string marker = root_.Path() + "/ran-as-the-caller";
    const std::string intruding = ":- open('" + marker + "', write, S), close(S).\n";
    const std::string shared = root_.Path() + "/shared";
    const std::string devdrive = root_.Path() + "/dev";
    const std::string sources = devdrive + "/products/PD_Server_200/PD_Server/Sources";
    const auto othersFile = [](const std::string& prmPath, const std::string& prmText)
    {
        WriteFile(prmPath, prmText);
        ASSERT_EQ(chown(prmPath.c_str(), 65534, 65534), 0);
    };
    // The reading end of a FIFO put in the log's place.
    int reader = -1;
    const auto mend = [&]
    {
        unsetenv("DEVDRIVE");
        if (reader >= 0)
        {
            close(reader);
            reader = -1;
        }
        if (std::filesystem::exists(shared + "/demo.db"))
        {
            std::filesystem::rename(shared + "/demo.db", Work() + "/demo.db");
        }
        for (const std::string& made :
             {ini, marker, shared, devdrive, root_.Path() + "/rules", Work() + "/PDLog.txt", Work() + "/kb",
              Work() + "/helper.pl", Work() + "/FlatFileDump", Work() + "/elsewhere"})
        {
            std::filesystem::remove_all(made);
        }
        ASSERT_EQ(chmod(Work().c_str(), 0755), 0);
        WriteFile(ini, text);
        WriteFile(base, rules);
        for (const std::string& file : {ini, base, Work() + "/demo.db"})
        {
            ASSERT_EQ(chown(file.c_str(), geteuid(), getegid()), 0);
            ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        }
    };
    mend();
    struct Case
    {
        std::string what;
        std::function<void()> spoil;
        // The connection's refusal; else the dump's refusal; else the request's result (empty: the
        // request runs and the rules ask).
        std::string refused = {};
        std::string dumpRefused = {};
        std::wstring result = {};
        // Done once connected.
        std::function<void()> connected = {};
        // The connection's failure: a database that does not open fails the load as any other.
        HRESULT failure = E_ACCESSDENIED;
    };
    const std::string holder = "the folder " + Work() + " of the configuration file " + ini;
    const std::string ownFolder = " may be written by others; refused: use a folder of your own";
    const std::wstring refusedBase = L"-2147024891||The knowledge base " + Utf8ToWide(base);
    const std::wstring notLoaded = L"-2147467259||The knowledge base RAVO could not be loaded.";
    std::vector<Case> cases = {
        {"a configuration that others may write", [&] { chmod(ini.c_str(), 0666); },
         "the configuration file " + ini + " may be written by others; refused"},
        {"a configuration that its group may write", [&] { chmod(ini.c_str(), 0664); },
         "the configuration file " + ini + " may be written by others; refused"},
        {"a configuration that is a symbolic link",
         [&]
         {
             std::filesystem::rename(ini, Work() + "/elsewhere");
             std::filesystem::create_symlink(Work() + "/elsewhere", ini);
         },
         "the configuration file " + ini + " is a symbolic link; refused"},
        {"a FIFO in the configuration's place",
         [&]
         {
             std::filesystem::remove(ini);
             ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
         },
         "the configuration file " + ini + " is not a regular file"},
        {"a folder that others may write", [&] { chmod(Work().c_str(), 0777); }, holder + ownFolder},
        {"the user's own files in a sticky folder that others may write",
         [&] { chmod(Work().c_str(), 01777); }, holder + ownFolder},
        {"a knowledge base that others may write", [&] { chmod(base.c_str(), 0666); }, "", "",
         refusedBase + L" may be written by others; refused."},
        {"the knowledge base named by the configuration read at connection", [] {}, "", "", L"",
         [&] { configure("RAVO=RAVO.pl", "RAVO=" + shared + "/RAVO.pl"); }},
        {"a database in a folder that others may write",
         [&]
         {
             std::filesystem::create_directory(shared);
             chmod(shared.c_str(), 01777);
             std::filesystem::rename(Work() + "/demo.db", shared + "/demo.db");
             configure("Data Source=demo.db", "Data Source=" + shared + "/demo.db");
         },
         "the folder " + shared + " of the database file " + shared + "/demo.db" + ownFolder,
         "",
         L"",
         {},
         E_FAIL},
        {"a log that is a dangling symbolic link",
         [&]
         {
             configure("Level=0", "Level=1");
             std::filesystem::create_symlink(marker, Work() + "/PDLog.txt");
         },
         "the log " + Work() + "/PDLog.txt is a symbolic link; refused"},
        {"a log that is a FIFO nobody reads",
         [&]
         {
             configure("Level=0", "Level=1");
             ASSERT_EQ(mkfifo((Work() + "/PDLog.txt").c_str(), 0644), 0);
         },
         "the log " + Work() + "/PDLog.txt is not a regular file"},
        {"a log that is a FIFO with a reader",
         [&]
         {
             configure("Level=0", "Level=1");
             ASSERT_EQ(mkfifo((Work() + "/PDLog.txt").c_str(), 0644), 0);
             reader = open((Work() + "/PDLog.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             ASSERT_GE(reader, 0);
         },
         "the log " + Work() + "/PDLog.txt is not a regular file"},
        {"a development folder whose name is too long, the caller's configuration in the working folder",
         [&] { setenv("DEVDRIVE", (root_.Path() + "/" + std::string(300, 'x')).c_str(), 1); }},
        {"a dump folder that is a symbolic link to a folder of the caller",
         [&]
         {
             std::filesystem::create_directory(Work() + "/elsewhere");
             std::filesystem::create_directory_symlink(Work() + "/elsewhere", Work() + "/FlatFileDump");
         },
         "", "the dump folder " + Work() + "/FlatFileDump is a symbolic link; refused"},
    };
    // Another user's development tree, its last folder a link to the caller's working folder, their
    // rules beside it: the place is passed over, and the caller's own configuration is read, with the
    // rules it names relative to where it really is.
    const auto othersTree = [&]
    {
        std::filesystem::create_directories(sources + "/rules");
        for (std::string folder = sources + "/rules"; folder != root_.Path();
             folder = std::filesystem::path(folder).parent_path().string())
        {
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        othersFile(sources + "/rules/RAVO.pl", intruding + rules);
        setenv("DEVDRIVE", devdrive.c_str(), 1);
    };
    if (geteuid() == 0)
    {
        cases.push_back({"a configuration of another user",
                         [&] { ASSERT_EQ(chown(ini.c_str(), 65534, 65534), 0); },
                         "the configuration file " + ini + " belongs to another user"});
        cases.push_back({"a knowledge base of another user",
                         [&] { ASSERT_EQ(chown(base.c_str(), 65534, 65534), 0); }, "", "",
                         refusedBase + L" belongs to another user."});
        cases.push_back({"a knowledge base named without \".pl\", another user's \".pl\" beside it", [&]
                         {
                             std::filesystem::create_directory(Work() + "/kb");
                             WriteFile(Work() + "/kb/RAVO", rules);
                             othersFile(Work() + "/kb/RAVO.pl", intruding + rules);
                             configure("RAVO=RAVO.pl", "RAVO=" + Work() + "/kb/RAVO");
                         }});
        for (const char* directive : {"include", "consult", "ensure_loaded"})
        {
            cases.push_back(
                {std::string("a file of another user that the knowledge base loads by ") + directive,
                 [&, directive]
                 {
                     othersFile(Work() + "/helper.pl", intruding);
                     WriteFile(base, std::string(":- ") + directive + "(helper).\n" + rules);
                 },
                 "", "", notLoaded});
        }
        cases.push_back({"a database of another user",
                         [&] { ASSERT_EQ(chown((Work() + "/demo.db").c_str(), 65534, 65534), 0); },
                         "the database file " + Work() + "/demo.db belongs to another user",
                         "",
                         L"",
                         {},
                         E_FAIL});
        cases.push_back({"a dump folder of another user",
                         [&]
                         {
                             std::filesystem::create_directory(Work() + "/FlatFileDump");
                             ASSERT_EQ(chown((Work() + "/FlatFileDump").c_str(), 65534, 65534), 0);
                         },
                         "", "the dump folder " + Work() + "/FlatFileDump belongs to another user"});
        cases.push_back({"another user's development folder, a link to the caller's", [&]
                         {
                             othersTree();
                             std::filesystem::create_directory_symlink(Work(), sources + "/Ostrel");
                             ASSERT_EQ(lchown((sources + "/Ostrel").c_str(), 65534, 65534), 0);
                             std::filesystem::create_directory(root_.Path() + "/rules");
                             WriteFile(root_.Path() + "/rules/RAVO.pl", rules);
                             configure("RAVO=RAVO.pl", "RAVO=../rules/RAVO.pl");
                         }});
        cases.push_back({"another user's development folder and no configuration of the caller's",
                         [&]
                         {
                             othersTree();
                             std::filesystem::create_directory(sources + "/Ostrel");
                             std::filesystem::remove(ini);
                         },
                         "the folder " + devdrive + " on the way to the configuration file " + sources +
                             "/Ostrel/Ostrel.ini belongs to another user"});
    }
    else
    {
        std::cout << "[ SKIPPED  ] the cases with files of another user: they need root to make them\n";
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.spoil();
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        const HRESULT connected = Connect(manager);
        const std::string description = WideToUtf8(TakeDescription());
        if (!c.refused.empty())
        {
            EXPECT_EQ(connected, c.failure);
            EXPECT_NE(description.find(c.refused), std::string::npos) << description;
        }
        else if (!c.dumpRefused.empty())
        {
            ASSERT_EQ(connected, S_OK) << description;
            EXPECT_EQ(manager->DumpDatabase(), E_ACCESSDENIED);
            const std::string dumped = WideToUtf8(TakeDescription());
            EXPECT_NE(dumped.find(c.dumpRefused), std::string::npos) << dumped;
            EXPECT_TRUE(!std::filesystem::exists(Work() + "/elsewhere") ||
                        std::filesystem::is_empty(Work() + "/elsewhere"))
                << "written through the link";
        }
        else
        {
            ASSERT_EQ(connected, S_OK) << description;
            if (c.connected)
            {
                c.connected();
            }
            // A move that overfills its day: the rules ask about it once they have loaded.
            const BStr id(L"OT-5102A");
            const BStr seqNo(L"1");
            VARIANT stamp{};
            int32_t handle = 0;
            ASSERT_EQ(manager->ChangeKanbanScheduledDate(id.get(), seqNo.get(), DateVariant(2027, 3, 23),
                                                         &handle, stamp),
                      S_OK);
            if (c.result.empty())
            {
                EXPECT_TRUE(AwaitDXStatus(manager, handle, 0)) << "the rules did not ask";
                EXPECT_EQ(manager->SetDXResponse(handle, 1), S_OK);
            }
            EXPECT_TRUE(AwaitDXStatus(manager, handle, 2));
            BStr result;
            EXPECT_EQ(manager->GetDXResult(handle, result.Out()), S_OK);
            if (!c.result.empty())
            {
                EXPECT_EQ(result.ToWide(), c.result);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(marker))
            << "another user's code ran, or a file was made where a link points";
        manager->KillServer();
        servers_.clear();
        mend();
    }
}

TEST_F(ServerTest, RegServerRefusesAnUnusableKeyAndNamesIt)
{
    Register();
    const std::string key = InstallationKeyFile();
    const std::string made = ReadFile(key);
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"readable by others", [&] { chmod(key.c_str(), 0644); }, "may be read or written by others"},
        {"of the wrong size", [&] { WriteFile(key, "short"); }, "has the wrong size"},
    };
    if (geteuid() == 0)
    {
        cases.push_back({"of another owner", [&] { ASSERT_EQ(chown(key.c_str(), 65534, 65534), 0); },
                         "belongs to another user"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(key, made);
        chmod(key.c_str(), 0600);
        c.spoil();
        const ProcessResult result = RunProgram(OSTREL_PROGRAM, {"/RegServer"});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(key), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        if (geteuid() == 0)
        {
            ASSERT_EQ(chown(key.c_str(), 0, 0), 0);
        }
    }
    // The way out the message gives: without the key, registering makes a new one.
    std::filesystem::remove(key);
    Register();
    EXPECT_EQ(ReadFile(key).size(), kInstallationKeyBytes);
}

// Another OS user who may write the installation folder or its classes hive could name the program
// that the next client starts as its own user: registration and activation refuse both, naming what
// and why, and start nothing.
TEST_F(ServerTest, RegServerAndActivationRefuseAFolderOrHiveThatAnotherUserMayHaveWritten)
{
    Register();
    const std::string hive = Registry::HiveFile(HKEY_CLASSES_ROOT);
    const std::string started = Work() + "/started";
    const std::string intruder = Work() + "/intruder.sh";
    WriteFile(intruder, "#!/bin/sh\ntouch '" + started + "'\n");
    ASSERT_EQ(chmod(intruder.c_str(), 0755), 0);
    Registry::SetValue(HKEY_CLASSES_ROOT, kClassKey + L"\\LocalServer32", L"", Utf8ToWide(intruder));
    const std::string registered = ReadFile(hive);
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        std::string named;
        const char* reason;
    };
    const std::string folder = "the installation folder " + Home();
    std::vector<Case> cases = {
        {"a hive that others may write", [&] { chmod(hive.c_str(), 0666); }, hive,
         "may be written by others"},
        {"a folder that others may write", [&] { chmod(Home().c_str(), 0777); }, folder,
         "may be written by others"},
        {"a folder that its group may write", [&] { chmod(Home().c_str(), 0770); }, folder,
         "may be written by others"},
        {"a hive that is a symbolic link",
         [&]
         {
             std::filesystem::rename(hive, hive + ".elsewhere");
             std::filesystem::create_symlink(hive + ".elsewhere", hive);
         },
         hive, "is a symbolic link"},
    };
    if (geteuid() == 0)
    {
        cases.push_back({"a hive of another user", [&] { ASSERT_EQ(chown(hive.c_str(), 65534, 65534), 0); },
                         hive, "belongs to another user"});
        cases.push_back({"a folder of another user",
                         [&] { ASSERT_EQ(chown(Home().c_str(), 65534, 65534), 0); }, folder,
                         "belongs to another user"});
    }
    const auto mend = [&]
    {
        if (std::filesystem::is_symlink(hive))
        {
            std::filesystem::remove(hive);
            std::filesystem::rename(hive + ".elsewhere", hive);
        }
        ASSERT_EQ(chown(Home().c_str(), geteuid(), getegid()), 0);
        ASSERT_EQ(chown(hive.c_str(), geteuid(), getegid()), 0);
        ASSERT_EQ(chmod(Home().c_str(), 0700), 0);
        ASSERT_EQ(chmod(hive.c_str(), 0600), 0);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.spoil();
        ComPtr<IOstrelManager> manager;
        EXPECT_EQ((CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager)),
                  REGDB_E_READREGDB);
        const std::string description = WideToUtf8(TakeDescription());
        EXPECT_NE(description.find(c.named + " " + c.reason), std::string::npos) << description;
        EXPECT_FALSE(std::filesystem::exists(started)) << "activation started the program the hive names";

        const ProcessResult result = RunProgram(OSTREL_PROGRAM, {"/RegServer"});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.named + " " + c.reason), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(hive), registered) << "the registration wrote the hive";
        mend();
    }
    // Once the folder and the hive are the user's alone again, the program they name is what runs.
    ComPtr<IOstrelManager> manager;
    EXPECT_EQ((CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager)),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_TRUE(std::filesystem::exists(started));
}

// ---- One manager for every client, for the life of the process

TEST_F(ServerTest, TwoClientsShareOneManagerThatOutlivesThem)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> first = Activate();
    ComPtr<IOstrelManager> second = Activate();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Connect(first, L"first"), S_OK);
    BStr users;
    ASSERT_EQ(second->GetUserList(users.Out()), S_OK);
    EXPECT_NE(Text(users).find(L"Id=\"first\""), std::wstring::npos)
        << "the second client sees another manager";

    // Once the manager exists the monitor no longer ends the process.
    servers_.clear();
    first.Reset();
    second.Reset();
    std::this_thread::sleep_for(900ms);
    ComPtr<IOstrelManager> later = Activate();
    ASSERT_TRUE(later);
    ASSERT_EQ(later->GetUserList(users.Out()), S_OK);
    EXPECT_NE(Text(users).find(L"Id=\"first\""), std::wstring::npos) << "a new server answered";
}

// A client that connects while another client's call runs long (here a load that waits for the
// plant's database, which another program holds locked) gets its object at once: the handshake and
// the creation do not wait for the call.
TEST_F(ServerTest, ANewClientGetsItsManagerWhileAnotherClientsCallRuns)
{
    Register();
    UseDemoPlant(1);
    ComPtr<IOstrelManager> first = Activate();
    ASSERT_TRUE(first);
    SqliteExclusiveLock locked(Work() + "/demo.db");
    std::atomic<bool> loaded = false;
    auto load = std::async(std::launch::async,
                           [&]
                           {
                               const HRESULT hr = Connect(first);
                               loaded = true;
                               return hr;
                           });
    // The log is set up before the plant is read: once it is there the load runs, and it waits for
    // the lock (its database waits up to 5 s before it gives up).
    for (int i = 0; i < 500 && !std::filesystem::exists(Work() + "/PDLog.txt"); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(Work() + "/PDLog.txt")) << "the load never began";
    ComPtr<IOstrelManager> newcomer = Activate();
    EXPECT_TRUE(newcomer);
    EXPECT_FALSE(loaded) << "the newcomer waited for the other client's call";
    locked.Release();
    EXPECT_EQ(load.get(), S_OK) << WideToUtf8(TakeDescription());
    ASSERT_TRUE(newcomer);
    BStr date;
    EXPECT_EQ(newcomer->GetPDDate(date.Out()), S_OK);
}

TEST_F(ServerTest, KillServerEndsTheProcessWithoutAnAnswer)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager, L"before"), S_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    // Not the call's own bound of ten minutes; room left for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);

    ComPtr<IOstrelManager> again = Activate();
    ASSERT_TRUE(again);
    BStr users;
    ASSERT_EQ(again->GetUserList(users.Out()), S_OK);
    EXPECT_EQ(Text(users).find(L"before"), std::wstring::npos) << "the old process answered";
}

// An activation right after KillServer while the old server is still ending, here for longer than a
// client waits to connect: it turns away each connection before letting it in and holds its serving
// lock until it has gone. The activation waits for it and then starts a new server.
TEST_F(ServerTest, AnActivationWhileTheOldServerIsStillEndingStartsANewOneOnceItHasGone)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager, L"before"), S_OK);
    RemotingSettings settings = GetRemotingSettings();
    settings.connect = 200ms;
    SetRemotingSettings(settings);
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();

    ComPtr<IOstrelManager> again;
    {
        const EndingServer ending(CLSID_OstrelManager, port_, 1500ms);
        again = Activate();
        EXPECT_GT(ending.Turned(), 1) << "the activation did not meet the ending server";
    }
    BStr users;
    ASSERT_EQ(again->GetUserList(users.Out()), S_OK);
    EXPECT_EQ(Text(users).find(L"before"), std::wstring::npos) << "the old process answered";
}

// ---- Users

TEST_F(ServerTest, TheUsersListHasAnEntryPerConnectionAndEachCloseRemovesOne)
{
    Register();
    UseDemoPlant();
    // Two clients, each on a connection of its own.
    ComPtr<IOstrelManager> first = Activate();
    ComPtr<IOstrelManager> second = Activate();
    ASSERT_TRUE(first && second);
    const auto Close =
        [](const ComPtr<IOstrelManager>& prmManager, const wchar_t* prmUser, const wchar_t* prmHost)
    {
        const BStr user(prmUser);
        const BStr host(prmHost);
        return prmManager->CloseDbConnection(user.get(), host.get());
    };
    const auto Users = [&] { return ListedUsers(first.get()); };

    BStr xml;
    ASSERT_EQ(first->GetUserList(xml.Out()), S_OK);
    EXPECT_EQ(Text(xml),
              L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<ClientData>\r\n</ClientData>\r\n");

    ASSERT_EQ(Connect(first, L"", L"bench-0"), S_OK);
    EXPECT_EQ(Users(), L"") << "an empty user connects but is not listed";
    ASSERT_EQ(Connect(first, L"ann", L"bench-1"), S_OK);
    ASSERT_EQ(Connect(first, L"<b&o'b\">", L"h&<"), S_OK);
    ASSERT_EQ(Connect(second, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"ann@bench-1 &lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ann@bench-1 ")
        << "two clients of one user on one host are two entries";
    EXPECT_EQ(Close(second, L"ann", L"bench-9"), S_OK);
    EXPECT_EQ(Close(second, L"nobody", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"ann@bench-1 &lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ann@bench-1 ");
    // The second client ends: its own entry goes, the first client stays listed.
    EXPECT_EQ(Close(second, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"ann@bench-1 &lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ");
    // A close from a connection that made no such entry removes the first one its user made.
    EXPECT_EQ(Close(second, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"&lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ");
    EXPECT_EQ(Close(first, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"&lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ");
    // The caller's own entry goes also when it is the earlier of two that read the same.
    ASSERT_EQ(Connect(second, L"ann", L"bench-1"), S_OK);
    ASSERT_EQ(Connect(first, L"cy", L"bench-2"), S_OK);
    ASSERT_EQ(Connect(first, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"&lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; ann@bench-1 cy@bench-2 ann@bench-1 ");
    EXPECT_EQ(Close(second, L"ann", L"bench-1"), S_OK);
    EXPECT_EQ(Users(), L"&lt;b&amp;o&apos;b&quot;&gt;@h&amp;&lt; cy@bench-2 ann@bench-1 ");
}

// ---- Configuration, log and connection

TEST_F(ServerTest, WithoutAConfigurationFileTheConnectionFails)
{
    Register();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    EXPECT_EQ(Connect(manager), PD_E_NO_CONFIGURATION);
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (ErrorDetails{GUID_NULL, L"Ostrel.OstrelManager.1", L"Ostrel.ini", L"", 0}));
}

// A setting or a table that does not read fails the connection with its place named, leaves no
// database behind, and the connection after the mend loads the plant.
TEST_F(ServerTest, BadSettingsAndPlantDataFailTheConnectionNamingTheirPlace)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    struct Case
    {
        const char* settings;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"[TimeHorizon]\nPDDefaultDate=0000/00/00\n",
         L"[TimeHorizon] PDDefaultDate=\"0000/00/00\" is not a date yyyy/mm/dd"},
        {"[TimeHorizon]\nPDDefaultDate=2027/02/30\n",
         L"[TimeHorizon] PDDefaultDate=\"2027/02/30\" is not a date yyyy/mm/dd"},
        {"[TimeHorizon]\nBackTimeFence=abc\n",
         L"[TimeHorizon] BackTimeFence=\"abc\" is not a whole number of days, 0 or more"},
        {"[TimeHorizon]\nFrontTimeFence=-5\n",
         L"[TimeHorizon] FrontTimeFence=\"-5\" is not a whole number of days, 0 or more"},
        {"[PDClient]\nRefreshRate=2s\n",
         L"[PDClient] RefreshRate=\"2s\" is not a whole number of seconds, 0 or more"},
        {"[SchedulerAssistant]\nMaxRequestsPerUser=few\n",
         L"[SchedulerAssistant] MaxRequestsPerUser=\"few\" is not a number of requests, 0 or more"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("demo.db", 0, c.settings));
        EXPECT_EQ(Connect(manager), E_FAIL);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description, c.text);
    }

    WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("demo.db"));
    // A database that does not hold the plant's keys unique, as the demo's does.
    RunSql(Work() + "/demo.db",
           "CREATE TABLE loose AS SELECT * FROM kvkan120; DROP TABLE kvkan120; ALTER TABLE loose RENAME TO "
           "kvkan120;"
           "INSERT INTO kvkan120 SELECT * FROM kvkan120 WHERE kbid = 'L-BRK100' AND seqn = 3");
    EXPECT_EQ(Connect(manager), E_FAIL);
    std::optional<ErrorDetails> error = TakeErrorDetails();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, L"Table kvkan120 repeats the key kbid=L-BRK100, seqn=3");
    RunSql(Work() + "/demo.db", "UPDATE kvkan120 SET kbqt = 'lots' WHERE kbid = 'L-BRK100' AND seqn = 3");
    EXPECT_EQ(Connect(manager), E_FAIL);
    error = TakeErrorDetails();
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find(L"Table kvkan120, column kbqt, row kbid=L-BRK100, seqn=3: "),
              std::wstring::npos)
        << WideToUtf8(error->description);

    // Mended, the plant loads, the kanban once.
    RunSql(Work() + "/demo.db",
           "DELETE FROM kvkan120 WHERE kbid = 'L-BRK100' AND seqn = 3 AND kbqt = 'lots' AND rowid = "
           "(SELECT MAX(rowid) FROM kvkan120 WHERE kbid = 'L-BRK100' AND seqn = 3);"
           "UPDATE kvkan120 SET kbqt = 40 WHERE kbid = 'L-BRK100' AND seqn = 3 AND kbqt = 'lots'");
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    BStr xml;
    ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
    const std::wstring text = Text(xml);
    std::size_t shown = 0;
    for (std::size_t at = text.find(L"KanbanId=\"L-BRK100\" SeqNo=\"3\""); at != std::wstring::npos;
         at = text.find(L"KanbanId=\"L-BRK100\" SeqNo=\"3\"", at + 1))
        ++shown;
    EXPECT_EQ(shown, 1u) << WideToUtf8(text);
}

TEST_F(ServerTest, TheDevelopmentFolderComesFirstThenTheWorkingFolderThenTheProgramsFolder)
{
    // A copy of the program in a folder of its own, so that its folder can hold a configuration.
    const std::string programFolder = root_.Path() + "/bin";
    const std::string devDrive = root_.Path() + "/dev";
    const std::string devFolder = devDrive + "/products/PD_Server_200/PD_Server/Sources/Ostrel";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(devFolder);
    std::filesystem::copy_file(OSTREL_PROGRAM, programFolder + "/Ostrel");
    Register(programFolder + "/Ostrel");
    CreateDemoDatabase(Work() + "/demo.db");
    const std::string database = Work() + "/demo.db";
    // Each place fixes another board date, so the answer tells which file was read; each has
    // the log on, so the log shows which folder it belongs to.
    WriteFile(devFolder + "/Ostrel.ini",
              DemoConfiguration(database, 1) + "[TimeHorizon]\nPDDefaultDate=2027/03/01\n");
    WriteFile(Work() + "/Ostrel.ini",
              DemoConfiguration(database, 1) + "[TimeHorizon]\nPDDefaultDate=2027/03/02\n");
    WriteFile(programFolder + "/Ostrel.ini",
              DemoConfiguration(database, 1) + "[TimeHorizon]\nPDDefaultDate=2027/03/03\n");

    struct Case
    {
        bool devDrive;
        bool inWorkingFolder;
        const wchar_t* date;
        std::string log;
    };
    const Case cases[] = {
        {true, true, L"2027/03/01", devFolder + "/PDLog.txt"},
        {false, true, L"2027/03/02", Work() + "/PDLog.txt"},
        {false, false, L"2027/03/03", programFolder + "/PDLog.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        if (c.devDrive)
        {
            setenv("DEVDRIVE", devDrive.c_str(), 1);
        }
        else
        {
            unsetenv("DEVDRIVE");
        }
        if (!c.inWorkingFolder)
        {
            std::filesystem::remove(Work() + "/Ostrel.ini");
        }
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        BStr date;
        ASSERT_EQ(manager->GetPDDate(date.Out()), S_OK);
        EXPECT_EQ(Text(date), c.date);
        manager->KillServer();
        servers_.clear();
        EXPECT_TRUE(std::filesystem::exists(c.log));
    }
}

TEST_F(ServerTest, TheLogIsMovedAsideOnlyWhenItIsOn)
{
    Register();
    const std::string log = Work() + "/PDLog.txt";
    for (const int level : {0, 1})
    {
        SCOPED_TRACE(level);
        UseDemoPlant(level);
        WriteFile(log, "the earlier log\n");
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_EQ(Connect(manager), S_OK);
        manager->KillServer();
        servers_.clear();
        std::vector<std::string> movedAside;
        for (const auto& entry : std::filesystem::directory_iterator(Work()))
        {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(R"(PDLog\.txt\.\d{4}\.\d{2}\.\d{2}\.\d{2}\.\d{2}\.\d{2})")))
            {
                movedAside.push_back(entry.path().string());
            }
        }
        if (level == 0)
        {
            EXPECT_EQ(ReadFile(log), "the earlier log\n") << "a log that is off touches no file";
            EXPECT_TRUE(movedAside.empty());
        }
        else
        {
            ASSERT_EQ(movedAside.size(), 1u);
            EXPECT_EQ(ReadFile(movedAside[0]), "the earlier log\n");
            EXPECT_TRUE(std::filesystem::exists(log)) << "a new log is started";
            EXPECT_EQ(ReadFile(log).find("the earlier log"), std::string::npos);
        }
    }
}

namespace
{
// The files a log moved aside in the working folder: under its name, a point, the time and maybe a
// counter.
std::vector<std::string> MovedAsideLogs(const std::string& prmFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(prmFolder))
    {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name,
                             std::regex(R"(PDLog\.txt\.\d{4}\.\d{2}\.\d{2}\.\d{2}\.\d{2}\.\d{2}(\.\d+)?)")))
            names.push_back(entry.path().string());
    }
    return names;
}
} // namespace

// A caller who asks again and again after a handle that names nothing writes its check to the log
// whole once; and the log turns over at its size, keeping the part before, so that what a server
// writes while it runs stays within two files.
TEST_F(ServerTest, TheLogWritesARepeatedCheckOnceAndTurnsOverAtItsSize)
{
    Register();
    const std::string log = Work() + "/PDLog.txt";
    UseDemoPlant(1);
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const std::size_t loaded = ReadFile(log).size();
    for (int i = 0; i < 1000; ++i)
    {
        int32_t status = 0;
        ASSERT_EQ(manager->GetDXStatus(4711, &status), E_INVALIDARG);
    }
    std::string text = ReadFile(log);
    std::size_t blocks = 0;
    for (std::size_t at = text.find("ERROR: objP != NULL"); at != std::string::npos;
         at = text.find("ERROR: objP != NULL", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 1u) << text;
    EXPECT_LT(text.size(), loaded + 4096) << "a thousand checks wrote " << text.size() - loaded << " bytes";
    EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
    servers_.clear();

    // At 4 kB, with every user list logged.
    std::filesystem::remove(log);
    UseDemoPlant(2, "[ErrorLogging]\nMaxSizeKB=4\n");
    WriteFile(log, "the earlier log\n");
    manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    for (int i = 0; i < 500; ++i)
    {
        BStr users;
        ASSERT_EQ(manager->GetUserList(users.Out()), S_OK);
    }
    const std::vector<std::string> aside = MovedAsideLogs(Work());
    ASSERT_EQ(aside.size(), 2u) << "the earlier log and the part before this one";
    const bool earlierFirst = ReadFile(aside[0]) == "the earlier log\n";
    EXPECT_EQ(ReadFile(aside[earlierFirst ? 1 : 0]).find("the earlier log"), std::string::npos);
    const std::string previous = ReadFile(aside[earlierFirst ? 1 : 0]);
    EXPECT_GE(previous.size(), 4096u);
    EXPECT_LT(previous.size(), 4096u + 200) << "it turned over at the first entry past its size";
    EXPECT_NE(previous.find("Get All Users"), std::string::npos);
    text = ReadFile(log);
    EXPECT_LT(text.size(), 4096u + 200);
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(lastLine.find("Get All Users"), std::string::npos) << "the log goes on in the new file";
}

// A date the plant cannot do without that is none fails the connection naming the table, the column
// and the row, as a value that does not convert does; mended, the plant loads.
// A caller's text reaches the log with its control characters escaped: a kanban id can neither write
// a line of its own nor make the log binary.
TEST_F(ServerTest, ACallersControlCharactersAreEscapedInTheLog)
{
    Register();
    UseDemoPlant(1);
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    const std::wstring forged(L"K-1\r\n2027/03/17 08:00:00  forged\0end", 36);
    const BStr kanban(forged);
    const BStr reason(L"MAT");
    Variant stamp(DateVariant(2027, 3, 17));
    double duration = 0;
    int32_t unit = 0;
    int32_t status = 0;
    EXPECT_EQ(manager->HoldKanban(kanban.get(), 1, reason.get(), 1, &stamp, &duration, &unit, &status),
              PD_E_KANBAN_NOT_FOUND);
    const std::string log = ReadFile(Work() + "/PDLog.txt");
    EXPECT_EQ(log.find('\0'), std::string::npos) << "the log is binary";
    std::vector<std::string> lines;
    for (std::size_t at = 0, end = 0; at < log.size(); at = end + 1)
    {
        end = std::min(log.find('\n', at), log.size());
        if (log.substr(at, end - at).find("forged") != std::string::npos)
            lines.push_back(log.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 1u) << log;
    EXPECT_NE(lines[0].find(R"(K-1\x0D\x0A2027/03/17 08:00:00  forged\x00end)"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("HRESULT:"), std::string::npos)
        << "the id is not the entry's own line: " << lines[0];
}

TEST_F(ServerTest, ARequiredDateThatIsNoneFailsTheConnectionNamingWhereItStands)
{
    Register();
    struct Case
    {
        const char* sql;
        const wchar_t* description;
    };
    const Case cases[] = {
        {"UPDATE kvpcd006 SET sdat = 'hello' WHERE kbid = 'L-BRK100' AND kbsq = 4",
         L"Error loading Schedule Info, Unable to convert Date:ASM-1 (Table kvpcd006, column sdat, row "
         L"kbid=L-BRK100, kbsq=4, sseq=1: \"hello\" is no date)"},
        {"UPDATE kvkan120 SET stdt = 'soon' WHERE kbid = 'L-BRK100' AND seqn = 4",
         L"Unable to convert Start Date for kanban:L-BRK100 (Table kvkan120, column stdt, row kbid=L-BRK100, "
         L"seqn=4: \"soon\" is no date)"},
        // The table without its NOT NULL: a schedule of no day would be on no board.
        {"CREATE TABLE loose AS SELECT * FROM kvpcd006; DROP TABLE kvpcd006; ALTER TABLE loose RENAME TO "
         "kvpcd006; UPDATE kvpcd006 SET sdat = NULL WHERE kbid = 'L-BRK100' AND kbsq = 4",
         L"Error loading Schedule Info, Unable to convert Date:ASM-1 (Table kvpcd006, column sdat, row "
         L"kbid=L-BRK100, kbsq=4, sseq=1: NULL is no date)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        UseDemoPlant();
        RunSql(Work() + "/demo.db", c.sql);
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);
        EXPECT_EQ(Connect(manager), E_FAIL);
        EXPECT_EQ(TakeDescription(), c.description);
        UseDemoPlant();
        EXPECT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
    }
}

TEST_F(ServerTest, AFailedConnectionIsRetriedAfterItsCauseIsMended)
{
    Register();
    CreateDemoDatabase(Work() + "/demo.db");
    WriteFile("Ostrel.ini", DemoConfiguration(Work() + "/missing/demo.db"));
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    EXPECT_EQ(Connect(manager, L"ann"), E_FAIL);
    EXPECT_EQ(TakeDescription().rfind(L"Error opening ADO Connection\n", 0), 0u);
    int32_t rate = 0;
    EXPECT_EQ(manager->GetClientRefreshRate(&rate), PD_E_NO_CONNECTION)
        << "a failed set-up leaves no database";

    WriteFile("Ostrel.ini", DemoConfiguration("demo.db", 0, "[PDClient]\nRefreshRate=7\n"));
    ASSERT_EQ(Connect(manager, L"bob"), S_OK) << WideToUtf8(TakeDescription());
    EXPECT_EQ(manager->GetClientRefreshRate(&rate), S_OK);
    EXPECT_EQ(rate, 7);
    BStr users;
    ASSERT_EQ(manager->GetUserList(users.Out()), S_OK);
    EXPECT_NE(Text(users).find(L"Id=\"ann\""), std::wstring::npos)
        << "a failed connection still lists its user";

    // Connected, the configuration is not read again.
    std::filesystem::remove("Ostrel.ini");
    EXPECT_EQ(Connect(manager, L"cy"), S_OK);
}

TEST_F(ServerTest, AConnectionTypeThatIsNoDatabaseKindFailsAndLeavesNoDatabase)
{
    Register();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    struct Case
    {
        const char* type;
        HRESULT code;
        const wchar_t* detail;
    };
    const Case cases[] = {
        {"ODBC", E_FAIL,
         L"[DatabaseConnection] ConnectionType=\"ODBC\" is not a database kind (OLEDB or BOI)"},
        {"oledb", E_FAIL,
         L"[DatabaseConnection] ConnectionType=\"oledb\" is not a database kind (OLEDB or BOI)"},
        // Without a company the ERP's components refuse the business-object database.
        {"BOI", E_FAIL,
         L"COM Error in Ostrel\nError Description:Q77bGENServerDate.ServerDateManager: \"\" is not a company "
         L"identifier\nError Message:The parameter is incorrect.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        WriteFile("Ostrel.ini", std::string("[DatabaseConnection]\nConnectionType=") + c.type + "\n");
        EXPECT_EQ(Connect(manager), c.code);
        EXPECT_EQ(TakeDescription(), c.detail);
        int32_t rate = 0;
        EXPECT_EQ(manager->GetClientRefreshRate(&rate), PD_E_NO_CONNECTION);
        EXPECT_EQ(TakeDescription(), L"No plant is loaded: InitDbConnection has not succeeded.");
    }
}

// ---- The call frame seen from a client

TEST_F(ServerTest, MethodsThatNeedTheDatabaseAnswerNoConnectionBeforeOne)
{
    Register();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    int32_t number = -1;
    BStr text;
    const BStr cell(L"ASM-1");
    const Variant none = Variant::Null();
    struct Case
    {
        const char* method;
        std::function<HRESULT()> call;
    };
    const Case cases[] = {
        {"GetClientRefreshRate", [&] { return manager->GetClientRefreshRate(&number); }},
        {"GetLastUpdatedTime", [&] { return manager->GetLastUpdatedTime(text.Out()); }},
        {"ForceNetListRefresh", [&] { return manager->ForceNetListRefresh(); }},
        {"DumpDatabase", [&] { return manager->DumpDatabase(); }},
        {"CheckIntegrity", [&] { return manager->CheckIntegrity(text.Out()); }},
        {"GenerateCLB", [&] { return manager->GenerateCLB(cell.get(), none, text.Out()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(c.call(), PD_E_NO_CONNECTION);
        EXPECT_EQ(TakeErrorDetails(),
                  (ErrorDetails{GUID_NULL, L"Ostrel.OstrelManager.1",
                                L"No plant is loaded: InitDbConnection has not succeeded.", L"", 0}));
    }

    // The board date, the company number and the help data need no database.
    EXPECT_EQ(manager->GetPDDate(text.Out()), S_OK);
    number = -1;
    EXPECT_EQ(manager->GetCompanyNumber(&number), S_OK);
    EXPECT_EQ(number, 0);
    BStr server(L"x");
    BStr language(L"x");
    BStr pvrc(L"x");
    const BStr user(L"ann");
    EXPECT_EQ(manager->GetHelpInfo(user.get(), server.Out(), language.Out(), pvrc.Out()), S_OK);
    EXPECT_EQ(Text(server) + Text(language) + Text(pvrc), L"");
}

TEST_F(ServerTest, RefusedArgumentsLeaveNoErrorInformation)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    const BStr empty(L"");
    const BStr twoKanbans(L"L-BRK100,L-BRK110");
    const BStr oneSequence(L"3");
    const VARIANT before1900 = DateVariant(1899, 12, 31);
    const VARIANT in2027 = DateVariant(2027, 3, 17);
    const Variant null = Variant::Null();
    const Variant dateText(L"2027/03/17");
    Variant stamp = Variant::Date(in2027.date);
    const BStr kanban(L"L-BRK100");
    const BStr tooLong(std::wstring(256, L'x'));
    BStr xml;
    double duration = 0;
    double complete = 0;
    int32_t unit = 0;
    int32_t status = 0;
    struct Case
    {
        const char* what;
        HRESULT got;
        HRESULT expected;
    };
    const Case cases[] = {
        {"empty cell id", manager->GenerateCLB(empty.get(), in2027, xml.Out()), E_INVALIDARG},
        {"null cell id", manager->GenerateCLB(nullptr, in2027, xml.Out()), E_INVALIDARG},
        {"date before 1900", manager->GenerateCLB(cell.get(), before1900, xml.Out()), E_INVALIDARG},
        {"empty kanban id",
         manager->HoldKanban(empty.get(), 1, empty.get(), 1, &stamp, &duration, &unit, &status),
         E_INVALIDARG},
        {"lists of different lengths",
         manager->KanbanNeedRefresh(twoKanbans.get(), oneSequence.get(), in2027, &status), E_INVALIDARG},
        // A real that is no number would reach the boards as "nan".
        {"NaN production sequence",
         manager->ScheduleKanban(cell.get(), in2027, kanban.get(), 3, 1, std::nan(""), &stamp, &status),
         E_INVALIDARG},
        {"infinite production sequence",
         manager->ScheduleKanban(cell.get(), in2027, kanban.get(), 3, 1, HUGE_VAL, &stamp, &status),
         E_INVALIDARG},
        {"NaN completed quantity",
         manager->CompletedQuantity(kanban.get(), 3, std::nan(""), 1, &stamp, &duration, &complete),
         E_INVALIDARG},
        {"infinite completion", manager->CompleteKanban(kanban.get(), 3, -HUGE_VAL, &stamp), E_INVALIDARG},
        {"negative horizon", manager->GeneratePLB(cell.get(), in2027, -1, xml.Out()), E_INVALIDARG},
        {"a user name too long to keep",
         manager->InitDbConnection(tooLong.get(), empty.get(), empty.get(), empty.get()), E_INVALIDARG},
        {"a host name too long to keep",
         manager->InitDbConnection(cell.get(), empty.get(), tooLong.get(), empty.get()), E_INVALIDARG},
        {"a reason code too long to keep",
         manager->HoldKanban(kanban.get(), 3, tooLong.get(), 1, &stamp, &duration, &unit, &status),
         E_INVALIDARG},
        {"a kanban id too long to keep", manager->GenerateKDB(tooLong.get(), 3, xml.Out()), E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
        EXPECT_FALSE(TakeErrorDetails().has_value());
    }

    // Both reach the document: a date as text is the board date, a null date the day that stands
    // for no date, which lies in the past.
    EXPECT_EQ(manager->GenerateCLB(cell.get(), dateText, xml.Out()), S_OK);
    EXPECT_NE(Text(xml).find(L"<CLBData TimeStamp="), std::wstring::npos);
    EXPECT_EQ(manager->GenerateCLB(cell.get(), null, xml.Out()), PD_E_DATE_IN_PAST);
    EXPECT_TRUE(TakeErrorDetails().has_value());

    // The longest kept text is still kept.
    const BStr longest(std::wstring(255, L'x'));
    EXPECT_EQ(manager->GenerateKDB(longest.get(), 3, xml.Out()), PD_E_KANBAN_NOT_FOUND);
    TakeErrorDetails();
}

// Time stamps that hold no time, made by hand as a careless or hostile caller sends them through the
// remoting layer: every change and every poll refuses them before anything changes, where taken
// as some stamp they would skip the stale check and answer "nothing changed".
TEST_F(ServerTest, StampsThatAreNoTimeAreRefusedByEveryChangeAndPoll)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK100");
    const BStr seqNo(L"6");
    const BStr none(L"");
    const BStr reason(L"MAT");
    const VARIANT day = DateVariant(2027, 3, 19);
    const VARIANT before = DateVariant(2027, 3, 1);
    const auto stampOf = [](double prmDate)
    {
        VARIANT stamp{};
        stamp.vt = VT_DATE;
        stamp.date = prmDate;
        return stamp;
    };
    std::vector<Variant> noTimes;
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, -1e308, 1e308})
        noTimes.emplace_back(stampOf(value));
    noTimes.emplace_back(L"not a time");
    for (const Variant& noTime : noTimes)
    {
        SCOPED_TRACE(testing::Message() << "stamp " << noTime.date << " of type " << noTime.vt);
        const auto inOut = [&] { return Variant(noTime); };
        Variant stamp = inOut();
        double duration = -1;
        double complete = -1;
        int32_t unit = -1;
        int32_t status = -1;
        int32_t answer = -1;
        EXPECT_EQ(manager->HoldKanban(kanban.get(), 6, reason.get(), 1, &stamp, &duration, &unit, &status),
                  E_INVALIDARG);
        EXPECT_EQ(stamp.vt, noTime.vt) << "the stamp is handed back as it came";
        EXPECT_EQ(
            manager->ScheduleKanban(cell.get(), day, kanban.get(), 6, 1, 1.0, &(stamp = inOut()), &status),
            E_INVALIDARG);
        EXPECT_EQ(
            manager->CompletedQuantity(kanban.get(), 6, 1.0, 1, &(stamp = inOut()), &duration, &complete),
            E_INVALIDARG);
        EXPECT_EQ(manager->CompleteKanban(kanban.get(), 6, 40.0, &(stamp = inOut())), E_INVALIDARG);
        int32_t returned = -1;
        const BStr lineBalance(L"A3");
        EXPECT_EQ(manager->SetLineBalance(cell.get(), day, lineBalance.get(), &returned, noTime, none.get()),
                  E_INVALIDARG);
        EXPECT_EQ(manager->CellNeedRefresh(cell.get(), day, 1, noTime, &answer), E_INVALIDARG);
        EXPECT_EQ(manager->KSBNeedRefresh(none.get(), none.get(), noTime, 3, 0, &answer), E_INVALIDARG);
        EXPECT_EQ(manager->KanbanNeedRefresh(kanban.get(), seqNo.get(), noTime, &answer), E_INVALIDARG);
        EXPECT_FALSE(TakeErrorDetails().has_value());
    }
    // Nothing was changed: a board of before any of it is still fresh.
    int32_t answer = -1;
    ASSERT_EQ(manager->KanbanNeedRefresh(kanban.get(), seqNo.get(), before, &answer), S_OK);
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, 17), 7, before, &answer), S_OK);
    EXPECT_EQ(answer, 0);
}

// An integer given as text through the remoting layer is read whole, as the lists of sequence
// numbers are: the automation rules would take " 3" for 3 and round "1.5".
TEST_F(ServerTest, IntegersGivenAsTextAreReadWhole)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    // GetKanbanDetail (prmKanbanID, prmSeqNo, out prmKanbanInfo), called late-bound.
    const auto detail = [&](const wchar_t* prmSeqNo, std::wstring& prmDocument)
    {
        BSTR document = nullptr;
        Variant out;
        out.vt = VT_BYREF | VT_BSTR;
        out.pbstrVal = &document;
        Variant seqNo(prmSeqNo);
        Variant kanbanId(L"L-BRK100");
        VARIANTARG args[] = {out, seqNo, kanbanId}; // the last argument first
        DISPPARAMS params{args, nullptr, 3, 0};
        uint32_t argErr = 99;
        const HRESULT code =
            manager->Invoke(0xd, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argErr);
        prmDocument = document != nullptr ? BstrToWide(document) : std::wstring();
        SysFreeString(document);
        out.vt = VT_EMPTY;
        return code;
    };
    std::wstring document;
    ASSERT_EQ(detail(L"4", document), S_OK);
    EXPECT_NE(document.find(L"KanbanId=\"L-BRK100\" SeqNo=\"4\""), std::wstring::npos)
        << WideToUtf8(document);
    ASSERT_EQ(detail(L"-4", document), E_FAIL) << "a sign is taken, and -4 names no kanban";
    TakeErrorDetails();
    for (const wchar_t* text : {L" 4", L"4 ", L"4x", L"4.0", L"1.5", L"abc", L"", L"4294967300"})
    {
        EXPECT_EQ(detail(text, document), DISP_E_TYPEMISMATCH) << WideToUtf8(text);
        EXPECT_EQ(document, L"");
    }

    // Sequence numbers in lists: "3x", " 3", "-1" and 4294967300 name no kanban, and are refused
    // before anything is looked up or started.
    const BStr ids(L"L-BRK100");
    int32_t answer = -1;
    int32_t handle = -1;
    const Variant stamp = Variant::Date(DateVariant(2027, 3, 1).date);
    for (const wchar_t* text : {L"3x", L" 3", L"1.5", L"abc", L"-1", L"4294967300"})
    {
        const BStr seqNos(text);
        EXPECT_EQ(manager->KanbanNeedRefresh(ids.get(), seqNos.get(), stamp, &answer), E_INVALIDARG)
            << WideToUtf8(text);
        EXPECT_EQ(manager->ChangeKanbanScheduledDate(ids.get(), seqNos.get(), DateVariant(2027, 3, 18),
                                                     &handle, stamp),
                  E_INVALIDARG)
            << WideToUtf8(text);
    }
    // No request was made: the first handle names none.
    int32_t status = 0;
    EXPECT_EQ(manager->GetDXStatus(1, &status), E_INVALIDARG);
    TakeErrorDetails();
}

// The demo's held kanbans have the schedules the ERP gives every kanban of a cell: released, the
// empty L-BRK110/6 stands on the Production Leveling Board on its day, as the empty kanbans do.
TEST_F(ServerTest, AHeldDemoKanbanReleasedStandsOnTheLevelingBoardOfItsDay)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK110");
    const BStr none(L"");
    // The kanban's line, and the day whose list holds it (none for the held kanbans of the board date).
    const auto line = [&](std::wstring& prmDay)
    {
        BStr xml;
        EXPECT_EQ(manager->GeneratePLB(cell.get(), DateVariant(2027, 3, 17), 7, xml.Out()), S_OK);
        const std::wstring text = Text(xml);
        const std::size_t at = text.find(L"KanbanId=\"L-BRK110\" SeqNo=\"6\"");
        if (at == std::wstring::npos)
            return std::wstring();
        const std::size_t start = text.rfind(L'<', at);
        const std::size_t day = text.rfind(L"<Day Date=\"", at);
        prmDay = day != std::wstring::npos ? text.substr(day + 11, 10) : L"";
        return text.substr(start, text.find(L"/>", at) - start);
    };
    std::wstring day;
    const std::wstring held = line(day);
    ASSERT_NE(held, L"");
    EXPECT_NE(held.find(L"OnHold=\"1\""), std::wstring::npos) << WideToUtf8(held);
    BStr clb;
    ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), clb.Out()), S_OK);
    const std::wstring text = Text(clb);
    const std::size_t from = text.find(L"TimeStamp=\"") + 11;
    Variant stamp(text.substr(from, text.find(L'"', from) - from));
    double duration = 0;
    int32_t unit = 0;
    int32_t status = 0;
    ASSERT_EQ(manager->HoldKanban(kanban.get(), 6, none.get(), 0, &stamp, &duration, &unit, &status), S_OK);
    EXPECT_DOUBLE_EQ(duration, 3.8);
    EXPECT_EQ(unit, 10);
    const std::wstring released = line(day);
    ASSERT_NE(released, L"") << "the released kanban went from every board";
    EXPECT_NE(released.find(L"OnHold=\"0\""), std::wstring::npos) << WideToUtf8(released);
    EXPECT_EQ(day, L"2027/03/22");
}

// The longest horizon costs no more than the plant's calendar: past the cell's data the days are
// written up to the plant's last calendar day (2027/04/11 on the demo) and no further.
TEST_F(ServerTest, ALevelingBoardPastThePlantsLastCalendarDayWritesNoDay)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"MCH-1");
    struct Case
    {
        VARIANT start;
        std::wstring days;
    } cases[] = {
        {DateVariant(2030, 1, 1), L""},
        {DateVariant(2027, 4, 12), L""},
        {DateVariant(2027, 4, 9), L"2027/04/09 2027/04/10 2027/04/11 "},
    };
    for (const Case& c : cases)
    {
        BStr xml;
        ASSERT_EQ(manager->GeneratePLB(cell.get(), c.start, INT32_MAX, xml.Out()), S_OK);
        const std::wstring text = Text(xml);
        std::wstring days;
        const std::wregex day(L"<Day Date=\"([^\"]*)\"");
        for (std::wsregex_iterator it(text.begin(), text.end(), day), end; it != end; ++it)
            days += (*it)[1].str() + L" ";
        EXPECT_EQ(days, c.days);
        EXPECT_LT(text.size(), 8192u) << "an answer as long as its horizon";
        EXPECT_NE(text.find(L"</PLBData>"), std::wstring::npos);
    }
}

// A poll of a cell over a horizon sees what the boards of those days show: a change of one day on
// the horizon's first and on its last day, none a day before or after it; and a change of the cell
// as a whole (a hold) on every horizon, the leveling board's month as the one day of the board.
// The board's stamp goes back as its document's text, to a server west of UTC: read in the
// server's zone it would lie hours after the change, and the poll would miss it.
TEST_F(ServerTest, ACellPollSeesTheChangesOfEveryDayOfItsHorizonAndOfTheCell)
{
    const ZoneGuard zone("America/Chicago"); // the server started below inherits it
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    const BStr kanban(L"L-BRK100");
    const auto month = [&]
    {
        BStr xml;
        EXPECT_EQ(manager->GeneratePLB(cell.get(), DateVariant(2027, 3, 17), 30, xml.Out()), S_OK);
        return Text(xml);
    };
    const auto poll = [&](int prmDay, int32_t prmHorizon, const VARIANT& prmStamp)
    {
        int32_t stale = -1;
        EXPECT_EQ(
            manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, prmDay), prmHorizon, prmStamp, &stale),
            S_OK);
        return stale;
    };
    const std::wstring before = month();
    const std::size_t from = before.find(L"TimeStamp=\"") + 11;
    const Variant board(before.substr(from, before.find(L'"', from) - from));

    // L-BRK100/6 stays where it is, off the flow lines of 2027/03/19: a change of that day alone.
    Variant scheduled(board);
    int32_t status = 0;
    ASSERT_EQ(manager->ScheduleKanban(cell.get(), DateVariant(2027, 3, 19), kanban.get(), 6, 0, 0.0,
                                      &scheduled, &status),
              S_OK);
    const struct
    {
        const char* what;
        int day;
        int32_t horizon;
        int32_t stale;
    } days[] = {
        {"the changed day first", 19, 7, 1},    {"the changed day last", 13, 7, 1},
        {"the changed day one past", 12, 7, 0}, {"the changed day one before", 20, 7, 0},
        {"the changed day alone", 19, 1, 1},    {"the day before it alone", 18, 1, 0},
        {"the month of the board", 17, 30, 1},  {"no day", 19, 0, 0},
    };
    for (const auto& c : days)
        EXPECT_EQ(poll(c.day, c.horizon, board), c.stale) << c.what;

    // L-BRK100/7 of 2027/03/23 put on hold: it leaves its day for the held kanbans of the board date.
    const BStr reason(L"MAT");
    Variant held(scheduled);
    double duration = 0;
    int32_t unit = 0;
    ASSERT_EQ(manager->HoldKanban(kanban.get(), 7, reason.get(), 1, &held, &duration, &unit, &status), S_OK);
    const std::wstring after = month();
    const std::size_t line = after.find(L"KanbanId=\"L-BRK100\" SeqNo=\"7\"");
    ASSERT_NE(line, std::wstring::npos);
    EXPECT_EQ(after.substr(after.rfind(L"<Day Date=\"", line) + 11, 10), L"2027/03/17");
    EXPECT_NE(after.find(L"OnHold=\"1\"", line), std::wstring::npos);
    const struct
    {
        int day;
        int32_t horizon;
        int32_t stale;
    } cellWide[] = {{17, 1, 1}, {17, 30, 1}, {10, 7, 1}, {24, 7, 1}, {17, 0, 0}};
    for (const auto& c : cellWide)
        EXPECT_EQ(poll(c.day, c.horizon, scheduled), c.stale) << "from " << c.day << " over " << c.horizon;
    EXPECT_EQ(poll(17, 30, held), 0) << "the hold's own stamp";
}

// A renumbering of a flow line the day's staffing does not have is refused as a schedule onto it
// is, and stamps nothing.
TEST_F(ServerTest, ARenumberingOfAFlowLineTheDayDoesNotHaveIsRefused)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);
    const BStr cell(L"ASM-1");
    const BStr none(L"");
    BStr xml;
    ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
    const std::wstring text = Text(xml);
    const std::size_t at = text.find(L"TimeStamp=\"") + 11;
    const Variant boardStamp(text.substr(at, text.find(L'"', at) - at));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(manager->RescheduleFlowLine(cell.get(), DateVariant(2027, 3, 17), 9), PD_E_INVALID_FLOW_LINE);
    const std::optional<ErrorDetails> details = TakeErrorDetails();
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->description, L"ASM-1");
    int32_t changed = -1;
    ASSERT_EQ(manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, 17), 1, boardStamp, &changed), S_OK);
    EXPECT_EQ(changed, 0) << "a refused renumbering stamped the day";
    EXPECT_EQ(manager->RescheduleFlowLine(cell.get(), DateVariant(2027, 3, 17), 2), S_OK);
}

// ---- Server queries

TEST_F(ServerTest, TheServerQueriesAnswerOnTheDemoPlant)
{
    Register();
    UseDemoPlant(0, "[DatabaseConnection]\nNetListTimeOut=0\n");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_EQ(Connect(manager), S_OK);

    BStr text;
    ASSERT_EQ(manager->GetPDDate(text.Out()), S_OK);
    EXPECT_EQ(Text(text), L"2027/03/17");
    ASSERT_EQ(manager->GetLastUpdatedTime(text.Out()), S_OK);
    EXPECT_EQ(Text(text), L"") << "the OLE DB database has no change list";
    int32_t rate = 0;
    ASSERT_EQ(manager->GetClientRefreshRate(&rate), S_OK);
    EXPECT_EQ(rate, 2);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager->ForceNetListRefresh(), S_OK);
    // A wait would last two refresh periods, 600 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "a refresh without a change list waited";

    int32_t company = -1;
    EXPECT_EQ(manager->GetCompanyNumber(&company), S_OK);
    EXPECT_EQ(company, 0);
    BStr server(L"x");
    BStr language(L"x");
    BStr pvrc(L"x");
    const BStr user(L"ann");
    EXPECT_EQ(manager->GetHelpInfo(user.get(), server.Out(), language.Out(), pvrc.Out()), S_OK);
    EXPECT_EQ(Text(server) + Text(language) + Text(pvrc), L"");

    BStr integrity(L"x");
    EXPECT_EQ(manager->CheckIntegrity(integrity.Out()), S_OK);
    EXPECT_EQ(Text(integrity), L"");
    BStr untouched;
    EXPECT_EQ(manager->test(untouched.Out()), S_OK);
    EXPECT_EQ(untouched.get(), nullptr);
    EXPECT_EQ(manager->DumpDatabase(), S_OK);
}

} // namespace
