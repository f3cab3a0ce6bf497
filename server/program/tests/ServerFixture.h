#pragma once
// What the program's tests share: a private installation folder (PLANDECK_HOME) and a working
// folder for each test, the server registered there on a free port with short monitor times,
// the demo plant as an SQLite file, a configuration file, activation through the real remoting
// layer, and programs run as child processes.

#include "interface/IOstrelManager.h"
#include "interface/OstrelManagerProxy.h"

#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/ErrorInfo.h"
#include "com/RemotingSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// Exit status and output of a finished child process.
struct ProcessResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A temporary folder that goes with the object.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Runs a program with arguments (no shell) in the current folder and environment and waits for it.
ProcessResult RunProgram(const std::string& prmProgram, const std::vector<std::string>& prmArgs);
// Starts it without waiting; the process id. Its standard output and error go to prmOutputFd when
// one is given.
int StartProgram(const std::string& prmProgram, const std::vector<std::string>& prmArgs,
                 int prmOutputFd = -1);
// Waits at most the time for the process to end; its exit code, or -1 when it still runs (it is
// then killed).
int WaitProgram(int prmPid, std::chrono::milliseconds prmTimeout);

std::string ReadFile(const std::string& prmPath);
void WriteFile(const std::string& prmPath, const std::string& prmText);
// The demo plant (demo/plant.sql) in a new SQLite file.
void CreateDemoDatabase(const std::string& prmPath);
// Statements run on a SQLite file, which they may create.
void RunSql(const std::string& prmPath, const std::string& prmSql);
// Holds a SQLite file's exclusive lock, so that nobody reads it, until it is released or goes.
class SqliteExclusiveLock
{
public:
    explicit SqliteExclusiveLock(const std::string& prmPath);
    SqliteExclusiveLock(const SqliteExclusiveLock&) = delete;
    SqliteExclusiveLock& operator=(const SqliteExclusiveLock&) = delete;
    ~SqliteExclusiveLock() { Release(); }
    void Release();

private:
    struct sqlite3* db_ = nullptr;
};
// A configuration for the demo plant file, the board date fixed at 2027/03/17, the log level and
// any more lines appended.
std::string DemoConfiguration(const std::string& prmDatabase, int prmLogLevel = 0,
                              const std::string& prmMore = "");

// Thrown by ServerTest::Activate: the test stops where its server could not be reached.
struct ActivationFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's folders: the installation (registry, key) and the working folder, which is the
    // current folder of the test and so of every server it starts.
    std::string Home() const { return root_.Path() + "/home"; }
    std::string Work() const { return root_.Path() + "/work"; }

    // Registers this program (the built server unless given) with "/RegServer" on the test's port.
    void Register(const std::string& prmProgram = OSTREL_PROGRAM);
    // The demo plant and its configuration in the working folder.
    void UseDemoPlant(int prmLogLevel = 0, const std::string& prmMore = "");
    // A plant of the plant generator (its default days: the demo's board date) as plant.db in the
    // working folder, and the demo's configuration for it.
    void UseGeneratedPlant(int prmCells, int prmKanbans);

    // Waits until a server started by hand listens on the test's port; false when none came.
    bool AwaitListening() const;
    // Creates the server's object (starting the server when none runs) and remembers it, so that
    // the server is ended after the test. A failed activation ends the test there: it throws
    // ActivationFailed, which names the failure and what the server wrote before it ended.
    ComPtr<IOstrelManager> Activate();
    HRESULT Connect(const ComPtr<IOstrelManager>& prmManager, const std::wstring& prmUser = L"tester",
                    const std::wstring& prmHost = L"bench-1");
    // The description of the thread's error object, which is cleared; "<none>" without one.
    static std::wstring TakeDescription();

    TempFolder root_;
    uint16_t port_ = 0;
    std::vector<ComPtr<IOstrelManager>> servers_;
};

// A VT_DATE of the calendar day.
VARIANT DateVariant(int prmYear, int prmMonth, int prmDay);
// The board stamp on line 2 of a document as the client sends it back: a VT_DATE of the UTC time it
// gives, to the millisecond (a stamp of whole seconds as .000); VT_EMPTY without one.
VARIANT DocumentStamp(const std::wstring& prmDocument);

// The users of the users list in its order, each as "user@system " (the texts as the document
// writes them); a line that is not a whole entry with its date is not one.
std::wstring ListedUsers(IOstrelManager* prmManager);

// Polls a scheduler-assistant handle until its status is the one awaited (a pending question only
// once its document is posted); false when it never came.
bool AwaitDXStatus(const ComPtr<IOstrelManager>& prmManager, int32_t prmHandle, int32_t prmStatus);
