// The line-balance choice of a day, the renumbering of a flow line and the number of flow lines of
// a kanban's day, through the manager: their answers, the error information each leaves (none for
// the line-balance dialog's plain codes) and the day stamps that make other boards stale.

#include "program/OstrelCallFrame.h"
#include "program/tests/BoardPollFixture.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include "com/Bstr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

// C1 (mixed model, two flow lines staffed on 03/04 and 03/05 only) with K1 on 03/05 and K2 on
// 03/06, both at LB1; LB2 is in force up to 03/03 only. M1 (multi-model) makes KA of item A and
// KB of item B on 03/05. Beside them the kanbans GetNbFlowLine cannot count.
class LineBalanceChangeTest : public BoardPollTest
{
protected:
    void SetUp() override
    {
        BoardPollTest::SetUp();
        plant_.Item(L"A").Item(L"B").Calendar(L"CAL");
        for (const wchar_t* day : {L"2024/03/04", L"2024/03/05", L"2024/03/06"})
        {
            plant_.CalendarLine(L"CAL", day, 8);
        }
        plant_.MixedCell(L"C1", L"CAL").Staffing(L"C1", 2, 2, L"2024/03/04", L"2024/03/05");
        plant_.LineBalance(L"C1", L"LB1", 2, 10, 0).LineBalance(L"C1", L"LB2", 2, 20, 0);
        plant_.lineBalances.back().effectiveDate = TestDate(L"2024/03/01");
        plant_.lineBalances.back().expiryDate = TestDate(L"2024/03/03");
        plant_.ProductionKanban(L"K1", 1, L"A", L"C1")
            .Quantity(3)
            .Schedule(L"K1", 1, L"2024/03/05", 3, L"LB1");
        plant_.ProductionKanban(L"K2", 1, L"A", L"C1")
            .Quantity(3)
            .Schedule(L"K2", 1, L"2024/03/06", 3, L"LB1");
        plant_.MultiCell(L"M1", L"CAL").Resource(L"M1", 1, 1, 1);
        plant_.LineBalance(L"M1", L"MA", 1, 10, 0, L"A").LineBalance(L"M1", L"MB", 1, 10, 0, L"B");
        plant_.ProductionKanban(L"KA", 1, L"A", L"M1")
            .Quantity(2)
            .Schedule(L"KA", 1, L"2024/03/05", 2, L"MA");
        plant_.ProductionKanban(L"KB", 1, L"B", L"M1")
            .Quantity(2)
            .Schedule(L"KB", 1, L"2024/03/05", 2, L"MB");
        plant_.ProductionKanban(L"KH", 1, L"A", L"C1").OnHold();
        plant_.ProductionKanban(L"KN", 1, L"A", L"C1");
        plant_.ProductionKanban(L"KNC", 1, L"A", L"").Category(PD_CAT_NO_FILL);
        plant_.SupplierKanban(L"S1", 1, L"A", L"SUP");
    }

    HRESULT SetLineBalance(const wchar_t* prmCell, const VARIANT& prmDate, const wchar_t* prmLineBalance,
                           const VARIANT& prmStamp, const wchar_t* prmItem = L"")
    {
        const BStr cell(prmCell);
        const BStr lineBalance(prmLineBalance);
        const BStr item(prmItem);
        int32_t untouched = 0;
        return manager_->SetLineBalance(cell.get(), prmDate, lineBalance.get(), &untouched, prmStamp,
                                        item.get());
    }

    HRESULT RescheduleFlowLine(const wchar_t* prmCell, const VARIANT& prmDate, int32_t prmFlowLine)
    {
        const BStr cell(prmCell);
        return manager_->RescheduleFlowLine(cell.get(), prmDate, prmFlowLine);
    }

