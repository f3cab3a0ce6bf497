/*
 * Sets up a throwaway installation for the server. It makes a temporary root with home and work
 * folders, sets environment variables for home, port and timings, and makes the work folder
 * current. It then writes a demo database and an ini file for either backend and registers the
 * server program. The destructor restores the previous folder and PLANDECK_HOME. Stop ends a
 * server through its connection, StartAgain replaces the running server with a new process, and
 * ServingProcess finds that process's pid through the lock it holds on its lock file.
 */
#include "testsupport/DemoServer.h"

#include "com/tests/FreePort.h"
#include "program/tests/ServerFixture.h"

#include "com/LocalServerRegistration.h"
#include "interface/IOstrelManager.h"
#include "vcl/rtl/SysExceptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace
{
void RunErp(const std::vector<std::string>& prmArgs)
{
    // Any nonzero exit of the ERP tool becomes an exception carrying its error output.
    const ProcessResult result = RunProgram(ERPSIM_PROGRAM, prmArgs);
    if (result.exitCode != 0)
    {
        throw std::runtime_error("the ERP tool failed: " + result.err);
    }
}

// The demo's business-object configuration, its rules found in the source tree.
std::string BusinessObjectConfiguration()
{
    std::string text = ReadFile(PLANDECK_DEMO_BOI_CONFIG);
    // rules points just past the newline, at the start of RAVO=. The replaced span ends at that
    // line's newline, so only that line's value changes, to the path in PLANDECK_RAVO_KB.
    const std::size_t rules = text.find("\nRAVO=") + 1;
    text.replace(rules, text.find('\n', rules) - rules, std::string("RAVO=") + PLANDECK_RAVO_KB);
    return text;
}
} // namespace

DemoServer::DemoServer(DemoBackend prmBackend) : root_(std::make_unique<TempFolder>())
{
    // The current folder and PLANDECK_HOME are saved so the destructor can put them back.
    previousFolder_ = std::filesystem::current_path().string();
    if (const char* home = std::getenv("PLANDECK_HOME"))
    {
        previousHome_ = home;
    }
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Work());
    setenv("PLANDECK_HOME", Home().c_str(), 1);
    setenv("OSTREL_PORT", std::to_string(FreePort()).c_str(), 1);
    // The client that starts the server must create its class within the idle time, on a busy
    // machine too.
    setenv("OSTREL_IDLE_MS", "5000", 1);
    setenv("OSTREL_PAUSE_MS", "50", 1);
    // The work folder becomes current, so the relative name demo.db in the ERP calls and the
    // configuration refers to the database made here.
    std::filesystem::current_path(Work());
    CreateDemoDatabase(Work() + "/demo.db");
    if (prmBackend == DemoBackend::BusinessObjects)
    {
        RunErp({"--db", "demo.db", "init", "--company", "100"});
        RunErp({"--company", "100", "clock", "set", "2027/03/17 08:00:00"});
        WriteFile(Work() + "/Ostrel.ini", BusinessObjectConfiguration());
    }
    else
    {
        WriteFile(Work() + "/Ostrel.ini", DemoConfiguration("demo.db"));
    }
    const ProcessResult registered = RunProgram(OSTREL_PROGRAM, {"/RegServer"});
    if (registered.exitCode != 0)
    {
        throw std::runtime_error("the server did not register: " + registered.err);
    }
}

DemoServer::~DemoServer()
{
    std::error_code ignored;
    std::filesystem::current_path(previousFolder_, ignored);
    // An unset home and an empty one are treated alike: both end unset.
    if (previousHome_.empty())
    {
        unsetenv("PLANDECK_HOME");
    }
    else
    {
        setenv("PLANDECK_HOME", previousHome_.c_str(), 1);
    }
}

std::string DemoServer::Home() const
{
    return root_->Path() + "/home";
}

std::string DemoServer::Work() const
{
    return root_->Path() + "/work";
}

void DemoServer::Stop(const Ostrel_TLB::TCOMIOstrelManager& prmServer)
{
    // A null connection is ignored, and so is the error KillServer raises as the connection drops.
    if (!prmServer)
    {
        return;
    }
    try
    {
        prmServer.KillServer();
    }
    catch (const EOleSysError&)
    {
        // The connection ends with the server: that is the answer KillServer gives.
    }
}

void DemoServer::StartAgain()
{
    const int before = ServingProcess();
    const ProcessResult ended = RunProgram(OSTRELCALL_PROGRAM, {"KillServer"});
    if (ended.exitCode != 0)
    {
        throw std::runtime_error("the server did not end: " + ended.out + ended.err);
    }
    const ProcessResult started =
        RunProgram(OSTRELCALL_PROGRAM, {"InitDbConnection", "other", "", "elsewhere", ""});
    // The pid must change, so a server still answering from the old process, or no server at all,
    // is an error.
    if (started.exitCode != 0 || ServingProcess() == before)
    {
        throw std::runtime_error("the server did not start again: " + started.out + started.err);
    }
}

int DemoServer::ServingProcess()
{
    LocalServerEntry entry;
    struct stat lock
    {
    };
    // No registered server or no lock file both give 0.
    if (FAILED(FindLocalServer(CLSID_OstrelManager, &entry)) ||
        stat(ServingLockFile(CLSID_OstrelManager, entry.port).c_str(), &lock) != 0)
    {
        return 0;
    }
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131 0 EOF": the holder's pid, and the file's device and inode.
    std::ostringstream file;
    // Major and minor are printed in hex without leading zeros and the inode in decimal, the same
    // form the matcher below gives lines of /proc/locks.
    file << std::hex << major(lock.st_dev) << ":" << minor(lock.st_dev) << ":" << std::dec << lock.st_ino;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
    {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        // Reparses the device parts as hex and prints them back without leading zeros, so
        // 08:02:131 becomes 8:2:131 and matches the form built from stat; a field without two
        // colons gives an empty string.
        const auto hex = [](const std::string& prmText)
        {
            std::ostringstream normal;
            const std::size_t first = prmText.find(':');
            const std::size_t second = prmText.find(':', first + 1);
            if (first == std::string::npos || second == std::string::npos)
            {
                return std::string();
            }
            normal << std::hex << std::stoul(prmText.substr(0, first), nullptr, 16) << ":"
                   << std::stoul(prmText.substr(first + 1, second - first - 1), nullptr, 16) << ":"
                   << prmText.substr(second + 1);
            return normal.str();
        };
        if (kind == "FLOCK" && hex(where) == file.str())
        {
            // The first FLOCK on the same device and inode gives the holder's pid; with none the
            // result is 0.
            return std::stoi(pid);
        }
    }
    return 0;
}
