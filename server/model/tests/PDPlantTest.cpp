// One small plant from the load to a scheduler-assistant round: the capacity picture, the line
// balance of each day, a reservation with its move, update and stamps, and a request given up.
#include "model/tests/support/BoardClock.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDDBLock.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <gtest/gtest.h>

namespace
{
// Turns a date into its string form so that dates can be compared as text in the expectations.
std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}

// Adds the schedule through the plant, then sets its flow line and its duration in minutes on the
// record just appended, because Plant::Schedule takes neither.
void Schedule(TestPlant& prmPlant, const wchar_t* prmKanbanId, const wchar_t* prmDate, double prmQuantity,
              const wchar_t* prmLineBalance, int32_t prmFlowLine, double prmMinutes)
{
    prmPlant.Schedule(prmKanbanId, 1, prmDate, prmQuantity, prmLineBalance);
    prmPlant.schedules.back().flowLine = prmFlowLine;
    prmPlant.schedules.back().duration = prmMinutes;
}

// Board date Monday 2024/03/04. The mixed-model cell MX works two lines of two operators until the
// Tuesday holiday and three lines of one operator from Wednesday on.
TestPlant Plant()
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL");
    plant.CalendarLine(L"CAL", L"2024/03/01", 8).CalendarLine(L"CAL", L"2024/03/02", 0);
    plant.CalendarLine(L"CAL", L"2024/03/03", 0).CalendarLine(L"CAL", L"2024/03/04", 8);
    plant.CalendarLine(L"CAL", L"2024/03/05", 0).CalendarLine(L"CAL", L"2024/03/06", 8);
    plant.CalendarLine(L"CAL", L"2024/03/07", 8);
    plant.MixedCell(L"MX", L"CAL").MultiCell(L"MM", L"CAL");
    plant.Staffing(L"MX", 2, 4, L"2024/03/01", L"2024/03/05", 50);
    plant.Staffing(L"MX", 3, 3, L"2024/03/06", nullptr, 50);
    plant.Staffing(L"MM", 1, 1, L"2024/03/01", nullptr, 50);
    plant.CellAssignment(L"MX", 1, L"A").CellAssignment(L"MM", 1, L"B");
    // The third argument picks the balance by operators a line: on Monday 4 operators on 2 lines
    // give 2 a line (LB2), and from Wednesday 3 on 3 give 1 (LB1), as the expected day figures
    // show.
    plant.LineBalance(L"MX", L"LB1", 1, 10, 0).LineBalance(L"MX", L"LB2", 2, 6, 0);
    plant.LineBalance(L"MM", L"MB", 1, 30, 0, L"B");
    plant.lineBalances.back().isDefault = true;

    plant.ProductionKanban(L"P1", 1, L"A", L"MX").Quantity(5); // open since Friday: 24 minutes left
    Schedule(plant, L"P1", L"2024/03/01", 5, L"LB2", 1, 24);
    plant.ProductionKanban(L"P2", 1, L"A", L"MX").Quantity(3).OneTime();
    Schedule(plant, L"P2", L"2024/03/04", 3, L"LB2", 2, 12);
    plant.ProductionKanban(L"P3", 1, L"A", L"MX").Quantity(4);
    Schedule(plant, L"P3", L"2024/03/06", 4, L"LB1", 1, 30);
    plant.ProductionKanban(L"PH", 1, L"A", L"MX").Quantity(2).OneTime().OnHold(); // 6 minutes left
    plant.ProductionKanban(L"B1", 1, L"B", L"MM").Quantity(2);
    Schedule(plant, L"B1", L"2024/03/06", 2, L"MB", 1, 30);
    plant.SupplierKanban(L"S1", 1, L"B", L"SUP");
    return plant;
}

struct DayFigures
{
    const wchar_t* date;
    double capacity;
    double capacityLeft;
    std::vector<double> flowLineMinutes;
    const wchar_t* lineBalance;
};

