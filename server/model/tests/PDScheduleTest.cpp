#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMixedModelCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <gtest/gtest.h>

namespace
{
// Mixed-model cell C1, staffed with one operator on one flow line: line balance MIN (1 operator,
// takt 3, cycle 10 minutes) and HRS (2 operators, takt 0.5, cycle 1 hours). Item A is assigned
// with 2 minutes until 2024/03/05 and with 1 hour from 2024/03/06; item B is not assigned.
TestPlant DurationPlant()
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1);
    plant.LineBalance(L"C1", L"MIN", 1, 3, 10).LineBalance(L"C1", L"HRS", 2, 0.5, 1);
    plant.lineBalances.back().timeUnit = PD_HOURS;
    plant.CellAssignment(L"C1", 1, L"A");
    plant.cellAssignments.back().extraTime = 2;
    plant.cellAssignments.back().expiryDate = TestDate(L"2024/03/05");
    plant.CellAssignment(L"C1", 2, L"A");
    plant.cellAssignments.back().extraTime = 1;
    plant.cellAssignments.back().timeUnit = PD_HOURS;
    plant.cellAssignments.back().effectiveDate = TestDate(L"2024/03/06");
    return plant;
}

PDProductionKanban* ProductionKanban(TestDatabase& prmDb, const wchar_t* prmKanbanId)
{
    return static_cast<PDProductionKanban*>(prmDb.FindKanban(prmKanbanId, 1));
}

std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}
} // namespace

TEST(PDSchedule, DurationArithmetic)
{
    auto db = DurationPlant().Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    PDLineBalanceInfo* minP = cellP->FindLineBalanceInfo(L"MIN", L"");
    PDLineBalanceInfo* hrsP = cellP->FindLineBalanceInfo(L"HRS", L"");
    PDItem* aP = db->FindItem(L"A");
    PDItem* bP = db->FindItem(L"B");
    PDItem sameCode; // not the loaded item, but of its code
    sameCode.SetCode(L"A");
    struct Case
    {
        double quantity;
        PDItem* itemP;
        const wchar_t* date;
        PDLineBalanceInfo* lineBalanceP;
        double minutes;
    } cases[] = {
        {1, aP, L"2024/03/04", minP, 12},   // cycle and extra only
        {0.5, aP, L"2024/03/04", minP, 12}, // below one unit, the same
        {0, aP, L"2024/03/04", minP, 12},
        {10, aP, L"2024/03/04", minP, 39}, // 9 x 3 + 10 + 2
        {20, aP, L"2024/03/04", minP, 69}, // 19 x 3 + 10 + 2
        {3, aP, L"2024/03/04", hrsP, 122}, // 2 x 30 + 60 + 2
        {10, aP, L"2024/03/06", minP, 97}, // the assignment in hours: 9 x 3 + 10 + 60
        {10, bP, L"2024/03/04", minP, 37}, // no assignment for the item
        {10, &sameCode, L"2024/03/04", minP, 39},
        {10, aP, L"2024/03/04", nullptr, 39}, // the line balance in force: one operator a line
        {10, aP, L"2024/04/01", nullptr, 97}, // staffing and the second assignment are open-ended
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            PDSchedule::ComputeDurationInMinutes(c.quantity, c.itemP, cellP, TestDate(c.date), c.lineBalanceP)
                .Value(),
            c.minutes)
            << c.quantity << L" " << c.date;

    // The kanban's own duration adds the cell's extra time, and needs an assignment in force.
    TestPlant plant = DurationPlant();
    plant.cells.back().extraTime = 5;
    plant.ProductionKanban(L"KA", 1, L"A", L"C1").Quantity(10).Schedule(L"KA", 1, L"2024/03/04", 10, L"MIN");
    plant.ProductionKanban(L"KB", 1, L"B", L"C1").Quantity(10).Schedule(L"KB", 1, L"2024/03/04", 10, L"MIN");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Schedule(L"K1", 1, L"2024/03/04", 1, L"MIN");
    db = plant.Load();
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"KA")->GetDurationInMinutes(TestDate(L"2024/03/04")).Value(), 44);
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"KA")->GetDurationInMinutes(TestDate(L"2024/03/06")).Value(),
                     102);
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"KB")->GetDurationInMinutes(TestDate(L"2024/03/04")).Value(), 0);
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"K1")->GetDurationInMinutes(TestDate(L"2024/03/04")).Value(), 17);
}

