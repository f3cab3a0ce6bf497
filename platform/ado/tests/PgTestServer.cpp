/*
 * Runs a throwaway PostgreSQL server for tests. It finds the server binaries, creates a private
 * folder and initialises a data directory with a random password. It then starts postgres on a
 * free loopback port and waits for the pid file to report ready. Start and Stop share pid_ and
 * folder_: the constructor calls Stop when Start throws, so a half-started server and its folder
 * are removed, and Stop resets both so that a second call does nothing more. Spawn starts every
 * child and switches to the postgres system user under root. Execute and CreateDatabase connect
 * through libpq with the same host, port, user and password that ConnectionString hands to the
 * layer under test.
 */
#include "ado/tests/PgTestServer.h"

#include "com/tests/FreePort.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// kStartTimeout limits each start attempt. kStopTimeout limits each of the three signals in Stop,
// so stopping can take up to 60 s.
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kStopTimeout = std::chrono::seconds(20);
// The number of ports tried when the server reports it could not bind.
constexpr int kPortAttempts = 5;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("PgTestServer: " + what);
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LogOf(const fs::path& file)
{
    // Only the last 6000 characters are kept, marked by a leading "...", so the exception text
    // stays readable while the latest errors remain.
    constexpr size_t kMost = 6000;
    std::string text = ReadText(file);
    if (text.size() > kMost)
    {
        text = "..." + text.substr(text.size() - kMost);
    }
    return "\n--- " + file.string() + " ---\n" + text;
}

fs::path FindBinaries()
{
    // A set variable replaces the search below; if it lacks either binary that is an error, with
    // no fallback.
    if (const char* named = std::getenv("PLANDECK_PG_BIN"); named != nullptr && *named != '\0')
    {
        if (!fs::exists(fs::path(named) / "initdb") || !fs::exists(fs::path(named) / "postgres"))
        {
            Fail(std::string("PLANDECK_PG_BIN names ") + named + ", which holds no initdb and postgres");
        }
        return named;
    }
    fs::path best;
    int bestVersion = -1;
    std::error_code error;
    // With the error_code overload, a missing /usr/lib/postgresql just gives no entries, and the
    // failure below follows.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
    {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        // Only names that are wholly a number count: "16" gives 16, while "16beta" is rejected
        // because end does not reach '\0'. The highest such version that holds both binaries wins.
        const long version = std::strtol(name.c_str(), &end, 10);
        const fs::path bin = entry.path() / "bin";
        if (end != name.c_str() && *end == '\0' && version > bestVersion && fs::exists(bin / "initdb") &&
            fs::exists(bin / "postgres"))
        {
            best = bin;
            bestVersion = static_cast<int>(version);
        }
    }
    if (best.empty())
    {
        Fail("no server binaries (initdb, postgres) under /usr/lib/postgresql/<version>/bin: Debian's "
             "postgresql package is missing; scripts/install-deps installs it");
    }
    return best;
}

std::string MakePassword()
{
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    // The result is "pw" plus 24 hex digits from random_device. initdb reads it from a file, and
    // it is kept for connecting.
    std::string password = "pw";
    for (int i = 0; i < 24; ++i)
    {
        password.push_back("0123456789abcdef"[digit(random)]);
    }
    return password;
}

