#pragma once
// The best time of repeated runs of some work, as the benchmarks of documents take it.
#include <algorithm>
#include <chrono>
#include <functional>

// The best wall time of one run, in seconds, over at least prmLeastRuns runs and prmLeastSeconds.
inline double BestSeconds(int prmLeastRuns, double prmLeastSeconds, const std::function<void()>& prmWork)
{
    double best = 1e300;
    double total = 0;
    for (int run = 0; run < prmLeastRuns || total < prmLeastSeconds; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        prmWork();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}
