/*
 * Inspects other processes on Linux through /proc. It finds a running process by its executable
 * and working directory, reads its processor seconds and memory fields, and resets its peak
 * memory.
 */
#include "ServerProcess.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

int ServerProcess(const std::string& prmProgram, const std::string& prmWork)
{
    // Both paths are resolved first so that they compare equal to the kernel's resolved links.
    const std::filesystem::path program = std::filesystem::canonical(prmProgram);
    const std::filesystem::path work = std::filesystem::canonical(prmWork);
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return 0;
    int found = 0;
    while (const dirent* entry = readdir(proc))
    {
        // Entries that are not numbers, such as "self", give 0 from atoi and are skipped.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::error_code error;
        const std::filesystem::path base = std::filesystem::path("/proc") / entry->d_name;
        // A link that cannot be read sets error and rejects the process; the first match wins, and
        // 0 means none.
        if (std::filesystem::read_symlink(base / "exe", error) == program && !error &&
            std::filesystem::read_symlink(base / "cwd", error) == work && !error)
        {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

double ProcessorSeconds(int prmPid)
{
    std::ifstream file("/proc/" + std::to_string(prmPid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " makes the first field read the state, field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int index = 3; fields >> field; ++index)
    {
        if (index == 14)
            user = std::stoull(field);
        else if (index == 15)
        {
            system = std::stoull(field);
            break;
        }
    }
    // The sum is in clock ticks: 250 user and 50 system ticks at 100 per second give 3.0 s.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long MemoryKib(int prmPid, const char* prmField)
{
    std::ifstream status("/proc/" + std::to_string(prmPid) + "/status");
    const std::string field = std::string(prmField) + ":";
    std::string line;
    while (std::getline(status, line))
    {
        // A prefix test; stol skips the spaces and stops at " kB", so "VmHWM:   1234 kB" gives
        // 1234.
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    }
    return -1;
}

bool ResetPeakMemory(int prmPid)
{
    std::ofstream clear("/proc/" + std::to_string(prmPid) + "/clear_refs");
    // Writing "5" to clear_refs resets the process's peak resident size; the result is the
    // stream's state after the flush.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}
