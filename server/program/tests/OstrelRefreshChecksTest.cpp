// The boards' polls through the manager: which change stamps make a board stale against the stamp
// of its document, how the lists of cells, suppliers and kanbans are read, and what is refused.

#include "program/OstrelArguments.h"
#include "program/tests/BoardPollFixture.h"

#include "model/PDErrorCode.h"
#include "model/PDKanban.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"

#include "base/tests/ZoneGuard.h"
#include "com/Bstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

// An answer: the code, the answer (-1 when none was written) and the error information's text.
struct Poll
{
    HRESULT code;
    int32_t stale;
    std::optional<std::wstring> error;
    bool operator==(const Poll&) const = default;
};

std::ostream& operator<<(std::ostream& prmStream, const Poll& prmPoll)
{
    prmStream << std::hex << prmPoll.code << std::dec << " stale " << prmPoll.stale << " error ";
    if (!prmPoll.error)
    {
        return prmStream << "none";
    }
    return prmStream << '"' << std::string(prmPoll.error->begin(), prmPoll.error->end()) << '"';
}

// Two cells C1 and C2 with a kanban each, and suppliers SUPA and SUPB, SUPA on two kanbans.
class RefreshCheckTest : public BoardPollTest
{
protected:
    void SetUp() override
    {
        BoardPollTest::SetUp();
        plant_.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").MixedCell(L"C2", L"CAL");
        plant_.ProductionKanban(L"K1", 1, L"A", L"C1").ProductionKanban(L"K2", 1, L"A", L"C2");
        plant_.SupplierKanban(L"S1", 1, L"A", L"SUPA").SupplierKanban(L"S2", 1, L"A", L"SUPB");
        plant_.SupplierKanban(L"S3", 1, L"A", L"SUPA");
        Connect();
    }

    Poll Cell(const wchar_t* prmCell, const VARIANT& prmDate, int32_t prmHorizon, const VARIANT& prmStamp)
    {
        const BStr cell(prmCell);
        int32_t stale = -1;
        const HRESULT code = manager_->CellNeedRefresh(cell.get(), prmDate, prmHorizon, prmStamp, &stale);
        return {code, stale, ErrorText()};
    }

    Poll KSB(const wchar_t* prmCells, const wchar_t* prmSuppliers, int64_t prmStamp, int32_t prmType)
    {
        const BStr cells(prmCells);
        const BStr suppliers(prmSuppliers);
        int32_t stale = -1;
        const HRESULT code =
            manager_->KSBNeedRefresh(cells.get(), suppliers.get(), Stamp(prmStamp), prmType, 0, &stale);
        return {code, stale, ErrorText()};
    }

    Poll Kanban(const wchar_t* prmIds, const wchar_t* prmSeqNos, int64_t prmStamp)
    {
        const BStr ids(prmIds);
        const BStr seqNos(prmSeqNos);
        int32_t stale = -1;
        const HRESULT code = manager_->KanbanNeedRefresh(ids.get(), seqNos.get(), Stamp(prmStamp), &stale);
        return {code, stale, ErrorText()};
    }

    PDProductionCell* ProductionCell(const wchar_t* prmCell)
    {
        return database_->FindProductionCell(prmCell);
    }
};

const Poll Fresh{S_OK, 0, std::nullopt};
const Poll Stale{S_OK, 1, std::nullopt};
const Poll Invalid{E_INVALIDARG, -1, std::nullopt};

Poll NoCell(const wchar_t* prmCell)
{
    return {PD_E_CELL_NOT_FOUND, -1, prmCell};
}

