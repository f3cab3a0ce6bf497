// bench_polling [SECONDS [BOARDS]]
//
// Many boards polling their cells: the board server started as its own process on a generated plant
// of 100 cells and 200,000 kanbans, and boards (threads, each with its own connection, as each board
// of a client program asks on its own) that open their cell's board once and then ask every two
// seconds whether it needs a refresh, as the client's refresh timer does: a Cell Leader Board asks
// CellNeedRefresh for its day, a Production Leveling Board for its horizon, each with the stamp of
// the document it read. The polls start spread over the two seconds, as boards opened one after
// another are. Nothing changes meanwhile, so every answer is "no refresh".
//
// The figure: the server's share of one core while the boards poll, the processor time of all its
// threads over the wall time, beside its target.
#include "BenchCommandLine.h"
#include "BenchServer.h"
#include "GeneratedPlant.h"
#include "ServerProcess.h"

#include "Generator.h"

#include "com/Bstr.h"
#include "com/OleDate.h"
#include "com/Utf.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int cells = 100;
constexpr int kanbans = 200000;
constexpr auto pollEvery = 2s;
constexpr auto openEvery = 20ms;
constexpr int levelingHorizon = 7;
constexpr double targetPercent = 3.5;

// The board document's TimeStamp as a VT_DATE; false without one.
bool BoardStamp(const BStr& prmXml, DATE& prmStamp)
{
    const std::size_t head = std::min<std::size_t>(prmXml.Length(), 200);
    const VARIANT stamp = ::DocumentStamp(std::wstring(prmXml.get(), prmXml.get() + head));
    prmStamp = stamp.date;
    return stamp.vt == VT_DATE;
}

struct Board
{
    std::wstring cell;
    bool leveling = false; // else a Cell Leader Board
};

struct Record
{
    long polls = 0;
    long refreshes = 0; // answers that asked for a refresh
    double slowest = 0; // the longest poll, seconds
    std::string broken;
};

struct Plan
{
    std::vector<Board> boards;
    VARIANT day{};
    Clock::time_point start; // set once every board is open
    Clock::time_point end;
    double seconds = 0;
};

using StartLine = std::barrier<std::function<void()>>;

std::string Failure(const char* prmWhat, HRESULT prmResult)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s: 0x%08X", prmWhat, static_cast<unsigned>(prmResult));
    return text;
}

// One board: its connection, its document, then a poll every period from its own offset.
void RunBoard(std::size_t prmIndex, Plan& prmPlan, StartLine& prmStartLine, Record& prmRecord)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Boards open one after another, not all in the same instant.
    std::this_thread::sleep_for(openEvery * static_cast<long>(prmIndex));
    const Board& board = prmPlan.boards[prmIndex];
    ComPtr<IOstrelManager> manager;
    HRESULT result = CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, L"", &manager);
    const BStr cell(board.cell);
    DATE stamp = 0;
    if (SUCCEEDED(result))
    {
        const BStr user(L"board-" + std::to_wstring(prmIndex));
        const BStr empty(L"");
        result = manager->InitDbConnection(user.get(), empty.get(), user.get(), empty.get());
    }
    if (SUCCEEDED(result))
    {
        BStr xml;
        result = board.leveling ? manager->GeneratePLB(cell.get(), prmPlan.day, levelingHorizon, xml.Out())
                                : manager->GenerateCLB(cell.get(), prmPlan.day, xml.Out());
        if (SUCCEEDED(result) && !BoardStamp(xml, stamp))
            result = E_UNEXPECTED;
    }
    if (FAILED(result))
        prmRecord.broken = Failure("cannot open the board", result);
    prmStartLine.arrive_and_wait();

    VARIANT stampArg{};
    stampArg.vt = VT_DATE;
    stampArg.date = stamp;
    // Boards opened one after another poll spread over the period.
    Clock::time_point next =
        prmPlan.start + pollEvery * static_cast<long>(prmIndex) / static_cast<long>(prmPlan.boards.size());
    while (prmRecord.broken.empty())
    {
        std::this_thread::sleep_until(next);
        if (next >= prmPlan.end)
            break;
        next += pollEvery;
        const Clock::time_point asked = Clock::now();
        int32_t answer = 0;
        result = manager->CellNeedRefresh(cell.get(), prmPlan.day, board.leveling ? levelingHorizon : 1,
                                          stampArg, &answer);
        prmRecord.slowest =
            std::max(prmRecord.slowest, std::chrono::duration<double>(Clock::now() - asked).count());
        if (FAILED(result))
        {
            prmRecord.broken = Failure("CellNeedRefresh failed", result);
            break;
        }
        ++prmRecord.polls;
        prmRecord.refreshes += answer != 0 ? 1 : 0;
    }
    manager.Reset();
    CoUninitialize();
}

