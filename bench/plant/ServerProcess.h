#pragma once
// The board server's process as a benchmark watches it from outside: found by its program and
// working folder, its processor time and its memory from /proc.
#include <string>

// The process of that program whose working folder is that one; 0 when none.
int ServerProcess(const std::string& prmProgram, const std::string& prmWork);
// The processor time of every thread of the process so far, user and system, in seconds.
double ProcessorSeconds(int prmPid);
// A field of the process's status in KiB: "VmRSS" what it holds now, "VmHWM" the most it has held
// since it started or since ResetPeakMemory; -1 when it cannot be read.
long MemoryKib(int prmPid, const char* prmField);
// Starts the count of "VmHWM" again from what the process holds now; false when it cannot.
bool ResetPeakMemory(int prmPid);
