/*
 * Supplies the harness around a real server: child processes started with posix_spawn, temporary
 * folders, SQLite helpers, the demo configuration, and ServerTest. ServerTest's SetUp points the
 * server's environment at the test's own folders and port before any activation. Activate keeps
 * each manager it creates so that TearDown can end its server with KillServer before COM is
 * uninitialized. The free functions at the end read the server's documents: a board stamp, the
 * user list and the scheduler-assistant status.
 */
#include "program/tests/ServerFixture.h"

#include "com/ErrorInfo.h"
#include "com/Utf.h"
#include "com/tests/FreePort.h"

#include "com/Bstr.h"
#include "com/OleDate.h"
#include "com/Socket.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, handed unchanged to every child spawned here, so the variables SetUp
// sets reach each program run.
extern char** environ;

namespace
{

using namespace std::chrono_literals;

// Standard output and error go to the files, or to one descriptor, or stay the test's.
int Spawn(const std::string& prmProgram, const std::vector<std::string>& prmArgs, const std::string* prmOut,
          const std::string* prmErr, int prmOutputFd = -1)
{
    // argv points into the strings of words, which must outlive the posix_spawn call; the program
    // path is also argv[0].
    std::vector<std::string> words{prmProgram};
    words.insert(words.end(), prmArgs.begin(), prmArgs.end());
    std::vector<char*> argv;
    for (std::string& word : words)
    {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // When an output file is given, prmErr must be given too; each stream goes to its own file,
    // created or truncated, readable only by the owner.
    if (prmOut != nullptr)
    {
        posix_spawn_file_actions_addopen(&actions, 1, prmOut->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, prmErr->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    else if (prmOutputFd >= 0)
    {
        // Standard output and error share the one descriptor, duplicated in the child only.
        posix_spawn_file_actions_adddup2(&actions, prmOutputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, prmOutputFd, 2);
    }
    pid_t pid = -1;
    // posix_spawn does not search PATH, so prmProgram must be a path; a nonzero result is an error
    // number, not an exit status.
    const int failed = posix_spawn(&pid, prmProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        throw std::runtime_error("cannot start " + prmProgram);
    }
    return pid;
}

} // namespace

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place with a unique name and creates the folder, so pattern
    // then holds its path.
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

ProcessResult RunProgram(const std::string& prmProgram, const std::vector<std::string>& prmArgs)
{
    // The folder and its two files are removed when this returns, after both files have been read
    // into the result.
    const TempFolder output;
    const std::string out = output.Path() + "/out";
    const std::string err = output.Path() + "/err";
    const int pid = Spawn(prmProgram, prmArgs, &out, &err);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives exit code -1.
    return ProcessResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

int StartProgram(const std::string& prmProgram, const std::vector<std::string>& prmArgs, int prmOutputFd)
{
    return Spawn(prmProgram, prmArgs, nullptr, nullptr, prmOutputFd);
}

int WaitProgram(int prmPid, std::chrono::milliseconds prmTimeout)
{
    // steady_clock, so a change to the wall clock neither stretches nor cuts the timeout.
    const auto end = std::chrono::steady_clock::now() + prmTimeout;
    int status = 0;
    while (waitpid(prmPid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            // The killed child is still reaped with a blocking wait, so no zombie is left; a
            // timeout and a death by signal both return -1.
            kill(prmPid, SIGKILL);
            waitpid(prmPid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& prmPath)
{
    std::ifstream in(prmPath, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& prmPath, const std::string& prmText)
{
    // A failed open or write goes unreported.
    std::ofstream(prmPath, std::ios::binary | std::ios::trunc) << prmText;
}

void RunSql(const std::string& prmPath, const std::string& prmSql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prmPath.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, prmSql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the database is closed before the
    // check, so a failed statement still leaves the file closed.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

SqliteExclusiveLock::SqliteExclusiveLock(const std::string& prmPath)
{
    EXPECT_EQ(sqlite3_open(prmPath.c_str(), &db_), SQLITE_OK);
    // The lock lasts from here until Release rolls back; both checks are non-fatal, so a failed
    // lock does not stop the test here.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
}

void SqliteExclusiveLock::Release()
{
    // db_ is reset so that a second Release, such as the destructor's after an explicit one, does
    // nothing.
    if (db_ != nullptr)
    {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void CreateDemoDatabase(const std::string& prmPath)
{
    RunSql(prmPath, ReadFile(PLANDECK_DEMO_PLANT_SQL));
}

std::string DemoConfiguration(const std::string& prmDatabase, int prmLogLevel, const std::string& prmMore)
{
    // The demo's own configuration with the test's database, board date and log level.
    std::string text = ReadFile(PLANDECK_DEMO_CONFIG);
    auto replace = [&text](const std::string& prmKey, const std::string& prmLine)
    {
        // The key matches only at the start of a line after the first, and only its first such
        // line, so "\nLevel=" does not match a "LogLevel=" line.
        const std::size_t at = text.find("\n" + prmKey + "=");
        ASSERT_NE(at, std::string::npos) << prmKey;
        // Replaces the line's text between its newline and the next one, keeping both newlines.
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, prmLine);
    };
    replace("ConnectionString", "ConnectionString=Provider=SQLite;Data Source=" + prmDatabase);
    replace("PDDefaultDate", "PDDefaultDate=2027/03/17");
    replace("Level", "Level=" + std::to_string(prmLogLevel));
    replace("RAVO", std::string("RAVO=") + PLANDECK_RAVO_KB);
    // prmMore is appended on its own line after the whole file, even when empty.
    return text + "\n" + prmMore + "\n";
}

void ServerTest::SetUp()
{
    // The folders exist before the working folder becomes the current one, so every server and
    // program the test starts runs there with PLANDECK_HOME pointing at the private installation.
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Work());
    setenv("PLANDECK_HOME", Home().c_str(), 1);
    ASSERT_EQ(chdir(Work().c_str()), 0);
    // The port reaches the server through OSTREL_PORT, and AwaitListening checks the same port_.
    port_ = FreePort();
    setenv("OSTREL_PORT", std::to_string(port_).c_str(), 1);
    // A server ends when nobody has created its class within the idle time of its start: the client
    // that started it must get there first, on a busy machine too.
    setenv("OSTREL_IDLE_MS", "5000", 1);
    setenv("OSTREL_PAUSE_MS", "50", 1);
    unsetenv("DEVDRIVE");
    RemotingSettings settings;
    settings.start = 10s;
    settings.call = 20s;
    SetRemotingSettings(settings);
    // Enters a single-threaded apartment, which TearDown leaves again with CoUninitialize.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
}

void ServerTest::TearDown()
{
    // Every activation made a manager, which keeps its server until KillServer.
    for (const ComPtr<IOstrelManager>& server : servers_)
    {
        server->KillServer();
    }
    // The references are dropped before CoUninitialize, the last COM call of the test.
    servers_.clear();
    CoUninitialize();
    // Leaves the working folder, so the current folder is not inside root_ when its destructor
    // removes it.
    chdir("/");
}

bool ServerTest::AwaitListening() const
{
    // Up to 500 attempts, each a connection of at most one second followed by a 20 ms pause, so a
    // port that refuses at once is given about 10 s.
    for (int i = 0; i < 500; ++i)
    {
        Socket socket;
        std::string error;
        if (ConnectTcp("127.0.0.1", port_, std::chrono::seconds(1), &socket, &error) ==
            ConnectResult::Connected)
        {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void ServerTest::Register(const std::string& prmProgram)
{
    // The child inherits the environment and folder SetUp prepared, so it registers on the test's
    // port.
    const ProcessResult result = RunProgram(prmProgram, {"/RegServer"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

void ServerTest::UseDemoPlant(int prmLogLevel, const std::string& prmMore)
{
    CreateDemoDatabase(Work() + "/demo.db");
    // The database is named relative to the working folder, the current folder of every server.
    WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("demo.db", prmLogLevel, prmMore));
}

void ServerTest::UseGeneratedPlant(int prmCells, int prmKanbans)
{
    const ProcessResult result =
        RunProgram(PLANTGEN_PROGRAM, {"--cells", std::to_string(prmCells), "--kanbans",
                                      std::to_string(prmKanbans), "--sqlite", Work() + "/plant.db"});
    // Both standard output and error go into the failure message.
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("plant.db"));
}

ComPtr<IOstrelManager> ServerTest::Activate()
{
    ComPtr<IOstrelManager> manager;
    const HRESULT created =
        CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager);
    if (FAILED(created))
    {
        // What the activation said, and what the server wrote before it ended, if it did.
        const std::optional<ErrorDetails> details = TakeErrorDetails();
        char code[16];
        // Sixteen bytes hold "0x" and eight hex digits, e.g. 0x80004005, with the terminator.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(created));
        throw ActivationFailed(std::string("activation failed with ") + code + ": " +
                               (details ? WideToUtf8(details->description) : std::string("no description")) +
                               "\nserver's standard error: " + ReadFile(Home() + "/Ostrel.stderr.log"));
    }
    // Only a created manager is kept, for TearDown to end its server.
    servers_.push_back(manager);
    return manager;
}

HRESULT ServerTest::Connect(const ComPtr<IOstrelManager>& prmManager, const std::wstring& prmUser,
                            const std::wstring& prmHost)
{
    const BStr user(prmUser);
    const BStr host(prmHost);
    const BStr empty(L"");
    // The second and fourth arguments are both empty texts.
    return prmManager->InitDbConnection(user.get(), empty.get(), host.get(), empty.get());
}

std::wstring ServerTest::TakeDescription()
{
    const std::optional<ErrorDetails> details = TakeErrorDetails();
    return details ? details->description : L"<none>";
}

VARIANT DateVariant(int prmYear, int prmMonth, int prmDay)
{
    VARIANT value{};
    value.vt = VT_DATE;
    OleDateFromYmd(prmYear, prmMonth, prmDay, &value.date);
    return value;
}

VARIANT DocumentStamp(const std::wstring& prmDocument)
{
    VARIANT stamp{};
    // at + 11 skips the 11 characters of TimeStamp=", and 23 characters cover "YYYY/MM/DD
    // HH:MM:SS.mmm"; a shorter stamp just yields less text.
    const std::size_t at = prmDocument.find(L"TimeStamp=\"");
    if (at == std::wstring::npos)
        return stamp;
    const std::string text = WideToUtf8(prmDocument.substr(at + 11, 23));
    SYSTEMTIME time{};
    int millis = 0;
    // The fields go into SYSTEMTIME's unsigned short members with %hu; the milliseconds, at most
    // three digits, are the seventh field.
    const int read = std::sscanf(text.c_str(), "%hu/%hu/%hu %hu:%hu:%hu.%3d", &time.wYear, &time.wMonth,
                                 &time.wDay, &time.wHour, &time.wMinute, &time.wSecond, &millis);
    DATE date = 0;
    // Fewer than six fields, or a time the conversion rejects, leaves the stamp VT_EMPTY.
    if (read < 6 || !SystemTimeToVariantTime(&time, &date))
        return stamp;
    stamp.vt = VT_DATE;
    // Whole seconds from the conversion plus the milliseconds, as a Unix millisecond count, are
    // turned back into a DATE; e.g. second 1000 with ".250" gives 1000250 ms.
    stamp.date = OleDateFromUnixMillis(OleDateToUnixSeconds(date) * 1000 + (read == 7 ? millis : 0));
    return stamp;
}

std::wstring ListedUsers(IOstrelManager* prmManager)
{
    BStr xml;
    EXPECT_EQ(prmManager->GetUserList(xml.Out()), S_OK);
    std::wstring users;
    // Whole lines only, each with its date.
    const std::wregex line(L"\t<User Id=\"([^\"]*)\" System=\"([^\"]*)\" Date=\"[0-9/ :]{19}\"/>\r\n");
    const std::wstring text = xml.ToWide();
    for (std::wsregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    {
        // Every entry ends with a space, so a non-empty result ends in one.
        users += (*it)[1].str() + L"@" + (*it)[2].str() + L" ";
    }
    return users;
}

bool AwaitDXStatus(const ComPtr<IOstrelManager>& prmManager, int32_t prmHandle, int32_t prmStatus)
{
    // At most 2000 polls 10 ms apart, about 20 s.
    for (int i = 0; i < 2000; ++i)
    {
        int32_t status = -3;
        BStr request;
        // A failing status call ends the wait at once.
        if (prmManager->GetDXStatus(prmHandle, &status) != S_OK)
            return false;
        // Status 0 counts only once GetDXRequest returns a non-empty request; any other status
        // counts as soon as it matches.
        if (status == prmStatus &&
            (status != 0 ||
             (prmManager->GetDXRequest(prmHandle, request.Out()) == S_OK && !request.ToWide().empty())))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
