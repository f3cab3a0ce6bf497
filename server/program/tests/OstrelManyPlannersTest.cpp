// Many cell leaders at once through the real server, on a generated plant, on both back ends: each
// loads the Cell Leader Board of a cell of its own once and changes its own kanban again and again
// with the stamp each change hands back, as the client does. Nobody else touches those cells, so no
// board may be stale at birth or after its own change and no change may be refused, however many
// changes the other cells make meanwhile; no change may be lost, and the stamps keep to the clock.
// Among fifty clients a change and a board in one second still meet as they do on a quiet server.
#include "program/tests/BusinessObjectFixture.h"
#include "program/tests/ManyPlanners.h"
#include "program/tests/SameSecondCase.h"

#include "com/Utf.h"

#include <chrono>
#include <iostream>

namespace
{

using namespace std::chrono_literals;

// How long the clients run. The server runs its calls one at a time, and a sanitizer slows each
// several times over: on the business-object back end, where every change is written through to the
// ERP's components (under the sanitizer too), the thread sanitizer's server let each of forty leaders
// make one change in 6 s, and answered the same-second case's change and board within one second only
// once the clients had stopped (11 s against the 6 s run, 34 s against a 30 s one).
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
constexpr std::chrono::seconds theRunLength{30};
constexpr std::chrono::seconds theErpUserRunLength{60};
constexpr bool theSanitized = true;
#else
constexpr std::chrono::seconds theRunLength{6};
// The ERP user's changes come in with the pass every 5 s: a few rounds of them.
constexpr std::chrono::seconds theErpUserRunLength{20};
constexpr bool theSanitized = false;
#endif

class ManyPlannersTest : public BusinessObjectTest
{
protected:
    // The server on a generated plant of so many cells, a hundred kanbans each, connected; on the
    // business-object back end the plant made the ERP company.
    // A pass rate (seconds) replaces the configuration's, so that the ERP's own changes come in
    // within a short run.
    ComPtr<IOstrelManager> ConnectGeneratedPlant(int prmCells, bool prmBusinessObjects, int prmPassRate = 0)
    {
        Register();
        UseGeneratedPlant(prmCells, 100 * prmCells);
        if (prmBusinessObjects)
            UseAsCompany("plant.db");
        if (prmPassRate > 0)
        {
            EXPECT_TRUE(SetPassRate(Work() + "/Ostrel.ini", prmPassRate));
        }
        ComPtr<IOstrelManager> manager = Activate();
        if (manager && Connect(manager) != S_OK)
        {
            ADD_FAILURE() << WideToUtf8(TakeDescription());
            manager.Reset();
        }
        return manager;
    }
    // Leaders on the first cells of the plant. Each changes about ten times a second: hundreds of
    // changes a second in the plant, each stamp still a millisecond of its own.
    static ManyPlannersRun LeadersRun(const ComPtr<IOstrelManager>& prmManager, std::size_t prmLeaders,
                                      bool prmBusinessObjects)
    {
        ManyPlannersRun run;
        run.cells = AllCells(prmManager);
        EXPECT_GT(run.cells.size(), prmLeaders);
        run.cells.resize(prmLeaders);
        run.reasonCode = FirstReasonCode(prmManager);
        EXPECT_FALSE(run.reasonCode.empty());
        run.thinkLeast = 50ms;
        run.thinkMost = 150ms;
        run.length = theRunLength;
        run.completions = prmBusinessObjects;
        return run;
    }
    static void ExpectEveryLeaderServed(const ManyPlannersFigures& prmFigures, int prmLeastLeaders)
    {
        for (const std::string& fault : prmFigures.faults)
            ADD_FAILURE() << fault;
        for (const auto& [code, count] : prmFigures.failures)
            ADD_FAILURE() << count << " calls failed with 0x" << std::hex << code << ": "
                          << WideToUtf8(prmFigures.firstDescription.at(code));
        EXPECT_GE(prmFigures.leaders, prmLeastLeaders) << "leaders with a kanban of their own to change";
        // Only a floor, so that the run did make boards follow changes: how many a leader makes in
        // the run's seconds depends on the back end, the machine and its load (ten a second each on
        // the SQL back end of an idle one, one every two seconds on the ERP's of a busy one).
        EXPECT_GE(prmFigures.accepted, prmFigures.leaders) << prmFigures.changes << " changes";
        EXPECT_EQ(prmFigures.validRefused, 0) << "of " << prmFigures.changes << " valid changes";
        EXPECT_EQ(prmFigures.staleAtBirth, 0) << "of " << prmFigures.boards << " boards";
        EXPECT_EQ(prmFigures.staleAfterOwnChange, 0) << "of " << prmFigures.accepted << " accepted changes";
        EXPECT_EQ(prmFigures.lostUpdates, 0) << "of " << prmFigures.boards << " boards";
        EXPECT_LE(prmFigures.mostLeadMillis, 100) << "a stamp ahead of the clock";
        std::cout << prmFigures.leaders << " leaders: " << prmFigures.changes << " changes ("
                  << prmFigures.accepted << " accepted), " << prmFigures.boards << " boards, largest lead "
                  << prmFigures.mostLeadMillis << " ms\n";
    }