TEST_F(RefreshCheckTest, CellNeedRefreshComparesTheDaysOfItsHorizonAndTheCell)
{
    // A stamp sent as the document's text is UTC whatever the server's zone: read in this one it
    // would be five and a half hours early, and the board stale after every change it shows.
    const ZoneGuard zone("Asia/Kolkata");
    // C1's 03/05 changed at +10, C2 as a whole (a hold, say) at +20.
    ProductionCell(L"C1")->SetDayTimeStamp(TestDate(L"2024/03/05"), clock_.Stamp(10));
    ProductionCell(L"C2")->SetCellTimeStamp(clock_.Stamp(20));
    struct Case
    {
        const char* what;
        const wchar_t* cell;
        Variant date;
        int32_t horizon;
        Variant stamp;
        Poll answer;
    };
    const Case cases[] = {
        {"a day changed at the board's stamp", L"C1", Day(L"2024/03/04"), 2, Stamp(10), Fresh},
        {"a day changed a second later", L"C1", Day(L"2024/03/04"), 2, Stamp(9), Stale},
        {"the same instant as the document's text", L"C1", Day(L"2024/03/04"), 2, TextStamp(10), Fresh},
        {"a second earlier as the document's text", L"C1", Day(L"2024/03/04"), 2, TextStamp(9), Stale},
        {"the cell's change on a one-day board", L"C2", Day(L"2024/03/04"), 1, Stamp(15), Stale},
        {"the cell's change on a week's board", L"C2", Day(L"2024/03/04"), 7, Stamp(15), Stale},
        {"the cell changed at the board's stamp", L"C2", Day(L"2024/03/04"), 7, Stamp(20), Fresh},
        {"a changed day before the start, another cell changed", L"C1", Day(L"2024/03/06"), 7, Stamp(0),
         Fresh},
        {"a horizon of no day", L"C2", Day(L"2024/03/05"), 0, Stamp(0), Fresh},
        // A stamp that is no date-time counts every change: a board reloads rather than goes stale.
        {"a stamp of another type", L"C1", Day(L"2024/03/05"), 1, Variant(int32_t{5}), Stale},
        {"a negative horizon", L"C1", Day(L"2024/03/05"), -1, Stamp(0), Invalid},
        {"a date before 1900", L"C1", Variant::Date(1.0), 1, Stamp(0), Invalid},
        {"an unknown cell", L"XX", Day(L"2024/03/05"), 1, Stamp(0), NoCell(L"XX")},
        {"no cell id", L"", Day(L"2024/03/05"), 1, Stamp(0), NoCell(L"")},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cell(c.cell, c.date, c.horizon, c.stamp), c.answer) << c.what;
    }
}

TEST_F(RefreshCheckTest, KSBNeedRefreshLooksAtTheCellsKanbansThenAtTheSuppliers)
{
    // K2 of C2 changed at +10, supplier SUPB at +10; C1 and SUPA never changed.
    database_->FindKanban(L"K2", 1)->SetLastUpdate(clock_.Stamp(10));
    database_->SetSupplierTimeStamp(L"SUPB", clock_.Stamp(10));
    struct Case
    {
        const wchar_t* cells;
        const wchar_t* suppliers;
        int64_t stamp;
        int32_t type;
        Poll answer;
    };
    const Case cases[] = {
        {L"C2", L"", 10, 1, Fresh},
        {L"C2", L"", 9, 1, Stale},
        {L"C1", L"SUPB", 0, 1, Fresh}, // the suppliers are not asked
        {L"C1,XX", L"", 9, 1, NoCell(L"XX")},
        {L"C2,XX", L"", 9, 1, Stale}, // answered before the unknown cell
        {L"XX,C2", L"", 9, 1, NoCell(L"XX")},
        {L"C1,,C2", L"", 9, 1, Stale}, // a doubled comma drops nothing
        {L"", L"", 9, 1, Stale},       // every cell
        {L"", L"", 10, 1, Fresh},
        {L"XX", L"SUPA", 0, 2, Fresh}, // the cells are not asked
        {L"XX", L"SUPA,SUPB", 9, 2, Stale},
        {L"XX", L"", 9, 2, Stale}, // every supplier of the model
        {L"XX", L"", 10, 2, Fresh},
        {L"C1", L"SUPB", 9, 3, Stale},
        {L"C1", L"SUPA,UNKNOWN", 0, 3, Fresh},
        {L"XX", L"SUPB", 9, 3, NoCell(L"XX")}, // the cells come first
        {L"C1", L"", 0, 0, Invalid},
        {L"C1", L"", 0, 4, Invalid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.cells << " / " << c.suppliers << " at +" << c.stamp << " type " << c.type);
        EXPECT_EQ(KSB(c.cells, c.suppliers, c.stamp, c.type), c.answer);
    }
}