std::string QuoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name)
    {
        // Embedded double quotes are doubled, so my"db becomes "my""db".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::wstring QuoteValue(std::string_view value)
{
    std::wstring quoted = L"\"";
    for (char c : value)
    {
        // Each byte is widened on its own to a code unit from 0 to 255, and double quotes are
        // doubled as the connection-string parser expects.
        quoted += c == '"' ? L"\"\"" : std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return quoted + L"\"";
}

} // namespace

PgTestServer::PgTestServer()
{
    try
    {
        Start();
    }
    catch (...)
    {
        // A throwing constructor gets no destructor call, so a started server or created folder is
        // cleaned up here before the exception goes on.
        Stop();
        throw;
    }
}

PgTestServer::~PgTestServer()
{
    Stop();
}

namespace
{

struct Identity
{
    // Copied out of the members before the fork, so the child reads plain values.
    bool switchUser;
    uid_t uid;
    gid_t gid;
};

// Starts `argv` with its output appended to `log`, in `folder`, as the server's user. With
// `dieWithParent` the kernel sends it SIGQUIT (the server's immediate shutdown) when this process ends.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log, const fs::path& folder,
            const Identity& identity, bool dieWithParent)
{
    // Everything the child needs is ready before the fork: after it, only system calls.
    std::vector<char*> args;
    for (const std::string& arg : argv)
    {
        // execv wants char*, and the strings stay alive in this frame, which fork copies into the
        // child.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const std::string logPath = log.string();
    const std::string folderPath = folder.string();
    // Taken before the fork, so the child can tell whether its parent has changed.
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
    {
        Fail("cannot fork");
    }
    if (pid > 0)
    {
        return pid;
    }
    // In the child only. dup2 clears close-on-exec on descriptors 0, 1 and 2, so they survive
    // execv while the originals close.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(folderPath.c_str()) != 0)
    {
        // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
        // Code 126 marks a failure before exec and 127 a failed execv, which ExitText then shows.
        _exit(126);
    }
    // Groups and group id are changed first, because after setuid the process no longer has the
    // privilege to change them.
    if (identity.switchUser &&
        (setgroups(1, &identity.gid) != 0 || setgid(identity.gid) != 0 || setuid(identity.uid) != 0))
    {
        _exit(126);
    }
    // Set after the change of user, which clears it.
    if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent))
    {
        // Also reached when the parent died before prctl ran: getppid then differs and the signal
        // would never come.
        _exit(126);
    }
    execv(args[0], args.data());
    _exit(127);
}