TEST(PDSchedule, MissingCellOrItemGiveNoDuration)
{
    auto db = DurationPlant().Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    LogCapture log(1);
    EXPECT_EQ(
        PDSchedule::ComputeDurationInMinutes(10, nullptr, cellP, TestDate(L"2024/03/04"), nullptr).Value(),
        0);
    EXPECT_EQ(PDSchedule::ComputeDurationInMinutes(10, db->FindItem(L"A"), nullptr, TestDate(L"2024/03/04"),
                                                   nullptr)
                  .Value(),
              0);
    EXPECT_NE(log.Text().find(L"ERROR: prmItemP != NULL"), std::wstring::npos);
    EXPECT_NE(log.Text().find(L"ERROR: prmCellP != NULL"), std::wstring::npos);
}

TEST(PDSchedule, RemainingDurationRunsAtTheLastOpenSchedulesBalance)
{
    TestPlant plant = DurationPlant();
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(10, 4);
    plant.Schedule(L"K1", 1, L"2024/03/04", 4, L"MIN").Schedule(L"K1", 1, L"2024/03/05", 6, L"HRS");
    plant.schedules.front().completedQuantity = 4;
    plant.ProductionKanban(L"K2", 1, L"A", L"C1")
        .Quantity(10, 4)
        .Schedule(L"K2", 1, L"2024/03/04", 4, L"HRS");
    plant.schedules.back().completedQuantity = 4;
    auto db = plant.Load();
    // 6 left: 5 x 30 + 60 + 2 at the open schedule's HRS.
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"K1")->GetRemainingDuration(TestDate(L"2024/03/04")).Value(),
                     212);
    // Nothing open: the line balance in force (MIN), 5 x 3 + 10 + 2.
    EXPECT_DOUBLE_EQ(ProductionKanban(*db, L"K2")->GetRemainingDuration(TestDate(L"2024/03/04")).Value(), 27);
}

TEST(PDSchedule, ChangeLineBalanceInfoKeepsTheSchedulesUnit)
{
    TestPlant plant = DurationPlant();
    plant.LineBalance(L"C1", L"FLAT", 3, 0, 10);
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(20);
    plant.Schedule(L"K1", 1, L"2024/03/04", 10, L"HRS").Schedule(L"K1", 1, L"2024/03/05", 10, L"HRS");
    plant.schedules.back().timeUnit = PD_HOURS;
    plant.Schedule(L"K1", 1, L"2024/03/06", 10, L"HRS");
    plant.schedules.back().completedQuantity = 1;
    plant.schedules.back().duration = 7;
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    PDLineBalanceInfo* minP = cellP->FindLineBalanceInfo(L"MIN", L"");
    const HCPointerVector<PDSchedule>& schedulePV = ProductionKanban(*db, L"K1")->GetSchedulePV();
    ASSERT_EQ(schedulePV.size(), 3u);
    PDSchedule* inMinutesP = schedulePV[0];
    PDSchedule* inHoursP = schedulePV[1];
    PDSchedule* completedP = schedulePV[2];

    EXPECT_TRUE(inMinutesP->ChangeLineBalanceInfo(minP));
    EXPECT_DOUBLE_EQ(inMinutesP->GetDurationInUnit().Value(), 39);
    EXPECT_FALSE(inMinutesP->ChangeLineBalanceInfo(minP)) << "the same line balance again";
    EXPECT_TRUE(inHoursP->ChangeLineBalanceInfo(minP));
    EXPECT_DOUBLE_EQ(inHoursP->GetDurationInUnit().Value(), 0.65);
    EXPECT_DOUBLE_EQ(inHoursP->GetDuration().Value(), 39);

    // What is completed keeps its line balance and duration.
    EXPECT_FALSE(completedP->ChangeLineBalanceInfo(minP));
    EXPECT_EQ(completedP->GetLineBalanceInfoP()->GetLineBalanceId(), L"HRS");
    EXPECT_DOUBLE_EQ(completedP->GetDurationInUnit().Value(), 7);

    // A takt time of 0 is reported and leaves cycle and extra time.
    LogCapture log(1);
    EXPECT_TRUE(inMinutesP->ChangeLineBalanceInfo(cellP->FindLineBalanceInfo(L"FLAT", L"")));
    EXPECT_DOUBLE_EQ(inMinutesP->GetDurationInUnit().Value(), 12);
    EXPECT_NE(log.Text().find(L"ERROR: lineBalanceInfoP_->GetTaktTimeMin() > 0"), std::wstring::npos);
}

