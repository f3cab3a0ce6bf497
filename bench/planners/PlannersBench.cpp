// bench_planners [SECONDS]
//
// Fifty planners at once through the board server, started as its own process on a generated plant
// of 60 cells and 6,000 production kanbans, first on the SQL back end, then with the plant made an
// ERP database on the business-object back end: 40 cell leaders, each on a cell of its own, load
// their Cell Leader Board once and, as the client does, change their own kanban in a row, thinking
// 1 to 10 s before each change, each with the stamp the one before handed back: a hold, a release,
// a hold, a release onto a line (the release, then the placement with the stamp the release
// handed back), a move on the board's day, and on the business-object back end a completed
// quantity; after each change they poll their board, and reload it only after a refusal, when a
// change handed the board's own stamp back or when the poll answered 1. 10 planners show the whole
// plant's status board and reload it whenever their poll every 2 s answers 1. Each client is a
// thread with its own connection.
//
// Nobody else touches a leader's cell, so its every change is valid and its every board fresh. The
// figures, each against its target: the changes, the valid changes refused (0), the boards stale
// at birth (their poll right after the build answered 1; 0), the boards stale after their own
// change (the change handed the board's own stamp back, or the poll after it answered 1; 0), the
// lost updates (a board that does not show what the leader's accepted changes made of its kanban;
// 0), and the most a stamp (a board's, or one handed back by a change) lay ahead of the clock.
// Exit code 1 when a target is missed. SECONDS (default 180) is each back end's run.
#include "BenchCommandLine.h"
#include "BenchServer.h"

#include "program/tests/ManyPlanners.h"

#include "com/Utf.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
using namespace std::chrono_literals;

constexpr int cells = 60;
constexpr int kanbans = 6000;
constexpr int leaders = 40;
constexpr int planners = 10;

// One back end's run; false when a target was missed or the run could not be made.
bool Measure(const char* prmBackEnd, bool prmErp, double prmSeconds)
{
    BenchServer server;
    server.SetUp();
    server.RegisterServer();
    server.UseGeneratedPlant(cells, kanbans);
    if (prmErp)
        server.UseAsCompany("plant.db");
    ComPtr<IOstrelManager> manager;
    if (!::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        manager = server.Activate();
    if (!manager || FAILED(server.Connect(manager)))
    {
        std::fprintf(stderr, "%s: cannot start or connect the board server: %s\n", prmBackEnd,
                     WideToUtf8(BenchServer::TakeDescription()).c_str());
        server.TearDown();
        return false;
    }
    ManyPlannersRun run;
    run.cells = AllCells(manager);
    if (run.cells.size() > static_cast<std::size_t>(leaders))
        run.cells.resize(leaders);
    run.planners = planners;
    run.reasonCode = FirstReasonCode(manager);
    run.thinkLeast = 1s;
    run.thinkMost = 10s;
    run.poll = 2s;
    run.completions = prmErp;
    run.length = std::chrono::milliseconds(static_cast<long long>(prmSeconds * 1000));
    const ManyPlannersFigures figures = RunManyPlanners(run);
    server.TearDown();

    std::printf("%s: %d cell leaders and %d planners for %.0f s on %d cells and %d kanbans\n", prmBackEnd,
                figures.leaders, planners, prmSeconds, cells, kanbans);
    std::printf("  changes:                %ld (%ld accepted), %ld Cell Leader Boards, %ld status boards, "
                "%ld polls of the status boards\n",
                figures.changes, figures.accepted, figures.boards, figures.statusBoards, figures.polls);
    std::printf("  valid changes refused:  %ld (target 0)\n", figures.validRefused);
    std::printf("  boards stale at birth:  %ld (target 0)\n", figures.staleAtBirth);
    std::printf("  boards stale after their own change, nobody else on their cell: %ld (target 0)\n",
                figures.staleAfterOwnChange);
    std::printf("  lost updates:           %ld (target 0)\n", figures.lostUpdates);
    std::printf("  largest lead of a stamp over the clock: %.3f s\n",
                static_cast<double>(figures.mostLeadMillis) / 1000.0);
    bool met = figures.validRefused == 0 && figures.staleAtBirth == 0 && figures.staleAfterOwnChange == 0 &&
               figures.lostUpdates == 0 && figures.leaders == leaders;
    for (const auto& [code, count] : figures.failures)
    {
        std::printf("  failed 0x%08X: %ld %s\n", static_cast<unsigned>(code), count,
                    WideToUtf8(figures.firstDescription.at(code)).c_str());
        met = false;
    }
    for (const std::string& fault : figures.faults)
    {
        std::printf("  fault: %s\n", fault.c_str());
        met = false;
    }
    std::printf("  result: %s\n", met ? "PASS" : "FAIL");
    return met;
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 180.0;
    int unused = 1;
    if (!ReadDurationAndCount(argc, argv, "bench_planners [SECONDS]", seconds, unused))
        return 2;
    const bool sql = Measure("SQL back end", false, seconds);
    const bool erp = Measure("business-object back end", true, seconds);
    return sql && erp ? 0 : 1;
}
