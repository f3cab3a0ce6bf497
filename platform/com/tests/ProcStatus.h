#pragma once
// A field of a process's /proc status in KiB (VmRSS, VmSize, ...); -1 when it cannot be read.
#include <fstream>
#include <string>

inline long ProcStatusKib(int pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind(field + ":", 0) == 0)
        {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}