namespace
{
// Kanban K1 (empty, quantity 601) with one schedule of 10 on C1, 2024/03/04, flow line 2, order
// number 5, at MIN. MIN (1 operator a line) holds until 2024/03/05; NEXT (takt 2) from 2024/03/06.
// The calendar works 8 hours from 2024/03/04 to 2024/03/08; the cell changes due dates.
TestPlant MovePlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL");
    for (const wchar_t* day : {L"2024/03/04", L"2024/03/05", L"2024/03/06", L"2024/03/07", L"2024/03/08"})
        plant.CalendarLine(L"CAL", day, 8);
    plant.MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1).CellAssignment(L"C1", 1, L"A");
    plant.cells.back().allowDueDateChange = true;
    plant.resources.back().expiryDate = TestDate(L"2024/03/08");
    plant.LineBalance(L"C1", L"MIN", 1, 1, 0);
    plant.lineBalances.back().expiryDate = TestDate(L"2024/03/05");
    plant.LineBalance(L"C1", L"NEXT", 1, 2, 0);
    plant.lineBalances.back().effectiveDate = TestDate(L"2024/03/06");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(601).Status(PD_KANBAN_EMPTY);
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/04");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/05");
    plant.Schedule(L"K1", 1, L"2024/03/04", 10, L"MIN");
    plant.schedules.back().flowLine = 2;
    plant.schedules.back().productionOrderNumber = 5;
    return plant;
}
} // namespace

