// The ERP's own users change the plant between a leader's load and change, through the ERP's tool.
// Whatever the server learns of such a change (a write-back's check, a read-back after a write, the
// change-list pass), every board that shows it polls 1 afterwards; no change from a board that never
// showed it replaces it; and a change that took it in hands the board its own stamp back.
#include "program/tests/ErpPlantFixture.h"

#include "model/PDErrorCode.h"

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace
{

// A change an ERP user makes with the tool, and what of it the ERP must still hold afterwards: the
// fields of the row `erpsim get` prints (production kanban: "KBID SEQ"; schedule: "KBID SEQ SSEQ").
struct ErpUserChange
{
    const char* what;
    std::vector<std::string> set;
    std::vector<std::string> row;
    std::vector<std::string> kept;
};

// A leader's change from a board loaded before the ERP user's; prmStamp is the board's stamp and
// takes what each call hands back, as the client keeps it.
struct LeaderChange
{
    const char* what;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, Variant&)> make;
    std::vector<ErpUserChange> erp;
};

HRESULT Place(const ComPtr<IOstrelManager>& prmManager, Variant& prmStamp, const wchar_t* prmKanban,
              int32_t prmSeqNo, int32_t prmFlowLine, double prmProdSeq)
{
    return ErpPlantTest::Schedule(prmManager, prmStamp, L"ASM-1", 17, prmKanban, prmSeqNo, prmFlowLine,
                                  prmProdSeq);
}

// What another ERP user does to L-BRK100:4 (40 pieces, released, all of it on line 2 of 03/17).
const std::vector<ErpUserChange> theChangesOfAReleasedKanban = {
    {"held with QLT",
     {"set", "production-kanbans", "L-BRK100", "4", "hold=10", "reco=QLT"},
     {"production-kanbans", "L-BRK100", "4"},
     {"hold=10", "reco=QLT"}},
    {"moved to line 1",
     {"set", "schedules", "L-BRK100", "4", "1", "flln=1"},
     {"schedules", "L-BRK100", "4", "1"},
     {"flln=1"}},
    {"moved to 03/18",
     {"set", "schedules", "L-BRK100", "4", "1", "sdat=2027-03-18"},
     {"schedules", "L-BRK100", "4", "1"},
     {"sdat=2027-03-18"}},
};
// And to L-BRK110:6 (30 pieces, on hold for MAT, its schedule off the lines on 03/22).
const std::vector<ErpUserChange> theChangesOfAHeldKanban = {
    {"its reason made ENG",
     {"set", "production-kanbans", "L-BRK110", "6", "reco=ENG"},
     {"production-kanbans", "L-BRK110", "6"},
     {"hold=10", "reco=ENG"}},
    {"released",
     {"set", "production-kanbans", "L-BRK110", "6", "hold=20"},
     {"production-kanbans", "L-BRK110", "6"},
     {"hold=20"}},
};

const LeaderChange theLeaderChanges[] = {
    {"placed at 3 on line 1", [](const auto& m, Variant& t) { return Place(m, t, L"L-BRK100", 4, 1, 3); },
     theChangesOfAReleasedKanban},
    {"5 reported on line 2",
     [](const auto& m, Variant& t) { return ErpPlantTest::Booked(m, t, L"L-BRK100", 4, 5, 2); },
     theChangesOfAReleasedKanban},
    {"held with MAT",
     [](const auto& m, Variant& t) { return ErpPlantTest::Hold(m, t, L"L-BRK100", 4, L"MAT", 1); },
     theChangesOfAReleasedKanban},
    {"held with TOL",
     [](const auto& m, Variant& t) { return ErpPlantTest::Hold(m, t, L"L-BRK110", 6, L"TOL", 1); },
     theChangesOfAHeldKanban},
    {"released", [](const auto& m, Variant& t) { return ErpPlantTest::Hold(m, t, L"L-BRK110", 6, L"", 0); },
     theChangesOfAHeldKanban},
    // As the client drops a held card onto a line: the release, then the placement with the stamp
    // the release handed back.
    {"released onto line 1",
     [](const auto& m, Variant& t)
     {
         const HRESULT released = ErpPlantTest::Hold(m, t, L"L-BRK110", 6, L"", 0);
         return FAILED(released) ? released : Place(m, t, L"L-BRK110", 6, 1, 3);
     },
     theChangesOfAHeldKanban},
};

class ErpUsersTest : public ErpPlantTest, public testing::WithParamInterface<LeaderChange>
{
protected:
    static double StampOf(const Variant& prmStamp) { return prmStamp.date; }
    int32_t Poll(const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp, int prmDay = 17)
    {
        const BStr cell(L"ASM-1");
        int32_t stale = -1;
        EXPECT_EQ(prmManager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, prmDay), 1, prmStamp, &stale),
                  S_OK)
            << WideToUtf8(TakeDescription());
        return stale;
    }
    static std::string ErpRow(const std::vector<std::string>& prmRow)
    {
        std::vector<std::string> args = {"--company", "100", "get"};
        args.insert(args.end(), prmRow.begin(), prmRow.end());
        return RunProgram(ERPSIM_PROGRAM, args).out;
    }
};