// The status board's poll reads only the newest changes; its answers are those of asking every
// listed cell's kanbans and every supplier, whatever happened to the kanbans since their change.
TEST_F(RefreshCheckTest, KSBNeedRefreshAnswersAsTheCellsKanbansAndTheSuppliersDo)
{
    PDKanban& k1 = *database_->FindKanban(L"K1", 1);
    PDKanban& k2 = *database_->FindKanban(L"K2", 1);
    auto& k1Production = static_cast<PDProductionKanban&>(k1);
    // What the poll answered before it read the newest changes: each cell's kanbans, each supplier.
    const auto asked = [&](const std::vector<HCString>& prmCells, const std::vector<HCString>& prmSuppliers,
                           const HCDateTimeEx& prmStamp, int32_t prmType)
    {
        bool cells = false;
        for (const PDProductionCell* cellP : *database_->GetProductionCellIndexP())
        {
            const bool listed = prmCells.empty() || std::find(prmCells.begin(), prmCells.end(),
                                                              cellP->GetCellId()) != prmCells.end();
            cells = cells || (listed && cellP->HasKanbanChangedSince(prmStamp));
        }
        std::vector<HCString> codes = prmSuppliers;
        if (codes.empty())
        {
            for (const PDKanban* kanbanP : *database_->GetKanbanBoardIndexP())
            {
                if (kanbanP->GetIsSupplier())
                    codes.push_back(kanbanP->GetPointOfOriginCode());
            }
        }
        const bool suppliers = std::any_of(codes.begin(), codes.end(),
                                           [&](const HCString& prmCode)
                                           { return database_->SupplierChangedSince(prmCode, prmStamp); });
        return ((prmType & 1) != 0 && cells) || ((prmType & 2) != 0 && suppliers);
    };
    const std::function<void()> steps[] = {
        [&]
        {
            k1.SetLastUpdate(clock_.Stamp(10));
            k2.SetLastUpdate(clock_.Stamp(20));
            database_->SetSupplierTimeStamp(L"SUPB", clock_.Stamp(15));
        },
        // K1 goes to C2 after its change; K2's stamp goes back; a supplier without kanban changes.
        [&] { k1Production.SetProductionCellP(ProductionCell(L"C2")); },
        [&] { k2.SetLastUpdate(clock_.Stamp(5)); },
        [&] { database_->SetSupplierTimeStamp(L"SUPX", clock_.Stamp(30)); },
        [&] { database_->SetSupplierTimeStamp(L"SUPB", clock_.Stamp(8)); },
        [&] { database_->RemoveObject(&k1); },
    };
    const std::vector<std::vector<HCString>> cellLists = {{}, {L"C1"}, {L"C2"}, {L"C2", L"C1"}};
    const std::vector<std::vector<HCString>> supplierLists = {{}, {L"SUPB"}, {L"SUPX"}};
    std::vector<std::pair<Variant, HCDateTimeEx>> stamps;
    for (const int64_t seconds : {0, 4, 5, 7, 8, 9, 10, 14, 15, 19, 20, 29, 30})
        stamps.emplace_back(Stamp(seconds), clock_.Stamp(seconds));
    // A stamp that is no date-time: every kanban and supplier counts.
    stamps.emplace_back(Variant(int32_t{5}), HCDateTimeEx::null);
    const auto joined = [](const std::vector<HCString>& prmCodes)
    {
        HCString text;
        for (const HCString& code : prmCodes)
            text = text.empty() ? code : text + L"," + code;
        return text;
    };
    for (std::size_t step = 0; step < std::size(steps); ++step)
    {
        steps[step]();
        for (const auto& cells : cellLists)
        {
            for (const auto& suppliers : supplierLists)
            {
                for (const auto& [stamp, time] : stamps)
                {
                    for (const int32_t type : {1, 2, 3})
                    {
                        const HCString cellText = joined(cells);
                        const HCString supplierText = joined(suppliers);
                        SCOPED_TRACE(testing::Message() << "step " << step << " cells " << cellText.ToUtf8()
                                                        << " suppliers " << supplierText.ToUtf8() << " at "
                                                        << (time.IsNull() ? "null" : time.AsString().ToUtf8())
                                                        << " type " << type);
                        const BStr cellList(cellText.str());
                        const BStr supplierList(supplierText.str());
                        int32_t stale = -1;
                        ASSERT_EQ(manager_->KSBNeedRefresh(cellList.get(), supplierList.get(), stamp, type, 0,
                                                           &stale),
                                  S_OK);
                        EXPECT_EQ(stale, asked(cells, suppliers, time, type) ? 1 : 0);
                    }
                }
            }
        }
    }
}