TEST(PDSchedule, MovesOnAMixedModelCell)
{
    TestPlant plant = MovePlant();
    plant.ProductionKanban(L"K2", 1, L"A", L"C1").Schedule(L"K2", 1, L"2024/03/05", 1, L"MIN");
    auto db = plant.Load();
    PDProductionKanban* kanbanP = ProductionKanban(*db, L"K1");
    PDSchedule* scheduleP = kanbanP->GetSchedulePV().front();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");

    ASSERT_TRUE(scheduleP->SetDateMixed(TestDate(L"2024/03/06")));
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/06");
    EXPECT_EQ(scheduleP->GetFlowline(), 0);
    EXPECT_EQ(scheduleP->GetProductionOrderNumber().Value(), 0);
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetLineBalanceId(), L"NEXT");
    EXPECT_DOUBLE_EQ(scheduleP->GetDurationInUnit().Value(), 18); // 9 x 2
    // The empty kanban starts on the new day; its 1200 minutes take it to the third working day.
    EXPECT_EQ(Day(kanbanP->GetStartDate()), L"2024/03/06");
    EXPECT_EQ(Day(kanbanP->GetDueDate()), L"2024/03/08");
    // The cell's schedules stay in date order.
    ASSERT_EQ(cellP->GetSchedulePV().size(), 2u);
    EXPECT_EQ(cellP->GetSchedulePV().back(), scheduleP);

    // A day without a line balance in force changes nothing.
    scheduleP->SetFlowline(3);
    EXPECT_FALSE(scheduleP->SetDateMixed(TestDate(L"2024/03/09")));
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/06");
    EXPECT_EQ(scheduleP->GetFlowline(), 3);

    // A scheduled date moves the schedule alone.
    ASSERT_TRUE(
        scheduleP->SetScheduledDate(HCDateTimeEx(TestDate(L"2024/03/04"), 10, 0, 0, HCTimeZone::GetUTC())));
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/04");
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetLineBalanceId(), L"MIN");
    EXPECT_EQ(Day(kanbanP->GetStartDate()), L"2024/03/06");
    EXPECT_EQ(cellP->GetSchedulePV().front(), scheduleP);

    // Without a cell there is nowhere to move to.
    LogCapture log(1);
    scheduleP->SetProductionCellP(nullptr);
    EXPECT_FALSE(scheduleP->SetDateMixed(TestDate(L"2024/03/05")));
    EXPECT_FALSE(scheduleP->SetDateMulti(TestDate(L"2024/03/05"), db->FindItem(L"A")));
    EXPECT_FALSE(
        scheduleP->SetScheduledDate(HCDateTimeEx(TestDate(L"2024/03/05"), 10, 0, 0, HCTimeZone::GetUTC())));
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/04");
    EXPECT_NE(log.Text().find(L"ERROR: productionCellP_ != 0"), std::wstring::npos);

    // A mixed-model move on a multi-model cell is refused.
    TestPlant multi;
    multi.Item(L"A").Calendar(L"CAL").MultiCell(L"M1", L"CAL").Resource(L"M1", 1, 1, 1);
    multi.LineBalance(L"M1", L"LA", 1, 1, 0, L"A").ProductionKanban(L"K1", 1, L"A", L"M1");
    multi.Schedule(L"K1", 1, L"2024/03/04", 1, L"LA");
    db = multi.Load();
    scheduleP = ProductionKanban(*db, L"K1")->GetSchedulePV().front();
    EXPECT_FALSE(scheduleP->SetDateMixed(TestDate(L"2024/03/05")));
    EXPECT_NE(log.Text().find(L"ERROR: mixedModelCellP != 0"), std::wstring::npos);
    EXPECT_TRUE(scheduleP->SetDateMulti(TestDate(L"2024/03/05"), db->FindItem(L"A")));
    EXPECT_FALSE(scheduleP->SetDateMulti(TestDate(L"2024/03/06"), nullptr));
    EXPECT_TRUE(
        scheduleP->SetScheduledDate(HCDateTimeEx(TestDate(L"2024/03/06"), 0, 0, 0, HCTimeZone::GetUTC())));
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/06");
}