void PrintTo(const LeaderChange& prmChange, std::ostream* prmOut)
{
    *prmOut << prmChange.what;
}

std::string NameOf(const testing::TestParamInfo<LeaderChange>& prmInfo)
{
    return std::regex_replace(prmInfo.param.what, std::regex("[^A-Za-z0-9]"), "_");
}

} // namespace

// A leader's board of ASM-1 on 03/17, loaded before an ERP user's change of a kanban it shows. The
// leader's change of that kanban is refused, or accepted with the board's own stamp handed back; the
// board's poll then answers 1, its next change of the kanban is refused, and the ERP keeps what its
// user set. A change that never met the ERP user's (a hold, beside a schedule moved in the ERP) may
// go through with a new stamp: the next pass brings the ERP's change, and then the same holds.
TEST_P(ErpUsersTest, ABoardThatNeverShowedAnErpUsersChangeNeverReplacesIt)
{
    const LeaderChange& leader = GetParam();
    for (const ErpUserChange& erp : leader.erp)
    {
        SCOPED_TRACE(erp.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        const BStr cell(L"ASM-1");
        BStr xml;
        ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
        const Variant loaded(DocumentStamp(xml.ToWide()));
        ASSERT_EQ(loaded.vt, VT_DATE);
        std::vector<std::string> set = {"--company", "100"};
        set.insert(set.end(), erp.set.begin(), erp.set.end());
        Erp(set);

        Variant board = loaded;
        const HRESULT result = leader.make(manager, board);
        TakeDescription();
        if (SUCCEEDED(result) && StampOf(board) != StampOf(loaded))
        {
            // The change met nothing of the ERP user's: the next pass brings it.
            ForceChangeListPass(manager);
        }
        EXPECT_EQ(Poll(manager, board), 1) << "the board shows what the server no longer holds";
        Variant again = board;
        EXPECT_TRUE(FAILED(leader.make(manager, again))) << "the stale board's change went through";
        TakeDescription();
        const std::string row = ErpRow(erp.row);
        for (const std::string& field : erp.kept)
            EXPECT_NE((" " + row + " ").find(" " + field + " "), std::string::npos)
                << "the ERP user's " << field << " was replaced: " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(EachLeaderChange, ErpUsersTest, testing::ValuesIn(theLeaderChanges), NameOf);

// A completed quantity shows wherever its kanban does: on every day while it is held, and on the day
// of its other open schedule. Each board of the kanban's cell whose document it changed polls 1.
TEST_F(ErpPlantTest, ACompletedQuantityReachesThePollOfEveryBoardThatShowsTheKanban)
{
    struct Case
    {
        const char* what;
        const wchar_t* cell;
        const wchar_t* kanban;
        int32_t seqNo;
        int32_t flowLine;
        std::vector<int> days;
    };
    // L-BRK110:6 (30 pieces, status 10) is held: every day's board shows it. OT-5102B:1 has 40 pieces
    // on 03/19 and 40 on 03/22 of ASM-2; the board of 03/19 shows it.
    const Case cases[] = {
        {"a held kanban", L"ASM-1", L"L-BRK110", 6, 1, {17, 18, 19, 22, 23}},
        {"a kanban of two open schedules", L"ASM-2", L"OT-5102B", 1, 1, {17, 19, 22}},
    };
    static const std::wregex stamp(L" TimeStamp=\"[^\"]*\"");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        const BStr cell(c.cell);
        struct Board
        {
            int day;
            std::wstring document;
            Variant stamp;
        };
        std::vector<Board> boards;
        const auto document = [&](int prmDay)
        {
            BStr xml;
            EXPECT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, prmDay), xml.Out()), S_OK);
            return xml.ToWide();
        };
        for (int day : c.days)
        {
            const std::wstring shown = document(day);
            boards.push_back({day, std::regex_replace(shown, stamp, L""), Variant(DocumentStamp(shown))});
        }
        // The leader of the board date reports; the other boards are other leaders'.
        Variant mine = boards.front().stamp;
        ASSERT_EQ(Booked(manager, mine, c.kanban, c.seqNo, 5, c.flowLine), S_OK)
            << WideToUtf8(TakeDescription());
        int changed = 0;
        for (const Board& board : boards)
        {
            SCOPED_TRACE(board.day);
            if (board.day == boards.front().day ||
                std::regex_replace(document(board.day), stamp, L"") == board.document)
                continue;
            ++changed;
            int32_t stale = -1;
            ASSERT_EQ(
                manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, board.day), 1, board.stamp, &stale),
                S_OK);
            EXPECT_EQ(stale, 1) << "its document changed, its poll says nothing";
        }
        EXPECT_GE(changed, 1) << "no other board shows the kanban";
    }
}

