// Board stamps against the real server and its real clock, on both back ends: a board built in the
// second of a change covers that change, and a change made in the second of a board makes that
// board stale. Another client changes a kanban (on the business-object back end, another ERP user
// with the ERP tool and a change-list pass), the board's own client polls and changes it.

#include "program/tests/BusinessObjectFixture.h"
#include "program/tests/SameSecondCase.h"

namespace
{

// L-BRK100/6 of ASM-1 on the board date.
SameSecondCase::Kanban DemoKanban()
{
    return {L"ASM-1", 2027, 3, 17, L"L-BRK100", 6, L"MAT"};
}

using SameSecondStampTest = BusinessObjectTest;

TEST_F(SameSecondStampTest, OnTheSqlBackEndABoardCoversTheChangesOfItsSecondAndNoLaterOne)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> board = Activate();
    ComPtr<IOstrelManager> other = Activate();
    ASSERT_EQ(Connect(board, L"ann"), S_OK);
    ASSERT_EQ(Connect(other, L"bob"), S_OK);
    const SameSecondCase sameSecond(board, DemoKanban());
    // The other client changes the kanban from a board of its own, fresh.
    sameSecond.ExpectBothDirections(
        [&](bool prmHold)
        { EXPECT_EQ(sameSecond.Hold(other, prmHold, sameSecond.BoardStamp(other)), S_OK); });
}

TEST_F(SameSecondStampTest, OnTheBusinessObjectBackEndABoardCoversThePassOfItsSecondAndNoLaterOne)
{
    ComPtr<IOstrelManager> board = ConnectDemoCompany();
    ASSERT_TRUE(board);
    // Another ERP user holds or releases the kanban, and the server takes it in with a pass.
    SameSecondCase(board, DemoKanban())
        .ExpectBothDirections(
            [&](bool prmHold)
            {
                Erp({"--company", "100", "set", "production-kanbans", "L-BRK100", "6",
                     prmHold ? "hold=10" : "hold=20", "reco=MAT"});
                Erp({"--company", "100", "clock", "step", "60"});
                EXPECT_EQ(board->ForceNetListRefresh(), S_OK) << WideToUtf8(TakeDescription());
            });
}

} // namespace
