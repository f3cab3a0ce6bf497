// What leaves a board while it is open: an ERP user deletes a schedule or a kanban, or moves a kanban
// with its schedule to another cell, and the server learns of it through the change-list pass or
// through a leader's change that meets it. Every board whose document the change altered polls 1
// (the status boards of each cell and of the whole plant, the cell leaders' boards, the dependency
// boards), and a leader's change that met it is refused so that the board reloads onto what the
// server holds: what it then shows is what the pass and a restart show.
#include "program/tests/ErpPlantFixture.h"

#include "model/PDErrorCode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{

// One board as a client holds it: its document without its stamp, its stamp, and how it polls.
struct OpenBoard
{
    std::string name;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, BStr&)> load;
    std::function<HRESULT(const ComPtr<IOstrelManager>&, const Variant&, int32_t&)> poll;
    std::wstring shown = {};
    Variant stamp = {};
};

std::wstring WithoutStamp(const std::wstring& prmXml)
{
    static const std::wregex stamp(L" TimeStamp=\"[^\"]*\"");
    return std::regex_replace(prmXml, stamp, L"");
}

// The kanbans a dependency board lists, as its client sends them with its poll.
std::pair<std::wstring, std::wstring> KanbansOf(const std::wstring& prmXml)
{
    static const std::wregex kanban(L"<Kanban [^>]*? KanbanId=\"([^\"]*)\" SeqNo=\"([0-9]+)\"");
    std::wstring ids;
    std::wstring seqNos;
    for (std::wsregex_iterator pos(prmXml.begin(), prmXml.end(), kanban), end; pos != end; ++pos)
    {
        ids += (ids.empty() ? L"" : L",") + (*pos)[1].str();
        seqNos += (seqNos.empty() ? L"" : L",") + (*pos)[2].str();
    }
    return {ids, seqNos};
}

class WhatLeavesABoardTest : public ErpPlantTest
{
protected:
    // The status boards of each cell and of the whole plant in both views, the leaders' boards of
    // the cells on the days the cases touch, and the dependency boards of the kanbans they touch.
    std::vector<OpenBoard> Boards(const std::vector<std::pair<const wchar_t*, int32_t>>& prmTrees)
    {
        std::vector<OpenBoard> boards;
        for (int32_t mode : {0, 1})
        {
            for (const wchar_t* cell : {L"ASM-1", L"ASM-2", L"MCH-1", L""})
            {
                const std::wstring source(cell);
                boards.push_back(
                    {"KSB " + std::to_string(mode) + " " + (source.empty() ? "plant" : WideToUtf8(source)),
                     [=](const ComPtr<IOstrelManager>& prmManager, BStr& prmXml)
                     {
                         const BStr sources(source.c_str());
                         return prmManager->GenerateKSB(mode, 15, sources.get(), source.empty() ? 0 : 10,
                                                        prmXml.Out());
                     },
                     [=](const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp, int32_t& prmStale)
                     {
                         const BStr cells(source.c_str());
                         const BStr suppliers(L"");
                         return prmManager->KSBNeedRefresh(cells.get(), suppliers.get(), prmStamp,
                                                           source.empty() ? 3 : 1, 15, &prmStale);
                     }});
            }
        }
        for (const wchar_t* cell : {L"ASM-1", L"ASM-2"})
        {
            const std::wstring id(cell);
            for (int day : {17, 22, 23, 24, 29})
            {
                boards.push_back(
                    {"CLB " + WideToUtf8(id) + " " + std::to_string(day),
                     [=](const ComPtr<IOstrelManager>& prmManager, BStr& prmXml)
                     {
                         const BStr cellId(id.c_str());
                         return prmManager->GenerateCLB(cellId.get(), DateVariant(2027, 3, day),
                                                        prmXml.Out());
                     },
                     [=](const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp, int32_t& prmStale)
                     {
                         const BStr cellId(id.c_str());
                         return prmManager->CellNeedRefresh(cellId.get(), DateVariant(2027, 3, day), 1,
                                                            prmStamp, &prmStale);
                     }});
            }
        }
        for (const auto& [kanbanId, seqNo] : prmTrees)
        {
            const std::wstring id(kanbanId);
            auto listed = std::make_shared<std::pair<std::wstring, std::wstring>>();
            boards.push_back(
                {"KDB " + WideToUtf8(id),
                 [=](const ComPtr<IOstrelManager>& prmManager, BStr& prmXml)
                 {
                     const BStr kanban(id.c_str());
                     const HRESULT result = prmManager->GenerateKDB(kanban.get(), seqNo, prmXml.Out());
                     // The board polls for the kanbans it was loaded with.
                     if (SUCCEEDED(result) && listed->first.empty())
                         *listed = KanbansOf(prmXml.ToWide());
                     return result;
                 },
                 [=](const ComPtr<IOstrelManager>& prmManager, const Variant& prmStamp, int32_t& prmStale)
                 {
                     const BStr ids(listed->first.c_str());
                     const BStr seqNos(listed->second.c_str());
                     return prmManager->KanbanNeedRefresh(ids.get(), seqNos.get(), prmStamp, &prmStale);
                 }});
        }
        return boards;
    }

