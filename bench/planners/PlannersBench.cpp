// bench_planners [SECONDS]
//
// Fifty planners at once through the board server, started as its own process on a generated plant
// of 60 cells and 6,000 production kanbans, first on the SQL back end, then with the plant made an
// ERP database on the business-object back end, and then there again with an ERP user beside them:
// 40 cell leaders, each on a cell of its own, load their Cell Leader Board once and, as the client
// does, change their own kanban in a row, thinking 1 to 10 s before each change, each with the
// stamp the one before handed back: a hold, a release, a hold, a release onto a line (the release,
// then the placement with the stamp the release handed back), a move on the board's day, and on the
// business-object back end a completed quantity; after each change they poll their board, and
// reload it only after a refusal, when a change handed the board's own stamp back or when the poll
// answered 1. 10 planners show the whole plant's status board and reload it whenever their poll
// every 2 s answers 1. Each client is a thread with its own connection.
//
// In the first two runs nobody else touches a leader's cell, so its every change is valid and its
// every board fresh. In the third an ERP user changes rows of the leaders' cells in the ERP as the
// ERP tool does (holds and releases, reasons, flow lines and days of schedules, quantities, the
// leaders' own kanbans among them; five cells a round, each change awaited until the server's
// document shows it), and the server follows the ERP's change list every 5 s. The figures, each
// against its target: the changes, the valid changes refused (0), the boards stale at birth (their
// poll right after the build answered 1; 0), the boards stale after their own change (the change
// handed the board's own stamp back, or the poll after it answered 1; 0), the lost updates (a board
// that does not show what the leader's accepted changes made of its kanban; 0), and the most a stamp
// (a board's, or one handed back by a change) lay ahead of the clock; with the ERP user also its
// changes and how many reached the server, its values a leader's change from a board that never
// showed them replaced (0), and the boards stale without their poll saying so (0); ManyPlanners.h
// defines each. The verdict is the targets' and the calls': a failed call or an unreadable board
// fails the run, the number of leaders that found a kanban to change does not. Exit code 1 when a
// target is missed. SECONDS (default 180) is each run's length.
#include "BenchCommandLine.h"
#include "BenchServer.h"

#include "program/tests/ManyPlanners.h"

#include "com/Utf.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

constexpr int cells = 60;
constexpr int kanbans = 6000;
constexpr int leaders = 40;
constexpr int planners = 10;
// The change-list pass of the run with an ERP user, in seconds: its changes reach the server
// within the run.
constexpr int erpPass = 5;

struct Run
{
    const char* name;
    bool erp;
    bool erpUser;
    std::optional<ManyPlannersFigures> figures;
};

