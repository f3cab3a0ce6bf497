// Twenty cell leaders at once through the real server, on a generated plant of 30 cells, on both
// back ends: each reloads the Cell Leader Board of a cell of its own and at once puts its own
// kanban on hold or releases it with that board's stamp. Nobody else touches those cells, so no
// board may be stale at birth and no change may be refused, however fast the boards follow
// changes anywhere in the plant; no change may be lost, and the stamps keep to the clock.
#include "program/tests/BusinessObjectFixture.h"
#include "program/tests/ManyPlanners.h"

#include "com/Utf.h"

#include <chrono>

namespace
{

using namespace std::chrono_literals;

// Under a sanitizer the server answers several times slower, and fewer changes get through in the
// same time; each is checked all the same.
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
constexpr long theLeastChangesPerLeader = 3;
#else
constexpr long theLeastChangesPerLeader = 10;
#endif

class ManyPlannersTest : public BusinessObjectTest
{
protected:
    void ExpectEveryLeaderServed(const ComPtr<IOstrelManager>& prmManager)
    {
        ASSERT_TRUE(prmManager);
        ManyPlannersRun run;
        run.cells = AllCells(prmManager);
        ASSERT_GE(run.cells.size(), 30u);
        run.cells.resize(20);
        run.reasonCode = FirstReasonCode(prmManager);
        ASSERT_FALSE(run.reasonCode.empty());
        // Each leader reloads and changes about ten times a second: hundreds of boards following
        // changes a second in the plant, each stamp still a millisecond of its own.
        run.thinkLeast = 50ms;
        run.thinkMost = 150ms;
        run.length = 6s;
        const ManyPlannersFigures figures = RunManyPlanners(run);

        for (const std::string& fault : figures.faults)
            ADD_FAILURE() << fault;
        for (const auto& [code, count] : figures.failures)
            ADD_FAILURE() << count << " calls failed with 0x" << std::hex << code << ": "
                          << WideToUtf8(figures.firstDescription.at(code));
        EXPECT_GE(figures.leaders, 15) << "leaders with a kanban of their own to change";
        EXPECT_GE(figures.accepted, theLeastChangesPerLeader * figures.leaders)
            << figures.changes << " changes";
        EXPECT_EQ(figures.validRefused, 0) << "of " << figures.changes << " valid changes";
        EXPECT_EQ(figures.staleAtBirth, 0) << "of " << figures.boards << " boards";
        EXPECT_EQ(figures.lostUpdates, 0) << "of " << figures.boards << " boards";
        EXPECT_LE(figures.mostLeadMillis, 100) << "a stamp ahead of the clock";
    }
};

TEST_F(ManyPlannersTest, OnTheSqlBackEndNoLeaderSeesItsBoardStaleOrItsChangeRefused)
{
    Register();
    UseGeneratedPlant(30, 3000);
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    ExpectEveryLeaderServed(manager);
}

TEST_F(ManyPlannersTest, OnTheBusinessObjectBackEndNoLeaderSeesItsBoardStaleOrItsChangeRefused)
{
    Register();
    UseGeneratedPlant(30, 3000);
    UseAsCompany("plant.db");
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
    ExpectEveryLeaderServed(manager);
}

} // namespace