    // Loads every board; one that does not load (of a kanban that is gone) is closed.
    void Load(const ComPtr<IOstrelManager>& prmManager, std::vector<OpenBoard>& prmBoards)
    {
        std::vector<OpenBoard> open;
        for (OpenBoard& board : prmBoards)
        {
            BStr xml;
            if (FAILED(board.load(prmManager, xml)))
            {
                TakeDescription();
                continue;
            }
            board.shown = WithoutStamp(xml.ToWide());
            board.stamp = Variant(DocumentStamp(xml.ToWide()));
            open.push_back(board);
        }
        prmBoards = open;
    }

    // Every board whose document changed since it was loaded polls 1 (one whose document is as it
    // was may poll 1 too: the server reloads every board of a cell another ERP user changed); the
    // names of the boards that changed. prmNothing: nothing changed, and no board polls 1.
    std::vector<std::string> CheckPolls(const ComPtr<IOstrelManager>& prmManager,
                                        const std::vector<OpenBoard>& prmBoards, bool prmNothing = false)
    {
        std::vector<std::string> changed;
        for (const OpenBoard& board : prmBoards)
        {
            // A board of a kanban that is gone loads no more: it too shows what the server lacks.
            BStr xml;
            const HRESULT loaded = board.load(prmManager, xml);
            TakeDescription();
            const bool differs = FAILED(loaded) || WithoutStamp(xml.ToWide()) != board.shown;
            int32_t stale = -1;
            EXPECT_EQ(board.poll(prmManager, board.stamp, stale), S_OK)
                << board.name << ": " << WideToUtf8(TakeDescription());
            if (differs)
            {
                EXPECT_EQ(stale, 1) << board.name << ": its document changed, its poll says nothing";
            }
            if (prmNothing)
            {
                EXPECT_EQ(stale, 0) << board.name << ": nothing changed, its poll says it did";
            }
            if (differs)
                changed.push_back(board.name);
        }
        return changed;
    }

    static bool Has(const std::vector<std::string>& prmNames, const std::string& prmName)
    {
        return std::find(prmNames.begin(), prmNames.end(), prmName) != prmNames.end();
    }
};

} // namespace

