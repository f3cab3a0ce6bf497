#pragma once
// What several benchmarks read from their command line, and the heap setting they measure under.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

// "[name start [seconds]]": only the measures whose name starts so, each run for at least that long.
inline void ReadMeasureFilter(int argc, char** argv, std::string& prmOnly, double& prmLeastSeconds)
{
    if (argc > 1)
        prmOnly = argv[1];
    if (argc > 2)
        prmLeastSeconds = std::atof(argv[2]);
}

// "[SECONDS [COUNT]]", both positive; false (with the usage line written) otherwise.
inline bool ReadDurationAndCount(int argc, char** argv, const char* prmUsage, double& prmSeconds,
                                 int& prmCount)
{
    if (argc > 1)
        prmSeconds = std::atof(argv[1]);
    if (argc > 2)
        prmCount = std::atoi(argv[2]);
    if (prmSeconds > 0 && prmCount > 0)
        return true;
    std::fprintf(stderr, "usage: %s\n", prmUsage);
    return false;
}

// The heap keeps what is freed, as a long-running process's heap does, so that each run after the
// first measures the work rather than the kernel handing out fresh pages, which on some machines
// costs many times the work itself.
inline void KeepFreedHeap()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}