    // Forty leaders and ten planners on 44 cells, and meanwhile both ways of the same second on a
    // spare cell: a board's client and another client, each with a connection of its own, the
    // other holding or releasing a kanban of that cell from a fresh board of its own.
    void ExpectSameSecondAmongFifty(bool prmBusinessObjects)
    {
        const ComPtr<IOstrelManager> manager = ConnectGeneratedPlant(44, prmBusinessObjects);
        ASSERT_TRUE(manager);
        ManyPlannersRun run = LeadersRun(manager, 40, prmBusinessObjects);
        // The ERP takes a few dozen writes a second on a busy machine: leaders that asked for more
        // would keep a queue at the update lock, and no change would come back within its second.
        if (prmBusinessObjects)
        {
            run.thinkLeast = 1s;
            run.thinkMost = 3s;
        }
        // The sanitizer's ERP takes a few writes a second on a busy machine, and a planner's whole
        // plant board every two seconds would keep the server's queue full as well.
        if (prmBusinessObjects && theSanitized)
        {
            run.thinkLeast = 2s;
            run.thinkMost = 6s;
            run.poll = 10s;
        }
        run.planners = 10;
        const std::vector<std::wstring> cells = AllCells(manager);
        SameSecondCase::Kanban spare{L"", run.year, run.month, run.day, L"", 0, run.reasonCode};
        for (std::size_t cell = run.cells.size(); cell < cells.size() && spare.id.empty(); ++cell)
        {
            if (const std::optional<KanbanKey> kanban = ChangeableKanban(manager, cells[cell], run))
            {
                spare.cell = cells[cell];
                spare.id = kanban->id;
                spare.seqNo = kanban->seqNo;
            }
        }
        ASSERT_FALSE(spare.id.empty()) << "no spare cell with a kanban to change";
        const ComPtr<IOstrelManager> board = Activate();
        const ComPtr<IOstrelManager> other = Activate();
        ASSERT_EQ(Connect(board, L"ann", L"desk-ann"), S_OK);
        ASSERT_EQ(Connect(other, L"bob", L"desk-bob"), S_OK);
        const SameSecondCase sameSecond(board, spare);
        run.alongside = [&]
        {
            sameSecond.ExpectBothDirections(
                [&](bool prmHold)
                { EXPECT_EQ(sameSecond.Hold(other, prmHold, sameSecond.BoardStamp(other)), S_OK); });
        };
        ExpectEveryLeaderServed(RunManyPlanners(run), 30);
    }
};

TEST_F(ManyPlannersTest, OnTheSqlBackEndNoLeaderSeesItsBoardStaleOrItsChangeRefused)
{
    const ComPtr<IOstrelManager> manager = ConnectGeneratedPlant(30, false);
    ASSERT_TRUE(manager);
    ExpectEveryLeaderServed(RunManyPlanners(LeadersRun(manager, 20, false)), 15);
}

TEST_F(ManyPlannersTest, OnTheBusinessObjectBackEndNoLeaderSeesItsBoardStaleOrItsChangeRefused)
{
    const ComPtr<IOstrelManager> manager = ConnectGeneratedPlant(30, true);
    ASSERT_TRUE(manager);
    ExpectEveryLeaderServed(RunManyPlanners(LeadersRun(manager, 20, true)), 15);
}

// Another ERP user changes rows of the leaders' cells while they work (holds and releases, reasons,
// lines, days, quantities, the leaders' own kanbans among them): none of its values is replaced by
// a leader's change from a board that never showed it, and no board that shows otherwise than the
// server holds polls 0.
TEST_F(ManyPlannersTest, BesideAnErpUserNoneOfItsValuesIsLostAndNoBoardIsStaleWithoutItsPollSayingSo)
{
    const ComPtr<IOstrelManager> manager = ConnectGeneratedPlant(30, true, 5);
    ASSERT_TRUE(manager);
    ManyPlannersRun run = LeadersRun(manager, 20, true);
    // A few changes a second in all, so that the ERP user's changes meet boards that are seconds old.
    run.thinkLeast = 500ms;
    run.thinkMost = 1500ms;
    run.length = theErpUserRunLength;
    ErpUserRun erpUser;
    erpUser.database = Work() + "/plant.db";
    erpUser.reasonCodes = AllReasonCodes(manager);
    run.erpUser = erpUser;
    const ManyPlannersFigures figures = RunManyPlanners(run);
    ExpectEveryLeaderServed(figures, 15);
    EXPECT_GT(figures.erpReached, 0) << "of " << figures.erpChanges << " ERP user's changes";
    EXPECT_EQ(figures.erpLost, 0) << "of " << figures.erpChanges << " ERP user's changes";
    EXPECT_EQ(figures.staleUnflagged, 0) << "of " << figures.erpReached << " changes that reached the server";
    std::cout << figures.erpChanges << " ERP user's changes, " << figures.erpReached
              << " reached the server\n";
}

TEST_F(ManyPlannersTest, OnTheSqlBackEndABoardAmongFiftyClientsCoversTheChangesOfItsSecondOnly)
{
    ExpectSameSecondAmongFifty(false);
}

TEST_F(ManyPlannersTest, OnTheBusinessObjectBackEndABoardAmongFiftyClientsCoversTheChangesOfItsSecondOnly)
{
    ExpectSameSecondAmongFifty(true);
}

} // namespace
