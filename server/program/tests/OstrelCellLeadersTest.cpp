// Two cell leaders through the real server on the demo plant, each on a cell of their own, on both
// back ends, working as the client does: a leader goes on with the stamp each change hands back and
// reloads only when its poll answers 1. A change on another cell neither refuses a leader's next
// change nor makes the leader's board stale; a change on the leader's own cell still does.
#include "program/tests/BusinessObjectFixture.h"

#include "model/PDErrorCode.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

#include <functional>
#include <utility>

namespace
{

class CellLeadersTest : public BusinessObjectTest
{
protected:
    // A leader's client: its connection and the stamp of its board, as the client keeps it.
    struct Leader
    {
        ComPtr<IOstrelManager> manager;
        std::wstring cell;
        VARIANT stamp{};
    };
    Leader Connected(const std::wstring& prmUser, const std::wstring& prmCell)
    {
        Leader leader{Activate(), prmCell};
        EXPECT_TRUE(leader.manager);
        if (leader.manager)
        {
            EXPECT_EQ(Connect(leader.manager, prmUser, L"desk-" + prmUser), S_OK)
                << WideToUtf8(TakeDescription());
        }
        return leader;
    }
    static void Load(Leader& prmLeader)
    {
        const BStr cell(prmLeader.cell);
        BStr xml;
        ASSERT_EQ(prmLeader.manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
        prmLeader.stamp = DocumentStamp(xml.ToWide());
        ASSERT_EQ(prmLeader.stamp.vt, VT_DATE);
    }
    static int32_t Poll(const Leader& prmLeader)
    {
        const BStr cell(prmLeader.cell);
        int32_t stale = -1;
        EXPECT_EQ(prmLeader.manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, 17), 1, prmLeader.stamp,
                                                     &stale),
                  S_OK);
        return stale;
    }
    // The changes with the leader's stamp; an accepted one leaves its stamp handed back as the
    // board's, as the client keeps it.
    static HRESULT Hold(Leader& prmLeader, const wchar_t* prmKanban, int32_t prmSeqNo, bool prmOnHold)
    {
        const BStr id(prmKanban);
        const BStr reason(prmOnHold ? L"QLT" : L"");
        double duration = 0;
        int32_t unit = 0;
        int32_t status = 0;
        const HRESULT result = prmLeader.manager->HoldKanban(
            id.get(), prmSeqNo, reason.get(), prmOnHold ? 1 : 0, &prmLeader.stamp, &duration, &unit, &status);
        TakeErrorDetails();
        return result;
    }
    static HRESULT Place(Leader& prmLeader, const wchar_t* prmKanban, int32_t prmSeqNo, int32_t prmLine,
                         double prmSequence)
    {
        const BStr cell(prmLeader.cell);
        const BStr id(prmKanban);
        int32_t status = 0;
        const HRESULT result =
            prmLeader.manager->ScheduleKanban(cell.get(), DateVariant(2027, 3, 17), id.get(), prmSeqNo,
                                              prmLine, prmSequence, &prmLeader.stamp, &status);
        TakeErrorDetails();
        return result;
    }
    // On each back end in turn: leader A on ASM-1 and leader B on a cell, each with a client of their
    // own, both boards loaded; the server ended after the steps.
    void OnEachBackEnd(const std::wstring& prmCellOfB, const std::function<void(Leader&, Leader&)>& prmSteps)
    {
        Register();
        const std::pair<const char*, std::function<void()>> backEnds[] = {
            {"SQL", [this] { UseDemoPlant(); }}, {"business objects", [this] { UseDemoCompany(); }}};
        for (const auto& [name, use] : backEnds)
        {
            SCOPED_TRACE(name);
            use();
            Leader a = Connected(L"ann", L"ASM-1");
            Leader b = Connected(L"bob", prmCellOfB);
            if (a.manager && b.manager)
            {
                Load(a);
                Load(b);
                prmSteps(a, b);
            }
            EXPECT_EQ(servers_.front()->KillServer(), RPC_E_DISCONNECTED);
            servers_.clear();
        }
    }
};

// Leader A on ASM-1 holds L-BRK100:4; leader B on MCH-1 holds L-HSG300:4; A drags the held card onto
// line 1: the release, then the placement with the stamp the release handed back.
TEST_F(CellLeadersTest, AReleaseOntoALineGoesThroughWhateverAnotherCellChanged)
{
    OnEachBackEnd(L"MCH-1",
                  [](Leader& a, Leader& b)
                  {
                      ASSERT_EQ(Hold(a, L"L-BRK100", 4, true), S_OK);
                      ASSERT_EQ(Hold(b, L"L-HSG300", 4, true), S_OK);
                      EXPECT_EQ(Poll(a), 0) << "another cell's change shows on no board of ASM-1";
                      EXPECT_EQ(Hold(a, L"L-BRK100", 4, false), S_OK);
                      EXPECT_EQ(Place(a, L"L-BRK100", 4, 1, 2), S_OK);
                      EXPECT_EQ(Poll(a), 0) << "a board stale after its own changes alone";
                      EXPECT_EQ(Poll(b), 0);

                      // What the board shows after a reload: the kanban released, on line 1.
                      const std::wstring shown =
                          KanbanElement(Board(a.manager, 17), L"KanbanId=\"L-BRK100\" SeqNo=\"4\"");
                      EXPECT_NE(shown.find(L"FlowLine=\"1\""), std::wstring::npos) << WideToUtf8(shown);
                      EXPECT_NE(shown.find(L"OnHold=\"0\""), std::wstring::npos) << WideToUtf8(shown);
                  });
}

// Another leader on the same cell: the board that missed that change gets its own stamp back, its
// poll answers 1, and its next change of what the other changed is refused.
TEST_F(CellLeadersTest, AChangeOfTheBoardsOwnCellItMissedStillRefusesItsNextChangeOfIt)
{
    OnEachBackEnd(L"ASM-1",
                  [](Leader& a, Leader& b)
                  {
                      ASSERT_EQ(Hold(b, L"L-BRK100", 4, true), S_OK);
                      const VARIANT board = a.stamp;
                      ASSERT_EQ(Hold(a, L"L-BRK100", 3, true), S_OK) << "a change of another kanban";
                      EXPECT_EQ(a.stamp.date, board.date) << "the board's own stamp back";
                      EXPECT_EQ(Poll(a), 1);
                      EXPECT_EQ(Hold(a, L"L-BRK100", 4, false), PD_E_KANBAN_CHANGED);
                      EXPECT_EQ(Place(a, L"L-BRK100", 4, 1, 2), PD_E_KANBAN_CHANGED);
                  });
}

} // namespace