// What the change-list pass brings of a schedule reaches the board that shows it: a late schedule
// stands on the board date's board, a held kanban on every day's.
TEST_F(ErpPlantTest, APassBringsAScheduleChangeToEveryBoardThatShowsItsKanban)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> set;
    };
    // L-BRK100:5 is late: its schedule stands on line 2 of 03/16. L-BRK110:6 is held, its schedule
    // off the lines on 03/22.
    const Case cases[] = {
        {"a late schedule moved to line 1", {"set", "schedules", "L-BRK100", "5", "1", "flln=1"}},
        {"a held kanban's schedule moved to 03/23",
         {"set", "schedules", "L-BRK110", "6", "1", "sdat=2027-03-23"}},
    };
    ComPtr<IOstrelManager> manager = Restart(true);
    ASSERT_TRUE(manager);
    const BStr cell(L"ASM-1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BStr xml;
        ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
        const Variant board(DocumentStamp(xml.ToWide()));
        std::vector<std::string> set = {"--company", "100"};
        set.insert(set.end(), c.set.begin(), c.set.end());
        Erp(set);
        ForceChangeListPass(manager);
        int32_t stale = -1;
        ASSERT_EQ(manager->CellNeedRefresh(cell.get(), DateVariant(2027, 3, 17), 1, board, &stale), S_OK);
        EXPECT_EQ(stale, 1);
    }
}

// An ERP user moves a kanban with its schedule to a cell whose line balances lack the schedule's:
// the pass takes the schedule in without a line balance, with the other changes of the pass, the
// next start takes it in the same way (no refusal of the whole plant), and the log names it.
TEST_F(ErpPlantTest, AScheduleWhoseLineBalanceItsCellLacksIsTakenAsTheNextStartTakesIt)
{
    // L-CAL210:3 stands on line 1 of ASM-2 on 03/19 at C2; ASM-1 has A1, A2 and A3 only.
    scope_ = {{L"ASM-1", L"ASM-2"}, {17, 19}, {{L"L-CAL210", 3}, {L"L-BRK100", 4}}};
    const char* const named =
        "L-CAL210:3:1 names the line balance \"C2\", which the production cell ASM-1 lacks";
    ComPtr<IOstrelManager> manager = Restart(true);
    ASSERT_TRUE(manager);
    Erp({"--company", "100", "set", "production-kanbans", "L-CAL210", "3", "cell=ASM-1"});
    Erp({"--company", "100", "set", "schedules", "L-CAL210", "3", "1", "cell=ASM-1"});
    Erp({"--company", "100", "set", "schedules", "L-BRK100", "4", "1", "flln=1"});
    ForceChangeListPass(manager);
    const std::map<std::string, std::wstring> passed = Shown(manager);
    const std::wstring kanban = L"KanbanId=\"L-CAL210\" SeqNo=\"3\"";
    EXPECT_NE(passed.at("ASM-1 CLB 19").find(kanban), std::wstring::npos) << "the pass did not take it in";
    EXPECT_EQ(passed.at("ASM-2 CLB 19").find(kanban), std::wstring::npos);
    EXPECT_NE(KanbanElement(passed.at("ASM-1 CLB 17"), L"KanbanId=\"L-BRK100\" SeqNo=\"4\"")
                  .find(L"FlowLine=\"1\""),
              std::wstring::npos)
        << "the pass left another change out";
    EXPECT_NE(ReadFile(Work() + "/PDLog.txt").find(named), std::string::npos);

    manager = Restart(false);
    ASSERT_TRUE(manager);
    EXPECT_EQ(Differences(passed, Shown(manager)), "") << "the next start takes it otherwise";
    EXPECT_NE(ReadFile(Work() + "/PDLog.txt").find(named), std::string::npos);
}

// The ERP holds a duration to more digits than its change list carries: the pass and the next start
// take it as one figure, on every board and in the dump.
TEST_F(ErpPlantTest, APassAndTheNextStartTakeAScheduleDurationAsOneFigure)
{
    // OT-5102B:1 has two open schedules on ASM-2: 40 pieces on 03/19 and 40 on 03/22.
    scope_ = {{L"ASM-2"}, {17, 19, 22, 23}, {{L"OT-5102B", 1}}};
    ComPtr<IOstrelManager> manager = Restart(true);
    ASSERT_TRUE(manager);
    for (const char* seqNo : {"1", "2"})
        Erp({"--company", "100", "set", "schedules", "OT-5102B", "1", seqNo, "dutn=4.826000000000001"});
    ForceChangeListPass(manager);
    const std::map<std::string, std::wstring> passed = Shown(manager);
    EXPECT_NE(KanbanElement(passed.at("ASM-2 CLB 19"), L"KanbanId=\"OT-5102B\" SeqNo=\"1\"")
                  .find(L"Duration=\"4.826"),
              std::wstring::npos)
        << "the pass did not take the duration";
    manager = Restart(false);
    ASSERT_TRUE(manager);
    EXPECT_EQ(Differences(passed, Shown(manager)), "");
}