// The ERP user's deletions and moves, each on a new demo company with every board open; the pass
// brings them. Every board that lost or gained a row, or shows a kanban that is gone, polls 1.
TEST_F(WhatLeavesABoardTest, APassBringsWhatLeftABoardToItsPoll)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> erp;
        // Boards that must be among those that changed: the case touches what it means to.
        std::vector<std::string> touched;
    };
    // OT-5102A:1 (released, 80 pieces on line 1 of 03/22) and OT-5103A:1 (empty, 03/29) are one-time
    // kanbans of ASM-1; L-BRK120:3 (empty, 03/24) is a replenishment kanban of ASM-1.
    const Case cases[] = {
        {"a released kanban's open schedule deleted",
         {{"delete", "schedules", "OT-5102A", "1", "1"}},
         {"KSB 0 ASM-1", "KSB 0 plant", "CLB ASM-1 22"}},
        {"a kanban deleted with its schedule",
         {{"delete", "schedules", "OT-5103A", "1", "1"}, {"delete", "production-kanbans", "OT-5103A", "1"}},
         {"KSB 0 ASM-1", "KSB 0 plant", "KDB OT-5103A"}},
        {"a replenishment kanban moved with its schedule to ASM-2",
         {{"set", "production-kanbans", "L-BRK120", "3", "cell=ASM-2"},
          {"set", "schedules", "L-BRK120", "3", "1", "cell=ASM-2", "lbid=C2"}},
         {"KSB 1 ASM-1", "KSB 1 ASM-2", "KSB 1 plant"}},
        {"a one-time kanban moved with its schedule to ASM-2",
         {{"set", "production-kanbans", "OT-5102A", "1", "cell=ASM-2"},
          {"set", "schedules", "OT-5102A", "1", "1", "cell=ASM-2", "lbid=C2"}},
         {"KSB 0 ASM-1", "KSB 0 ASM-2", "KSB 0 plant", "CLB ASM-1 22", "CLB ASM-2 22"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        std::vector<OpenBoard> boards = Boards({{L"OT-5102A", 1}, {L"OT-5103A", 1}, {L"OT-5101A", 1}});
        const std::size_t count = boards.size();
        Load(manager, boards);
        ASSERT_EQ(boards.size(), count) << "a board of the plant does not load";
        for (const std::vector<std::string>& change : c.erp)
        {
            std::vector<std::string> args = {"--company", "100"};
            args.insert(args.end(), change.begin(), change.end());
            Erp(args);
        }
        ForceChangeListPass(manager);
        const std::vector<std::string> changed = CheckPolls(manager, boards);
        for (const std::string& name : c.touched)
            EXPECT_TRUE(Has(changed, name)) << name << " shows nothing of the change";
        // A later pass that brings nothing leaves every board as the first pass left it.
        Load(manager, boards);
        ForceChangeListPass(manager);
        EXPECT_TRUE(CheckPolls(manager, boards, true).empty());
    }
}

// A leader's change from a board loaded before an ERP user deleted the schedule it works on: the
// server takes the deletion in as the pass would, every board that shows the kanban polls 1, and the
// change is refused as one another user overtook, so the board reloads. The reloaded board then
// shows what the pass and a restart show, and the leader's next change from it goes through.
TEST_F(WhatLeavesABoardTest, AChangeOverADeletedScheduleReloadsTheBoardsOntoWhatTheErpHolds)
{
    struct Case
    {
        const char* what;
        std::function<HRESULT(const ComPtr<IOstrelManager>&, Variant&)> make;
    };
    // L-BRK100:4: 40 pieces, released, on line 2 of 03/17.
    const Case cases[] = {
        {"placed on line 1", [](const auto& m, Variant& t)
         { return ErpPlantTest::Schedule(m, t, L"ASM-1", 17, L"L-BRK100", 4, 1, 3); }},
        {"5 reported on line 2",
         [](const auto& m, Variant& t) { return ErpPlantTest::Booked(m, t, L"L-BRK100", 4, 5, 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComPtr<IOstrelManager> manager = Restart(true);
        ASSERT_TRUE(manager);
        std::vector<OpenBoard> boards = Boards({});
        Load(manager, boards);
        Erp({"--company", "100", "delete", "schedules", "L-BRK100", "4", "1"});

        // The leader's board of ASM-1 on 03/17, loaded before the ERP user's deletion.
        const auto leader =
            std::find_if(boards.begin(), boards.end(),
                         [](const OpenBoard& prmBoard) { return prmBoard.name == "CLB ASM-1 17"; });
        ASSERT_NE(leader, boards.end());
        Variant board = leader->stamp;
        EXPECT_EQ(c.make(manager, board), PD_E_TRV_DIFFERS) << WideToUtf8(TakeDescription());
        const std::vector<std::string> changed = CheckPolls(manager, boards);
        EXPECT_TRUE(Has(changed, "CLB ASM-1 17"));
        EXPECT_TRUE(Has(changed, "KSB 1 ASM-1"));
        EXPECT_TRUE(Has(changed, "KSB 1 plant"));

        // What the board reloads is what the pass brings and what a restart loads.
        const std::map<std::string, std::wstring> taken = Shown(manager);
        ForceChangeListPass(manager);
        EXPECT_EQ(Differences(taken, Shown(manager)), "") << "the pass took in what the change had not";
        manager = Restart(false);
        ASSERT_TRUE(manager);
        EXPECT_EQ(Differences(taken, Shown(manager)), "") << "a restart shows another plant";

        // The leader's next try, from the reloaded board: L-BRK110:3 (released, line 1 of 03/18)
        // placed on line 2 of 03/17.
        const BStr cell(L"ASM-1");
        BStr xml;
        ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
        Variant reloaded(DocumentStamp(xml.ToWide()));
        EXPECT_EQ(ErpPlantTest::Schedule(manager, reloaded, L"ASM-1", 17, L"L-BRK110", 3, 2, 5), S_OK)
            << WideToUtf8(TakeDescription());
    }
}
