// bench_sources [KANBANS ...]
//
// What a board of one source and the status board's poll cost as the plant grows: generated plants
// of 2,000 production kanbans a cell (20,000 and 200,000 kanbans unless other sizes are given, the
// first one the measure of the others; "bench_sources 20000 200000 2000000" adds the plant of two
// million, which takes some minutes and several GB), each loaded through the OLE DB back end and
// asked as the call frame asks, under the shared lock:
// - the Kanban Status Board of the largest cell, one-time and replenishment, and of the supplier of
//   most kanbans: the best time of repeated runs, beside the same board of the first plant, as a
//   whole and for each kanban it lists (target: at most 2 times; the one-time board of a cell keeps
//   its size, while its replenishment board also lists the plant's cards without cell and a
//   supplier serves every group of cells, so those grow with the plant), and the board of one
//   category of the whole plant;
// - KSBNeedRefresh of every cell and every supplier, as a status board of the whole plant polls,
//   with the stamp of a board taken after the load: the processor time of one poll while nothing
//   changed (answer 0) and after a kanban of the largest cell changed (answer 1); target under 1 ms.
#include "BenchCommandLine.h"
#include "BenchTiming.h"
#include "GeneratedPlant.h"

#include "program/OstrelRefreshChecks.h"
#include "program/OstrelStatusBoard.h"

#include "com/Bstr.h"
#include "model/PDChangeStamp.h"
#include "model/PDDBLock.h"
#include "model/PDDatabase.h"
#include "model/PDIterator.h"
#include "model/PDKanban.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"

#include "base/Utf.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kanbansPerCell = 2000;
constexpr int leastRuns = 3;
constexpr double leastSeconds = 0.3;
constexpr double documentTarget = 2.0;
constexpr double pollTargetMicros = 1000.0;