int Measure(double prmSeconds, int prmBoards)
{
    const GeneratedPlant plant(cells, kanbans);
    BenchServer server;
    // The first call loads the plant, and 200 boards open at once.
    const Clock::time_point loadStart = Clock::now();
    const ComPtr<IOstrelManager> manager = server.StartOn(plant, BenchServer::LargePlantSettings(300s));
    if (!manager)
        return 1;
    const double loaded = std::chrono::duration<double>(Clock::now() - loadStart).count();
    const int pid = ServerProcess(OSTREL_PROGRAM, server.Work());
    if (pid == 0)
    {
        std::fprintf(stderr, "cannot find the server's process\n");
        server.TearDown();
        return 1;
    }
    std::printf("server (process %d) loaded the plant in %.2f s\n", pid, loaded);
    std::fflush(stdout);

    // What the server takes with nobody asking, for comparison.
    const double idleStart = ProcessorSeconds(pid);
    const Clock::time_point idleFrom = Clock::now();
    std::this_thread::sleep_for(pollEvery * 2);
    const double idleShare = 100.0 * (ProcessorSeconds(pid) - idleStart) /
                             std::chrono::duration<double>(Clock::now() - idleFrom).count();

    Plan plan;
    const std::string& date = plant.GetBoardDate();
    plan.day =
        DateVariant(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)));
    // Each cell has a Cell Leader Board open, then a Production Leveling Board, and so on round.
    const std::vector<plantgen::Cell>& plantCells = plant.GetPlant().cells;
    for (int index = 0; index < prmBoards; ++index)
    {
        const auto cell = static_cast<std::size_t>(index) % plantCells.size();
        const bool leveling = (static_cast<std::size_t>(index) / plantCells.size()) % 2 == 1;
        plan.boards.push_back(Board{Utf8ToWide(plantCells[cell].code), leveling});
    }
    plan.seconds = prmSeconds;
    std::vector<Record> records(plan.boards.size());
    double cpuStart = 0;
    StartLine startLine(prmBoards, std::function<void()>(
                                       [&]
                                       {
                                           plan.start = Clock::now() + 100ms;
                                           plan.end =
                                               plan.start + std::chrono::duration_cast<Clock::duration>(
                                                                std::chrono::duration<double>(prmSeconds));
                                           std::this_thread::sleep_until(plan.start);
                                           cpuStart = ProcessorSeconds(pid);
                                       }));
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < plan.boards.size(); ++index)
        threads.emplace_back(RunBoard, index, std::ref(plan), std::ref(startLine), std::ref(records[index]));
    for (std::thread& thread : threads)
        thread.join();
    // Each board's last poll may come up to a period after the start of its last round.
    const double cpuEnd = ProcessorSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - plan.start).count();
    server.TearDown();

    long polls = 0;
    long refreshes = 0;
    double slowest = 0;
    int broken = 0;
    for (std::size_t index = 0; index < records.size(); ++index)
    {
        polls += records[index].polls;
        refreshes += records[index].refreshes;
        slowest = std::max(slowest, records[index].slowest);
        if (!records[index].broken.empty() && ++broken <= 5)
            std::printf("fault: board %zu: %s\n", index, records[index].broken.c_str());
    }
    const double share = 100.0 * (cpuEnd - cpuStart) / wall;
    std::printf(
        "%d boards (Cell Leader and Production Leveling, %zu cells) poll every %lld s for %.0f s: %ld polls "
        "(%.0f/s), %ld asked for a refresh, the slowest answer %.1f ms\n",
        prmBoards, std::min<std::size_t>(plantCells.size(), static_cast<std::size_t>(prmBoards)),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(pollEvery).count()),
        prmSeconds, polls, static_cast<double>(polls) / wall, refreshes, slowest * 1e3);
    std::printf("server's share of one core, idle before the boards opened  %6.2f %%\n", idleShare);
    std::printf("server's share of one core while polled  %.2f s of %.2f s  %6.2f %% (target %.1f %%)%s\n",
                cpuEnd - cpuStart, wall, share, targetPercent, share > targetPercent ? " !" : "");
    return broken == 0 && polls > 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 20.0;
    int boards = 200;
    if (!ReadDurationAndCount(argc, argv, "bench_polling [SECONDS [BOARDS]]", seconds, boards))
        return 2;
    return Measure(seconds, boards);
}