TEST(PDSchedule, GivingUpAMovePutsBackOnlyWhatThatMoveKept)
{
    auto db = MovePlant().Load();
    PDProductionKanban* kanbanP = ProductionKanban(*db, L"K1");
    PDSchedule* scheduleP = kanbanP->GetSchedulePV().front();
    kanbanP->SetBeingScheduled(true);

    // Nothing kept: a failed request leaves the schedule where it is.
    LogCapture log(1);
    scheduleP->CopyOldValues();
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/04");
    EXPECT_NE(log.Text().find(L"ERROR: oldValuesKept_"), std::wstring::npos);

    scheduleP->SetFlowline(1);
    scheduleP->SetProductionOrderNumber(HCDouble(2.0));
    // A stored duration the line balance would not give (a back end's rounded figure) comes back as
    // it was, not computed again.
    scheduleP->SetDuration(HCDouble(8.9997));
    scheduleP->CopyValues();
    ASSERT_TRUE(scheduleP->SetDateMixed(TestDate(L"2024/03/06")));
    EXPECT_EQ(scheduleP->GetFlowline(), 0);
    scheduleP->CopyOldValues();
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/04");
    EXPECT_EQ(scheduleP->GetFlowline(), 1);
    EXPECT_DOUBLE_EQ(scheduleP->GetProductionOrderNumber().Value(), 2.0);
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetLineBalanceId(), L"MIN");
    EXPECT_DOUBLE_EQ(scheduleP->GetDurationInUnit().Value(), 8.9997);
    EXPECT_EQ(Day(kanbanP->GetStartDate()), L"2024/03/04");
    EXPECT_EQ(Day(kanbanP->GetDueDate()), L"2024/03/05"); // 600 minutes from 2024/03/04

    // Once given up, the kept values are spent.
    ASSERT_TRUE(scheduleP->SetDateMixed(TestDate(L"2024/03/07")));
    scheduleP->CopyOldValues();
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/07");

    // A move that was written through stays, whatever a later give-up asks.
    scheduleP->CopyValues();
    ASSERT_TRUE(scheduleP->SetDateMixed(TestDate(L"2024/03/08")));
    scheduleP->ClearOldValues();
    scheduleP->CopyOldValues();
    EXPECT_EQ(Day(scheduleP->GetDate()), L"2024/03/08");
}

TEST(PDLineBalanceInfo, LineOfTheLineBalanceDocument)
{
    TestPlant plant;
    plant.Item(L"A&1").Calendar(L"CAL").MixedCell(L"C1", L"CAL").MultiCell(L"M1", L"CAL");
    plant.LineBalance(L"C1", L"L<1> ", 2, 1.5, 10);
    plant.lineBalances.back().isDefault = true;
    plant.lineBalances.back().effectiveDate = TestDate(L"2024/03/01");
    plant.LineBalance(L"M1", L"LA", 1, 0.25, 1, L"A&1");
    plant.lineBalances.back().timeUnit = PD_HOURS;
    plant.lineBalances.back().expiryDate = TestDate(L"2024/12/31");
    plant.ProductionKanban(L"K1", 1, L"A&1", L"C1").Schedule(L"K1", 1, L"2024/03/04", 1, L"L<1> ");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    const PDLineBalanceInfo* lineBalanceP = cellP->GetLineBalancePV().front();
    const HCDateEx day = TestDate(L"2024/03/04");

    auto line = [](int prmSelected)
    {
        return HCString::Formatted(
            L"\t\t<LineBalance LineBalanceId=\"L&lt;1&gt;\" ItemId=\"\" IsDefault=\"1\" IsSelected=\"%d\" "
            L"NumberOfOperators=\"2\" EffectiveDate=\"2024/03/01\" ExpiryDate=\"\" TaktTime=\"1.500000\" "
            L"CycleTime=\"10.000000\" TimeUnit=\"20\"/>\r\n",
            prmSelected);
    };
    EXPECT_EQ(lineBalanceP->GetXML(day, L"K1", 1), line(0)) << "no bucket built for the day";

    cellP->GetDailyBuckets().emplace_back(day);
    cellP->GetDailyBuckets().back().GetSchedulePV().push_back(
        ProductionKanban(*db, L"K1")->GetSchedulePV().front());
    EXPECT_EQ(lineBalanceP->GetXML(day, L"K1", 1), line(1));
    EXPECT_EQ(lineBalanceP->GetXML(day, L"K1", 2), line(0));

    EXPECT_EQ(db->FindProductionCell(L"M1")->GetLineBalancePV().front()->GetXML(day, L"K1", 1),
              L"\t\t<LineBalance LineBalanceId=\"LA\" ItemId=\"A&amp;1\" IsDefault=\"0\" IsSelected=\"0\" "
              L"NumberOfOperators=\"1\" EffectiveDate=\"\" ExpiryDate=\"2024/12/31\" TaktTime=\"0.250000\" "
              L"CycleTime=\"1.000000\" TimeUnit=\"10\"/>\r\n");
}