std::string ExitText(int status)
{
    // Reads the waitpid status: a normal exit gives its code, and a kill gives the signal number.
    if (WIFEXITED(status))
    {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status))
    {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

void PgTestServer::Start()
{
    bin_ = FindBinaries();
    // PostgreSQL refuses to run as root, so under root the server and initdb run as the postgres
    // system user.
    if (geteuid() == 0)
    {
        const passwd* account = getpwnam("postgres");
        if (account == nullptr)
        {
            Fail("running as root, and there is no `postgres` system user to run the server as: Debian's "
                 "postgresql package creates it; scripts/install-deps installs that package");
        }
        switchUser_ = true;
        uid_ = account->pw_uid;
        gid_ = account->pw_gid;
    }
    const Identity identity{switchUser_, uid_, gid_};

    // Under root the folder must be reachable by the server's user: /tmp is, a root's TMPDIR may not be.
    const fs::path base = switchUser_ ? fs::path("/tmp") : fs::temp_directory_path();
    std::string pattern = (base / "plandeck-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        Fail("cannot create a folder from " + pattern);
    }
    folder_ = pattern;
    // The server's user must own the folder to create the data directory and logs inside it.
    if (switchUser_ && chown(folder_.c_str(), uid_, gid_) != 0)
    {
        Fail("cannot give " + folder_.string() + " to the postgres user");
    }

    password_ = MakePassword();
    const fs::path passwordFile = folder_ / "password";
    {
        std::ofstream out(passwordFile);
        out << password_ << '\n';
    }
    // The password file is readable only by its owner, and it is handed to the server's user
    // before initdb reads it.
    if (chmod(passwordFile.c_str(), 0600) != 0 ||
        (switchUser_ && chown(passwordFile.c_str(), uid_, gid_) != 0))
    {
        Fail("cannot hand the password file to the server's user");
    }

    const fs::path data = folder_ / "data";
    const fs::path initLog = folder_ / "initdb.log";
    // Every login must use the password under scram-sha-256. The database is set to UTF8 and the C
    // locale, and --no-sync skips flushing to disk.
    const pid_t init = Spawn({(bin_ / "initdb").string(), "-D", data.string(), "-U", user_,
                              "--pwfile=" + passwordFile.string(), "-A", "scram-sha-256", "-E", "UTF8",
                              "--locale=C", "--no-sync"},
                             initLog, folder_, identity, false);
    int status = 0;
    waitpid(init, &status, 0);
    // Removed whatever initdb's outcome, so the password then lives only in memory.
    fs::remove(passwordFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        Fail("initdb failed (" + ExitText(status) + ")" + LogOf(initLog));
    }

    const fs::path serverLog = folder_ / "server.log";
    for (int attempt = 1;; ++attempt)
    {
        // Reserved as every test's server port is, so that a test of another run that picked a
        // port and has not started its server yet does not lose it to this one.
        port_ = FreePort();
        // With dieWithParent, the server gets SIGQUIT if the test process dies without calling
        // Stop. Each attempt takes a new port.
        pid_ =
            Spawn({(bin_ / "postgres").string(), "-D", data.string(), "-c", "listen_addresses=127.0.0.1",
                   "-c", "port=" + std::to_string(port_), "-c", "unix_socket_directories=" + folder_.string(),
                   "-c", "logging_collector=off", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                   "full_page_writes=off", "-c", "max_connections=40"},
                  serverLog, folder_, identity, true);
        // Ready once the server's own pid file says so: no connection is tried before, so a foreign
        // server that took the port in the meantime is never reached (ours then fails to bind).
        const auto deadline = Clock::now() + kStartTimeout;
        bool exited = false;
        while (Clock::now() < deadline)
        {
            // A child that already exited is reaped here, and pid_ is cleared so Stop does not
            // signal a pid that is no longer ours.
            if (waitpid(pid_, &status, WNOHANG) == pid_)
            {
                exited = true;
                pid_ = -1;
                break;
            }
            const std::vector<std::string> lines = Lines(ReadText(data / "postmaster.pid"));
            // The first line must be this child's pid, so a stale file does not count. The eighth
            // line, the server's status, must start with "ready"; rfind at position 0 tests for a
            // prefix.
            if (lines.size() >= 8 && lines[0] == std::to_string(pid_) && lines[7].rfind("ready", 0) == 0)
            {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still running at the deadline: Start fails, and the constructor's call to Stop kills the
        // server.
        if (!exited)
        {
            Fail("the server did not get ready within " + std::to_string(kStartTimeout.count()) + " s" +
                 LogOf(serverLog));
        }
        const bool portTaken = ReadText(serverLog).find("could not bind") != std::string::npos;
        // Only a bind failure in the log makes another port worth trying. Any other exit, or the
        // last attempt, ends with the log.
        if (!portTaken || attempt == kPortAttempts)
        {
            Fail("the server stopped during start-up (" + ExitText(status) + ")" + LogOf(serverLog));
        }
    }
}

void PgTestServer::Stop() noexcept
{
    if (pid_ > 0)
    {
        // Fast shutdown first; immediate, then a kill, if it takes too long.
        for (const int signal : {SIGINT, SIGQUIT, SIGKILL})
        {
            kill(pid_, signal);
            const auto deadline = Clock::now() + kStopTimeout;
            int status = 0;
            bool gone = false;
            while (!gone && Clock::now() < deadline)
            {
                gone = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!gone)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            if (gone)
            {
                break;
            }
        }
        // Cleared even when no signal got the server reaped, so later calls send nothing more.
        pid_ = -1;
    }
    if (!folder_.empty())
    {
        std::error_code ignored;
        // The error_code overload keeps this noexcept method from throwing.
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }
}

std::wstring PgTestServer::ConnectionString(std::string_view database) const
{
    return L"Provider=PostgreSQL;Host=" + std::wstring(host_.begin(), host_.end()) + L";Port=" +
           std::to_wstring(port_) + L";Database=" + QuoteValue(database) + L";User ID=" + QuoteValue(user_) +
           L";Password=" + QuoteValue(password_);
}

void PgTestServer::Execute(std::string_view sql, std::string_view database) const
{
    const std::string port = std::to_string(port_);
    const std::string dbname(database);
    // Both arrays end in a null entry. The 0 passed for expand_dbname makes dbname a plain name,
    // and connect_timeout is in seconds.
    const char* keywords[] = {"host", "port", "dbname", "user", "password", "connect_timeout", nullptr};
    const char* values[] = {host_.c_str(),     port.c_str(), dbname.c_str(), user_.c_str(),
                            password_.c_str(), "10",         nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(connection) != CONNECTION_OK)
    {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        Fail("cannot connect to the test server: " + message);
    }
    PGresult* result = PQexec(connection, std::string(sql).c_str());
    const ExecStatusType status = PQresultStatus(result);
    // The message is copied before PQclear frees the result that owns it.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    // PQexec may run several statements, and the status is that of the last. Both a command result
    // and a row result count as success.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    {
        Fail("statement failed: " + message + "in: " + std::string(sql));
    }
}

void PgTestServer::CreateDatabase(std::string_view name) const
{
    // The name goes in as a quoted identifier, and the statement runs through Execute with its
    // default database.
    Execute("CREATE DATABASE " + QuoteIdentifier(name));
}