// One run; none when it could not be made.
std::optional<ManyPlannersFigures> Measure(const Run& prmRun, double prmSeconds)
{
    BenchServer server;
    server.SetUp();
    server.RegisterServer();
    server.UseGeneratedPlant(cells, kanbans);
    if (prmRun.erp)
        server.UseAsCompany("plant.db");
    if (prmRun.erpUser && !SetPassRate(server.Work() + "/Ostrel.ini", erpPass))
        std::fprintf(stderr, "%s: the configuration names no change-list pass rate\n", prmRun.name);
    ComPtr<IOstrelManager> manager;
    if (!::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        manager = server.Activate();
    if (!manager || FAILED(server.Connect(manager)))
    {
        std::fprintf(stderr, "%s: cannot start or connect the board server: %s\n", prmRun.name,
                     WideToUtf8(BenchServer::TakeDescription()).c_str());
        server.TearDown();
        return std::nullopt;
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
    run.completions = prmRun.erp;
    run.length = std::chrono::milliseconds(static_cast<long long>(prmSeconds * 1000));
    if (prmRun.erpUser)
    {
        ErpUserRun erpUser;
        erpUser.database = server.Work() + "/plant.db";
        erpUser.reasonCodes = AllReasonCodes(manager);
        run.erpUser = erpUser;
    }
    const ManyPlannersFigures figures = RunManyPlanners(run);
    server.TearDown();
    return figures;
}

// A line of the table: the figure of each run, and its target.
void Row(const char* prmWhat, const std::vector<Run>& prmRuns,
         const std::function<std::string(const Run&)>& prmFigure, const char* prmTarget = "")
{
    std::printf("  %-58s", prmWhat);
    for (const Run& run : prmRuns)
        std::printf(" %20s", run.figures ? prmFigure(run).c_str() : "-");
    std::printf(" %8s\n", prmTarget);
}

std::string Count(long prmCount)
{
    return std::to_string(prmCount);
}

// The run's verdict: its targets met and nothing failed.
bool Met(const ManyPlannersFigures& prmFigures, bool prmErpUser)
{
    return prmFigures.validRefused == 0 && prmFigures.staleAtBirth == 0 &&
           prmFigures.staleAfterOwnChange == 0 && prmFigures.lostUpdates == 0 &&
           prmFigures.failures.empty() && prmFigures.faults.empty() &&
           (!prmErpUser || (prmFigures.erpLost == 0 && prmFigures.staleUnflagged == 0));
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 180.0;
    int unused = 1;
    if (!ReadDurationAndCount(argc, argv, "bench_planners [SECONDS]", seconds, unused))
        return 2;
    std::vector<Run> runs = {{"SQL", false, false, {}},
                             {"business objects", true, false, {}},
                             {"with an ERP user", true, true, {}}};
    for (Run& run : runs)
        run.figures = Measure(run, seconds);

    std::printf(
        "bench_planners: %d cell leaders and %d planners for %.0f s a run on %d cells and %d kanbans; "
        "the ERP user's run follows the ERP's change list every %d s\n",
        leaders, planners, seconds, cells, kanbans, erpPass);
    std::printf("  %-58s", "");
    for (const Run& run : runs)
        std::printf(" %20s", run.name);
    std::printf(" %8s\n", "target");
    const auto figure = [](const std::function<long(const ManyPlannersFigures&)>& prmField)
    { return [prmField](const Run& prmRun) { return Count(prmField(*prmRun.figures)); }; };
    Row("cell leaders with a kanban to change", runs, figure([](const auto& f) { return long{f.leaders}; }));
    Row("changes", runs, figure([](const auto& f) { return f.changes; }));
    Row("accepted", runs, figure([](const auto& f) { return f.accepted; }));
    Row("Cell Leader Boards read", runs, figure([](const auto& f) { return f.boards; }));
    Row("status boards read, polls of them", runs,
        [](const Run& prmRun)
        { return Count(prmRun.figures->statusBoards) + ", " + Count(prmRun.figures->polls); });
    Row("valid changes refused", runs, figure([](const auto& f) { return f.validRefused; }), "0");
    Row("boards stale at birth", runs, figure([](const auto& f) { return f.staleAtBirth; }), "0");
    Row("boards stale after their own change", runs,
        figure([](const auto& f) { return f.staleAfterOwnChange; }), "0");
    Row("lost updates of the leaders' own changes", runs, figure([](const auto& f) { return f.lostUpdates; }),
        "0");
    const auto erpOnly = [](const std::function<long(const ManyPlannersFigures&)>& prmField)
    {
        return [prmField](const Run& prmRun)
        { return prmRun.erpUser ? Count(prmField(*prmRun.figures)) : std::string("-"); };
    };
    Row("ERP user's changes", runs, erpOnly([](const auto& f) { return f.erpChanges; }));
    Row("  reached the server within the wait", runs, erpOnly([](const auto& f) { return f.erpReached; }));
    Row("  did not", runs, erpOnly([](const auto& f) { return f.erpUnreached; }));
    Row("ERP user's values lost", runs, erpOnly([](const auto& f) { return f.erpLost; }), "0");
    Row("boards stale without their poll saying so", runs,
        erpOnly([](const auto& f) { return f.staleUnflagged; }), "0");
    Row("largest lead of a stamp over the clock (s)", runs,
        [](const Run& prmRun)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f",
                          static_cast<double>(prmRun.figures->mostLeadMillis) / 1000.0);
            return std::string(text);
        });
    bool met = true;
    for (const Run& run : runs)
    {
        const bool runMet = run.figures && Met(*run.figures, run.erpUser);
        met = met && runMet;
        std::printf("  %s: %s\n", run.name, runMet ? "PASS" : "FAIL");
        if (!run.figures)
            continue;
        for (const auto& [code, count] : run.figures->failures)
            std::printf("    failed 0x%08X: %ld %s\n", static_cast<unsigned>(code), count,
                        WideToUtf8(run.figures->firstDescription.at(code)).c_str());
        for (const std::string& fault : run.figures->faults)
            std::printf("    fault: %s\n", fault.c_str());
    }
    std::printf("  result: %s\n", met ? "PASS" : "FAIL");
    return met ? 0 : 1;
}