// The best wall time of one run of the work, in seconds.
double Best(const std::function<void()>& prmWork)
{
    return BestSeconds(leastRuns, leastSeconds, prmWork);
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor time of one run of the work, in microseconds, over runs of at least leastSeconds.
double CpuMicrosPerRun(const std::function<void()>& prmWork)
{
    long runs = 0;
    const double start = ThreadCpuSeconds();
    double spent = 0;
    while (runs < leastRuns || spent < leastSeconds)
    {
        prmWork();
        ++runs;
        spent = ThreadCpuSeconds() - start;
    }
    return spent * 1e6 / static_cast<double>(runs);
}

// The supplier code of the most supplier kanbans.
HCString LargestSupplier(const PDDatabase& prmDatabase)
{
    std::map<HCString, long> counts;
    for (const PDKanban* kanbanP : *prmDatabase.GetKanbanBoardIndexP())
    {
        if (kanbanP->GetIsSupplier())
            ++counts[kanbanP->GetPointOfOriginCode()];
    }
    HCString largest;
    long most = -1;
    for (const auto& [code, count] : counts)
    {
        if (count > most)
        {
            largest = code;
            most = count;
        }
    }
    return largest;
}

enum class Source
{
    cell,
    supplier,
    every
};
struct Board
{
    const char* what;
    int32_t mode;
    int32_t categories;
    Source source;
};
const Board boards[] = {
    {"largest cell, one-time", 0, 15, Source::cell},
    {"largest cell, replenishment", 1, 15, Source::cell},
    {"largest supplier, replenishment", 1, 15, Source::supplier},
    {"every source, category 30 only", 1, 4, Source::every},
};

bool failed = false;

struct Timed
{
    double seconds;
    std::size_t kanbans;
};

// The board's time, after one run that prints its size.
Timed TimeBoard(PDDatabase& prmDatabase, const Board& prmBoard, const std::set<HCString>& prmSources)
{
    BStr xml;
    {
        PDDBLock lock(&prmDatabase, PD_READ);
        if (FAILED(OstrelStatusBoard::Generate(prmDatabase, prmBoard.mode, prmBoard.categories, prmSources, 0,
                                               xml)))
            failed = true;
    }
    const std::wstring document = xml.ToWide();
    const std::size_t kanbans = [&]
    {
        std::size_t count = 0;
        for (std::size_t at = document.find(L"<Kanban "); at != std::wstring::npos;
             at = document.find(L"<Kanban ", at + 1))
            ++count;
        return count;
    }();
    const double seconds = Best(
        [&]
        {
            PDDBLock lock(&prmDatabase, PD_READ);
            BStr text;
            OstrelStatusBoard::Generate(prmDatabase, prmBoard.mode, prmBoard.categories, prmSources, 0, text);
        });
    std::printf("  %-32s %9.3f ms %6zu kanbans %8.1f KB UTF-8", prmBoard.what, seconds * 1e3, kanbans,
                static_cast<double>(WideToUtf8(document).size()) / 1024.0);
    return {seconds, std::max<std::size_t>(kanbans, 1)};
}

// One poll of the whole plant's status board: every cell, every supplier.
int32_t Poll(PDDatabase& prmDatabase, const HCDateTimeEx& prmStamp)
{
    PDDBLock lock(&prmDatabase, PD_READ);
    int32_t answer = -1;
    if (FAILED(OstrelRefreshChecks::KSB(prmDatabase, {}, {}, prmStamp, 3, answer)))
        failed = true;
    return answer;
}

void MeasurePoll(PDDatabase& prmDatabase, const HCDateTimeEx& prmStamp, const char* prmWhat,
                 int32_t prmExpected)
{
    const int32_t answer = Poll(prmDatabase, prmStamp);
    if (answer != prmExpected)
    {
        std::printf("  poll %s answered %d, not %d\n", prmWhat, answer, prmExpected);
        failed = true;
        return;
    }
    const double micros = CpuMicrosPerRun([&] { Poll(prmDatabase, prmStamp); });
    std::printf("  poll of every cell and supplier, %-20s %10.2f us of processor time (target %.0f)%s\n",
                prmWhat, micros, pollTargetMicros, micros > pollTargetMicros ? " !" : "");
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int arg = 1; arg < argc; ++arg)
    {
        const int kanbans = std::atoi(argv[arg]);
        if (kanbans < 3 * kanbansPerCell)
        {
            std::fprintf(stderr, "usage: bench_sources [KANBANS ...], each at least %d\n",
                         3 * kanbansPerCell);
            return 2;
        }
        sizes.push_back(kanbans);
    }
    if (sizes.empty())
        sizes = {20000, 200000};
    KeepFreedHeap();
    std::printf("best of at least %d runs and %.1f s; \"!\" marks a figure above its target\n", leastRuns,
                leastSeconds);
    std::vector<Timed> first;
    for (const int kanbans : sizes)
    {
        const GeneratedPlant generated(kanbans / kanbansPerCell, kanbans);
        const Clock::time_point loadStart = Clock::now();
        const std::unique_ptr<PDOLEDBDatabase> databaseP = generated.Load();
        PDDatabase& database = *databaseP;
        PDProductionCell* cellP = LargestCell(database);
        const HCString supplier = LargestSupplier(database);
        std::printf("loaded in %.1f s; largest cell %s (%zu production kanbans), supplier %s\n",
                    std::chrono::duration<double>(Clock::now() - loadStart).count(),
                    cellP->GetCellId().ToUtf8().c_str(), cellP->GetProductionKanbanPV().size(),
                    supplier.ToUtf8().c_str());
        std::vector<Timed> times;
        for (const Board& board : boards)
        {
            std::set<HCString> sources;
            if (board.source != Source::every)
                sources.insert(board.source == Source::cell ? cellP->GetCellId() : supplier);
            const Timed timed = TimeBoard(database, board, sources);
            if (first.size() < std::size(boards))
            {
                std::printf("\n");
            }
            else
            {
                const Timed& base = first[times.size()];
                const double ratio = timed.seconds / base.seconds;
                const double perKanban =
                    ratio * static_cast<double>(base.kanbans) / static_cast<double>(timed.kanbans);
                std::printf("  %5.2f times the first plant's, %5.2f a kanban (target %.0f)%s\n", ratio,
                            perKanban, documentTarget, perKanban > documentTarget ? " !" : "");
            }
            times.push_back(timed);
        }
        if (first.empty())
            first = times;

        // A board taken now, in the next second: every change of the load lies before it.
        const HCDateTimeEx board = HCDateTimeEx::Now();
        MeasurePoll(database, board, "nothing changed", 0);
        {
            PDDBLock lock(&database, PD_UPDATE);
            PDChangeStamp stamp(&database);
            cellP->GetProductionKanbanPV().front()->SetLastUpdate(stamp.Get());
        }
        MeasurePoll(database, board, "a kanban changed", 1);
    }
    return failed ? 1 : 0;
}