TEST_F(RefreshCheckTest, KanbanNeedRefreshLooksAtTheListedKanbans)
{
    database_->FindKanban(L"K1", 1)->SetLastUpdate(clock_.Stamp(10));
    struct Case
    {
        const wchar_t* ids;
        const wchar_t* seqNos;
        int64_t stamp;
        Poll answer;
    };
    const Case cases[] = {
        {L"K1", L"1", 10, Fresh},
        {L"K1", L"1", 9, Stale},
        {L"K2", L"1", 0, Fresh},
        {L"K1", L"2", 0, Fresh},        // another sequence number
        {L"KX,K1", L"1,1", 9, Stale},   // an unknown kanban is passed over
        {L"K2,K1,", L"1,1,", 9, Stale}, // a trailing comma is dropped
        {L"", L"", 0, Fresh},
        {L"K1,K2", L"1", 0, Invalid},     // counts differ
        {L"K2,,K1", L"1,,1", 9, Invalid}, // an empty item would drop the kanbans after it
        // A sequence number is read whole; each of these was once read as K1's 1.
        {L"K1", L"1x", 9, Invalid},
        {L"K1", L" 1", 9, Invalid},
        {L"K1", L"1.5", 9, Invalid},
        {L"K1", L"+1", 9, Invalid},
        {L"K1", L"4294967297", 9, Invalid},
        {L"K1", L"-1", 9, Invalid},
        {L"K1", L"abc", 9, Invalid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ids << " / " << c.seqNos << " at +" << c.stamp);
        EXPECT_EQ(Kanban(c.ids, c.seqNos, c.stamp), c.answer);
    }
}

// What leaves a cell's list (a kanban gone from the model, or moved to another cell) makes the status
// boards that listed it stale, and a kanban gone from the model the dependency boards that showed
// it; a board loaded after it stays fresh, and a removed cell is asked, never refused.
TEST_F(RefreshCheckTest, WhatLeavesTheModelOrItsCellMakesTheBoardsThatShowedItStale)
{
    // Boards at +0 were loaded before each step, boards at +1 after it (the clock stands still
    // between the steps).
    database_->RemoveObject(database_->FindKanban(L"K1", 1));
    EXPECT_EQ(Kanban(L"K1", L"1", 0), Stale) << "removed after the board";
    EXPECT_EQ(Kanban(L"K2,K1", L"1,1", 0), Stale);
    EXPECT_EQ(Kanban(L"K1", L"1", 1), Fresh) << "removed before the board";
    EXPECT_EQ(Kanban(L"KX", L"1", 0), Fresh) << "never in the model";
    EXPECT_EQ(KSB(L"C1", L"", 0, 1), Stale) << "the board of the cell that lost its row";
    EXPECT_EQ(KSB(L"C2", L"", 0, 1), Fresh);
    EXPECT_EQ(KSB(L"", L"", 0, 1), Stale) << "the whole plant's board";
    EXPECT_EQ(KSB(L"", L"", 1, 1), Fresh);

    clock_.Advance(10);
    static_cast<PDProductionKanban*>(database_->FindKanban(L"K2", 1))
        ->SetProductionCellP(ProductionCell(L"C1"));
    EXPECT_EQ(KSB(L"C2", L"", 10, 1), Stale) << "the cell it left";
    EXPECT_EQ(KSB(L"", L"", 10, 1), Stale);
    EXPECT_EQ(KSB(L"C2", L"", 11, 1), Fresh);

    clock_.Advance(10);
    database_->RemoveObject(ProductionCell(L"C2"));
    EXPECT_EQ(KSB(L"", L"", 21, 1), Fresh) << "every cell, the removed one still in the index";
    EXPECT_EQ(KSB(L"C2", L"", 21, 1), NoCell(L"C2"));
}