void ExpectDays(PDProductionCell* prmCellP, PDItem* prmItemP, std::initializer_list<DayFigures> prmDays)
{
    for (const DayFigures& day : prmDays)
    {
        const PDDailyBucket* bucketP = prmCellP->FindDailyBucket(TestDate(day.date));
        ASSERT_NE(bucketP, nullptr) << day.date;
        EXPECT_DOUBLE_EQ(bucketP->GetCapacity().Value(), day.capacity) << day.date;
        EXPECT_DOUBLE_EQ(bucketP->GetCapacityLeft().Value(), day.capacityLeft) << day.date;
        std::vector<double> flowLineMinutes;
        for (const HCDouble& minutes : bucketP->GetFlowLineMinutes())
            flowLineMinutes.push_back(minutes.Value());
        EXPECT_EQ(flowLineMinutes, day.flowLineMinutes) << day.date;
        const PDLineBalanceInfo* lineBalanceP =
            prmCellP->GetEffectiveLineBalanceInfo(TestDate(day.date), prmItemP);
        EXPECT_EQ(lineBalanceP != nullptr ? lineBalanceP->GetLineBalanceId().str() : L"(none)",
                  day.lineBalance)
            << day.date;
    }
}
} // namespace

TEST(PDPlant, CapacityPictureAndASchedulerAssistantRound)
{
    BoardClock clock(L"2024/03/04");
    auto db = Plant().Load();
    PDProductionCell* mixedP = db->FindProductionCell(L"MX");
    PDProductionCell* multiP = db->FindProductionCell(L"MM");
    auto kanban = [&](const wchar_t* prmId)
    { return static_cast<PDProductionKanban*>(db->FindKanban(prmId, 1)); };
    const HCDateEx monday = TestDate(L"2024/03/04");
    const HCDateEx end = TestDate(L"2024/03/07");

    // What the ERP reports done today on each flow line.
    mixedP->AddComplDurationInMinutes(monday, 15, PD_REPLENISHMENT, 1, false);
    mixedP->AddComplDurationInMinutes(monday, 9, PD_ONE_TIME, 2, true);
    // The buckets are built after the completions are booked, so the booked minutes show in
    // Monday's flow-line figures.
    mixedP->GenerateDailyBucket(monday, end);
    multiP->GenerateDailyBucket(monday, end);
    // Monday: booked 15 + 9, Friday's open work 24, today's 12 and the kanban on hold 6.
    ExpectDays(mixedP, nullptr,
               {{L"2024/03/04", 960, 960 - 66, {15, 9}, L"LB2"},
                {L"2024/03/05", 0, 0, {0, 0}, L"LB2"},
                {L"2024/03/06", 1440, 1440 - 30, {0, 0, 0}, L"LB1"},
                {L"2024/03/07", 1440, 1440, {0, 0, 0}, L"LB1"}});
    // 27 is the one-time work (9 booked, P2's 12 and PH's 6), and 480 is half of Monday's 960.
    EXPECT_DOUBLE_EQ(mixedP->GetOneTimeAvailableCapacity(monday).Value(), 960 - 480 - 27);
    // 39 is the replenishment work: 15 booked plus P1's 24 still open.
    EXPECT_DOUBLE_EQ(mixedP->GetRepAvailableCapacity(monday).Value(), 480 - 39);
    // On the multi-model cell item B's balance MB is the default. Wednesday's 450 is its single
    // line's 480 minus B1's 30.
    ExpectDays(multiP, db->FindItem(L"B"),
               {{L"2024/03/05", 0, 0, {0}, L"MB"}, {L"2024/03/06", 480, 450, {0}, L"MB"}});

    // A request reserves P3 and S1, moves P3 to Thursday and writes it.
    int32_t handle = 0;
    db->CreateRequestStatus(handle);
    const HCPointerVector<PDKanban> requestPV{kanban(L"P3"), db->FindKanban(L"S1", 1)};
    // SetBeingScheduled returns an empty string on success and an error text otherwise.
    ASSERT_EQ(db->SetBeingScheduled(requestPV, true, handle), L"");
    int32_t other = 0;
    db->CreateRequestStatus(other);
    // A second request handle cannot take a kanban another request holds. The text names the
    // kanban id and its sequence number.
    EXPECT_EQ(db->SetBeingScheduled({kanban(L"P3")}, true, other),
              L"Kanban is being scheduled by another user, KanbanId= P3, Sequence Number= 1");
    EXPECT_EQ(mixedP->FindBeingScheduledKanban(TestDate(L"2024/03/06"), L""), L"P3:1");
    PDSchedule* p3P = kanban(L"P3")->GetSchedulePV().front();
    // CopyValues keeps the schedule's values before the move. The later reset of P2 shows that a
    // failed request puts back these kept values.
    p3P->CopyValues();
    ASSERT_TRUE(p3P->SetDateMixed(end));
    // The board stamp is taken at step 1 and the clock moves to step 2 before the update, so
    // everything the update stamps is later than the board stamp and earlier than step 4.
    const HCDateTimeEx boardStamp = clock.Stamp(1);
    clock.Advance(2);
    EXPECT_EQ(db->UpdateTRV(requestPV), L"");
    EXPECT_TRUE(mixedP->HasChangedSince(TestDate(L"2024/03/06"), 1, boardStamp));
    EXPECT_TRUE(mixedP->HasChangedSince(end, 1, boardStamp));
    EXPECT_FALSE(mixedP->HasChangedSince(monday, 2, boardStamp));
    EXPECT_TRUE(mixedP->HasKanbanChangedSince(boardStamp));
    EXPECT_FALSE(multiP->HasKanbanChangedSince(boardStamp));
    // S1 belongs to supplier SUP, so writing the request stamps that supplier.
    EXPECT_TRUE(db->SupplierChangedSince(L"SUP", boardStamp));
    EXPECT_FALSE(db->SupplierChangedSince(L"SUP", clock.Stamp(4)));
    ASSERT_EQ(db->SetBeingScheduled(requestPV, false, handle), L"");
    db->ReleaseRequestStatus(handle);

    // Rebuilt after the write: Wednesday is back at its full 1440 and Thursday carries P3's 30
    // minutes.
    mixedP->GenerateDailyBucket(monday, end);
    ExpectDays(
        mixedP, nullptr,
        {{L"2024/03/06", 1440, 1440, {0, 0, 0}, L"LB1"}, {L"2024/03/07", 1440, 1410, {0, 0, 0}, L"LB1"}});

    // Another request moves P2 to Wednesday at that day's line balance, then fails.
    ASSERT_EQ(db->SetBeingScheduled({kanban(L"P2")}, true, other), L"");
    PDSchedule* p2P = kanban(L"P2")->GetSchedulePV().front();
    p2P->CopyValues();
    // On Wednesday 3 operators work 3 lines, so the move takes LB1 and the duration is worked out
    // again as 20.
    ASSERT_TRUE(p2P->SetDateMixed(TestDate(L"2024/03/06")));
    EXPECT_EQ(p2P->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB1");
    EXPECT_DOUBLE_EQ(p2P->GetDurationInUnit().Value(), 20);
    {
        // The reset runs under an update lock. It puts P2 back on Monday with LB2 and 12 minutes,
        // then clears its flag and its request number.
        PDDBLock lock(db.get(), PD_UPDATE);
        db->ResetBeingScheduled(other);
    }
    EXPECT_EQ(Day(p2P->GetDate()), L"2024/03/04");
    EXPECT_EQ(p2P->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB2");
    EXPECT_DOUBLE_EQ(p2P->GetDurationInUnit().Value(), 12);
    EXPECT_FALSE(kanban(L"P2")->IsBeingScheduled());
    EXPECT_EQ(kanban(L"P2")->GetRequestNumber(), 0);
    db->ReleaseRequestStatus(other);
}