    // Whether a board of the cell's day, built at the stamp, is stale now.
    int32_t Stale(const wchar_t* prmCell, const wchar_t* prmDay, int64_t prmStamp)
    {
        const BStr cell(prmCell);
        int32_t stale = -1;
        EXPECT_EQ(manager_->CellNeedRefresh(cell.get(), Day(prmDay), 1, Stamp(prmStamp), &stale), S_OK);
        return stale;
    }

    const HCString& LineBalanceOf(const wchar_t* prmKanban)
    {
        auto* kanbanP = static_cast<PDProductionKanban*>(database_->FindKanban(prmKanban, 1));
        return kanbanP->GetSchedulePV().front()->GetLineBalanceInfoP()->GetLineBalanceId();
    }

    PDProductionCell* Cell(const wchar_t* prmCell) { return database_->FindProductionCell(prmCell); }

    // Reserves a kanban for a scheduler-assistant request.
    void Reserve(const wchar_t* prmKanban)
    {
        HCPointerVector<PDKanban> kanbans;
        kanbans.push_back(database_->FindKanban(prmKanban, 1));
        ASSERT_EQ(database_->SetBeingScheduled(kanbans, true, 7), L"");
    }
};

TEST_F(LineBalanceChangeTest, SetLineBalanceRefusesNamingWhatItRefuses)
{
    Connect();
    // Another board built at +0 saw the changes of C1's 03/06 and of M1 itself at +1.
    Cell(L"C1")->SetDayTimeStamp(TestDate(L"2024/03/06"), clock_.Stamp(1));
    Cell(L"M1")->SetCellTimeStamp(clock_.Stamp(1));
    struct Case
    {
        const char* what;
        const wchar_t* cell;
        Variant date;
        const wchar_t* lineBalance;
        const wchar_t* item;
        int64_t stamp;
        HRESULT code;
        std::optional<std::wstring> error;
    };
    const Case cases[] = {
        {"date before 1900", L"C1", Variant::Date(1.0), L"LB1", L"", 5, E_INVALIDARG, std::nullopt},
        {"unknown cell", L"XX", Day(L"2024/03/05"), L"LB1", L"", 5, PD_E_CELL_NOT_FOUND, L"XX"},
        {"no cell id", L"", Day(L"2024/03/05"), L"LB1", L"", 5, PD_E_CELL_NOT_FOUND, L"(none)"},
        {"unknown line balance", L"C1", Day(L"2024/03/05"), L"LBX", L"", 5, PD_E_NO_LINE_BALANCE, L"LBX"},
        {"line balance of another item", L"M1", Day(L"2024/03/05"), L"MA", L"B", 5, PD_E_NO_LINE_BALANCE,
         L"MA B"},
        {"the day changed after the board", L"C1", Day(L"2024/03/06"), L"LB2", L"", 0, PD_E_KANBAN_CHANGED,
         L"C1 2024/03/06"},
        {"the cell changed after the board", L"M1", Day(L"2024/03/05"), L"MA", L"A", 0, PD_E_KANBAN_CHANGED,
         L"M1 2024/03/05"},
        {"a day without capacity", L"C1", Day(L"2024/04/01"), L"LB1", L"", 5, PD_E_NO_SCHEDULE_PRESENT,
         L"2024/04/01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetLineBalance(c.cell, c.date, c.lineBalance, Stamp(c.stamp), c.item), c.code);
        EXPECT_EQ(ErrorText(), c.error);
    }
    EXPECT_EQ(LineBalanceOf(L"K1"), L"LB1");
    EXPECT_EQ(LineBalanceOf(L"K2"), L"LB1") << "a refused day changed";
    EXPECT_EQ(LineBalanceOf(L"KA"), L"MA");

    // The update lock comes first: a reader of the model holds off even a request for no cell.
    auto [holder, release] = HoldLock(PD_READ);
    EXPECT_EQ(SetLineBalance(L"XX", Day(L"2024/03/05"), L"LB1", Stamp(5)), PD_E_LOCK_TIMEOUT);
    EXPECT_EQ(ErrorText(), PDDBLock::theTimeOutText);
    release.set_value();
    holder.join();
}

TEST_F(LineBalanceChangeTest, SetLineBalanceAppliesOutsideItsRangeAndStampsTheDay)
{
    Connect();
    // The buckets another client's board left behind are of another day.
    Cell(L"C1")->GenerateDailyBucket(TestDate(L"2024/03/04"), TestDate(L"2024/03/04"));
    StartLog(1);
    EXPECT_EQ(SetLineBalance(L"C1", Day(L"2024/03/05"), L"LB2", Stamp(0)), S_OK);
    EXPECT_EQ(ErrorText(), std::nullopt);
    EXPECT_NE(log_.str().find(L"lineP->IsEffective(gbDate)"), std::wstring::npos) << log_.str();
    EXPECT_EQ(LineBalanceOf(L"K1"), L"LB2");
    EXPECT_EQ(LineBalanceOf(L"K2"), L"LB1") << "another day's schedule";

    EXPECT_EQ(Stale(L"C1", L"2024/03/05", 0), 1) << "a board of the day built in this second";
    EXPECT_EQ(Stale(L"C1", L"2024/03/06", 0), 0);
    // A second client still holding the board of before is refused.
    EXPECT_EQ(SetLineBalance(L"C1", Day(L"2024/03/05"), L"LB1", Stamp(0)), PD_E_KANBAN_CHANGED);
    EXPECT_EQ(LineBalanceOf(L"K1"), L"LB2");
}

TEST_F(LineBalanceChangeTest, SetLineBalanceRefusesWhileAKanbanOfTheDayIsReserved)
{
    Connect();
    Cell(L"M1")->GenerateDailyBucket(TestDate(L"2024/03/06"), TestDate(L"2024/03/06"));
    Reserve(L"KB");
    EXPECT_EQ(SetLineBalance(L"M1", Day(L"2024/03/05"), L"MB", Stamp(0), L"B"), PD_E_BEING_SCHEDULED);
    EXPECT_EQ(ErrorText(), L"KB:1");
    EXPECT_EQ(Stale(L"M1", L"2024/03/05", 0), 0) << "the refused day was stamped";
    EXPECT_EQ(SetLineBalance(L"M1", Day(L"2024/03/05"), L"MA", Stamp(0), L"A"), S_OK)
        << "a reserved kanban of another item held the choice off";

    Reserve(L"K1");
    EXPECT_EQ(SetLineBalance(L"C1", Day(L"2024/03/05"), L"LB2", Stamp(0)), PD_E_BEING_SCHEDULED);
    EXPECT_EQ(ErrorText(), L"K1:1");
    EXPECT_EQ(LineBalanceOf(L"K1"), L"LB1");
}

TEST_F(LineBalanceChangeTest, RescheduleFlowLineRefusals)
{
    Connect();
    struct Case
    {
        const char* what;
        const wchar_t* cell;
        Variant date;
        int32_t flowLine;
        HRESULT code;
        std::optional<std::wstring> error;
    };
    const Case cases[] = {
        {"no cell id", L"", Day(L"2024/03/05"), 1, E_INVALIDARG, std::nullopt},
        {"flow line 0", L"C1", Day(L"2024/03/05"), 0, E_INVALIDARG, std::nullopt},
        {"negative flow line", L"C1", Day(L"2024/03/05"), -1, E_INVALIDARG, std::nullopt},
        {"date before 1900", L"C1", Variant::Date(1.0), 1, E_INVALIDARG, std::nullopt},
        {"unknown cell", L"XX", Day(L"2024/03/05"), 1, PD_E_CELL_NOT_FOUND, L"XX"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RescheduleFlowLine(c.cell, c.date, c.flowLine), c.code);
        EXPECT_EQ(ErrorText(), c.error);
    }

    // A back end that refuses the renumbering: its code, and the day stays as it was.
    database_->SetRescheduleFlowLine([](PDProductionCell*, const HCDateEx&, int32_t)
                                     { return PD_E_SCHEDULE_COMMIT; });
    EXPECT_EQ(RescheduleFlowLine(L"C1", Day(L"2024/03/05"), 2), PD_E_SCHEDULE_COMMIT);
    EXPECT_EQ(ErrorText(), L"TRV");
    EXPECT_EQ(Stale(L"C1", L"2024/03/05", 0), 0);
}

TEST_F(LineBalanceChangeTest, RescheduleFlowLineStampsTheDay)
{
    Connect();
    EXPECT_EQ(RescheduleFlowLine(L"C1", Day(L"2024/03/05"), 2), S_OK)
        << "the test back end renumbers nothing";
    EXPECT_EQ(ErrorText(), std::nullopt);
    EXPECT_EQ(Stale(L"C1", L"2024/03/05", 0), 1);
    EXPECT_EQ(Stale(L"C1", L"2024/03/06", 0), 0);

    // The back end is asked for the cell's day and flow line; a second renumbering in the same
    // second still moves the day's stamp on.
    const HCDateTimeEx first = Cell(L"C1")->GetDayTimeStamp(TestDate(L"2024/03/05"));
    int calls = 0;
    database_->SetRescheduleFlowLine(
        [&](PDProductionCell* prmCellP, const HCDateEx& prmDate, int32_t prmFlowLine)
        {
            ++calls;
            EXPECT_EQ(prmCellP, Cell(L"C1"));
            EXPECT_EQ(prmDate, TestDate(L"2024/03/05"));
            EXPECT_EQ(prmFlowLine, 1);
            return S_OK;
        });
    EXPECT_EQ(RescheduleFlowLine(L"C1", Day(L"2024/03/05"), 1), S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(Cell(L"C1")->GetDayTimeStamp(TestDate(L"2024/03/05")), first);
}

TEST_F(LineBalanceChangeTest, GetNbFlowLineCountsTheFlowLinesOfTheKanbansDay)
{
    Connect();
    StartLog(2);
    struct Case
    {
        const wchar_t* kanban;
        int32_t seqNo;
        HRESULT code;
        int32_t count;
        std::optional<std::wstring> error;
    };
    const Case cases[] = {
        {L"K1", 1, S_OK, 2, std::nullopt},
        {L"K2", 1, S_OK, 0, std::nullopt}, // a day without staffing
        {L"KX", 3, PD_E_KANBAN_NOT_FOUND, 0, L"KX:3"},
        {L"S1", 1, PD_E_NOT_PRODUCTION_KANBAN, 0, L"S1:1"},
        {L"KNC", 1, PD_E_KANBAN_CELL_NOT_FOUND, 0, L"KNC:1"},
        {L"KH", 1, PD_E_KANBAN_CHANGED, 0, L"KH:1"},            // on hold without schedule
        {L"KN", 1, PD_E_QUANTITY_WITHOUT_SCHEDULE, 0, L"KN:1"}, // work left without schedule
        {L"", 1, E_INVALIDARG, 0, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kanban);
        const BStr kanban(c.kanban);
        int32_t count = 99;
        EXPECT_EQ(manager_->GetNbFlowLine(kanban.get(), c.seqNo, &count), c.code);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(ErrorText(), c.error);
    }
    EXPECT_NE(log_.str().find(L"Unknown Kanban Error from GetNbFlowline Function in OstrelManager"),
              std::wstring::npos)
        << log_.str();
}

TEST_F(ManagerTest, GetNbFlowLineWithoutADatabaseIsRefusedFirst)
{
    for (const wchar_t* id : {L"K1", L""})
    {
        const BStr kanban(id);
        int32_t count = 99;
        EXPECT_EQ(manager_->GetNbFlowLine(kanban.get(), 1, &count), PD_E_NO_CONNECTION);
        EXPECT_EQ(count, 0);
        const std::optional<ErrorDetails> error = TakeErrorDetails();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description, OstrelCallFrame::theNoConnectionText);
    }
}

} // namespace