// A kanban without cell stands on every status board of production kanbans: its change, by a board
// or by the change list, makes the board of every cell list stale.
TEST_F(RefreshCheckTest, AChangeOfAKanbanWithoutCellMakesEveryCellsStatusBoardStale)
{
    auto* kanbanP = static_cast<PDProductionKanban*>(database_->FindKanban(L"K1", 1));
    kanbanP->SetCategory(PD_CAT_NO_FILL);
    kanbanP->SetProductionCellP(nullptr);
    kanbanP->SetLastUpdate(clock_.Stamp(20));
    EXPECT_EQ(KSB(L"C2", L"", 15, 1), Stale);
    EXPECT_EQ(KSB(L"C2", L"", 20, 1), Fresh);
    database_->SetProductionKanbansTimeStamp(clock_.Stamp(30));
    EXPECT_EQ(KSB(L"C2", L"", 25, 1), Stale) << "the change list's stamp of the kanbans without cell";
    EXPECT_EQ(KSB(L"", L"", 25, 1), Stale);
    EXPECT_EQ(KSB(L"C2", L"", 30, 1), Fresh);
}

TEST_F(RefreshCheckTest, PollsReadBesideOtherReadersAndWaitForAChange)
{
    for (int32_t lock : {PD_READ, PD_UPDATE})
    {
        const Poll expected = lock == PD_READ ? Fresh : Poll{PD_E_LOCK_TIMEOUT, -1, PDDBLock::theTimeOutText};
        auto [holder, release] = HoldLock(lock);
        EXPECT_EQ(Cell(L"C1", Day(L"2024/03/05"), 1, Stamp(0)), expected);
        EXPECT_EQ(KSB(L"C1", L"", 0, 3), expected);
        EXPECT_EQ(Kanban(L"K1", L"1", 0), expected);
        release.set_value();
        holder.join();
    }
}

// The list arguments, read before any lock.
TEST(OstrelArguments, ListsOfCodesAndOfKanbans)
{
    EXPECT_EQ(OstrelArguments::Codes(BStr(L",C1,,C2,").get()), (std::vector<HCString>{L"C1", L"C2"}));
    EXPECT_TRUE(OstrelArguments::Codes(BStr(L"").get()).empty());
    EXPECT_TRUE(OstrelArguments::Codes(nullptr).empty());

    struct Case
    {
        const wchar_t* ids;
        const wchar_t* seqNos;
        bool accepted;
        std::vector<HCString> idList;
        std::vector<int32_t> seqNoList;
    };
    const Case cases[] = {
        {L"K1,K2", L"1,20", true, {L"K1", L"K2"}, {1, 20}},
        {L"K1", L"2147483647", true, {L"K1"}, {2147483647}},
        {L"K1", L"2147483648", false, {}, {}},
        {L"K1", L"0", true, {L"K1"}, {0}},
        {L"K1,K2,", L"1,20,,", true, {L"K1", L"K2"}, {1, 20}},
        {L"", L"", true, {}, {}},
        {L"K1,K2", L"1", false, {}, {}},
        {L",K1", L",1", false, {}, {}},
        {L"K1,,K2", L"1,2", false, {}, {}},
        // At most two kanbans here; empty items at the end are none.
        {L"K1,K2,K3", L"1,2,3", false, {}, {}},
        {L"K1,K2,K3", L"1,2", false, {}, {}},
        {L"K1,K2,,,", L"1,20,", true, {L"K1", L"K2"}, {1, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ids << " / " << c.seqNos);
        std::vector<HCString> ids;
        std::vector<int32_t> seqNos;
        ASSERT_EQ(OstrelArguments::KanbanList(BStr(c.ids).get(), BStr(c.seqNos).get(), 2, ids, seqNos),
                  c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(ids, c.idList);
            EXPECT_EQ(seqNos, c.seqNoList);
        }
    }
}

} // namespace
