/*
 * Checks how a production cell turns a loaded test plant into daily buckets and what it answers
 * about them: capacity per day from calendar hours, staffing and adjustments, the load of open
 * schedules and of held kanbans, bookings per day, flow line and source, a day's line balance,
 * change stamps, and a kanban's latest start. Each case fixes the board date with a BoardClock,
 * builds a TestPlant, loads it and calls the cell. GenerateDailyBucket replaces the cell's buckets
 * on every call, so each reader answers from the last build, and bookings must be made before the
 * build that is to count them. LogCapture collects the error lines that rejected input writes.
 */
#include "model/tests/support/BoardClock.h"
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// The date as the text the expectations compare, as in "2024/03/04"; the open ends read
// "0001/01/01" and "9999/12/31".
std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}

// Every kanban of these plants is made with the number 1; the cast relies on the id naming a
// production kanban.
PDProductionKanban* ProductionKanban(TestDatabase& prmDb, const wchar_t* prmKanbanId)
{
    return static_cast<PDProductionKanban*>(prmDb.FindKanban(prmKanbanId, 1));
}

// TestPlant::Adjustment takes no type or unit, so both are set on the record it has just appended;
// nothing may be added in between.
void Adjustment(TestPlant& prmPlant, const wchar_t* prmDate, int32_t prmType, double prmDuration,
                int32_t prmUnit)
{
    prmPlant.Adjustment(L"C1", prmDate, prmDuration);
    prmPlant.adjustments.back().adjustmentType = prmType;
    prmPlant.adjustments.back().timeUnit = prmUnit;
}

// A week of March 2024 with a weekend and a holiday, staffing that changes on the Wednesday and is
// open at its end, and adjustments of both kinds.
TestPlant CapacityPlant()
{
    TestPlant plant;
    plant.Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    // Each calendar line gives a day its hours; 8 hours are the 480 minutes per flow line that the
    // expected capacities multiply.
    plant.CalendarLine(L"CAL", L"2024/02/28", 0).CalendarLine(L"CAL", L"2024/02/29", 8);
    plant.CalendarLine(L"CAL", L"2024/03/01", 8).CalendarLine(L"CAL", L"2024/03/02", 0);
    plant.CalendarLine(L"CAL", L"2024/03/03", 0).CalendarLine(L"CAL", L"2024/03/04", 8);
    plant.CalendarLine(L"CAL", L"2024/03/05", 0); // holiday
    for (const wchar_t* day : {L"2024/03/06", L"2024/03/07", L"2024/03/08"})
        plant.CalendarLine(L"CAL", day, 8);
    plant.CalendarLine(L"CAL", L"2024/03/09", 0);
    // Staffing from the 1st to the 5th with 40 % for replenishment; the one from the 6th has no
    // end date, so it reaches the open end of a horizon.
    plant.Staffing(L"C1", 2, 2, L"2024/03/01", L"2024/03/05", 40);
    plant.Staffing(L"C1", 3, 3, L"2024/03/06", nullptr, 50);
    // One hour off the Monday: (480 - 60) x 2 flow lines gives 840.
    Adjustment(plant, L"2024/03/04", PD_ADJUST_SUBTRACT, 1, PD_HOURS);
    // Type 10 with 30 minutes adds to the Wednesday: (480 + 30) x 3 flow lines gives 1530.
    Adjustment(plant, L"2024/03/06", 10, 30, PD_MINUTES);
    Adjustment(plant, L"2024/03/07", PD_ADJUST_SUBTRACT, 2, PD_HOURS);
    Adjustment(plant, L"2024/03/07", 10, 4, PD_HOURS); // the day's second: never counts
    return plant;
}
} // namespace

TEST(PDDailyBucket, CapacityPerDayFromCalendarAdjustmentsAndStaffing)
{
    BoardClock clock(L"2024/02/01");
    auto db = CapacityPlant().Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");

    // A horizon up to the open end of the staffing builds only the days the cell has data for.
    cellP->GenerateDailyBucket(TestDate(L"2024/02/20"), HCDateEx::maximum);
    // Expected values per day, in build order: capacity in minutes, the replenishment share in
    // percent, and the number of flow-line entries of the bucket.
    struct Case
    {
        const wchar_t* date;
        double capacity;
        double percentage;
        size_t flowLines;
    } cases[] = {
        {L"2024/02/28", 0, 0, 0},     {L"2024/02/29", 480, 0, 0}, // no staffing: one line's hours
        {L"2024/03/01", 960, 40, 2},  {L"2024/03/02", 0, 40, 2},
        {L"2024/03/03", 0, 40, 2},    {L"2024/03/04", 840, 40, 2},  // (480 - 60) x 2
        {L"2024/03/05", 0, 40, 2},    {L"2024/03/06", 1530, 50, 3}, // (480 + 30) x 3
        {L"2024/03/07", 1080, 50, 3},                               // (480 - 120) x 3
        {L"2024/03/08", 1440, 50, 3}, {L"2024/03/09", 0, 50, 3},
    };
    const std::vector<PDDailyBucket>& buckets = cellP->GetDailyBuckets();
    // The build starts at 2024/02/28, the first calendar day, though 2024/02/20 was asked, and
    // stops at 2024/03/09, the last, though the maximum was asked: eleven buckets.
    ASSERT_EQ(buckets.size(), std::size(cases));
    for (size_t i = 0; i < buckets.size(); ++i)
    {
        const Case& c = cases[i];
        const PDDailyBucket& bucket = buckets[i];
        EXPECT_EQ(Day(bucket.GetDate()), c.date);
        EXPECT_DOUBLE_EQ(bucket.GetCapacity().Value(), c.capacity) << c.date;
        // Nothing is booked or scheduled in this plant, so what is left equals the capacity.
        EXPECT_DOUBLE_EQ(bucket.GetCapacityLeft().Value(), c.capacity) << c.date;
        EXPECT_DOUBLE_EQ(bucket.GetRepPercentage().Value(), c.percentage) << c.date;
        EXPECT_EQ(bucket.GetFlowLineMinutes().size(), c.flowLines) << c.date;
    }

    // The range is cut to the horizon asked for; a reversed or empty one builds nothing.
    cellP->GenerateDailyBucket(TestDate(L"2024/03/04"), TestDate(L"2024/03/05"));
    // Cut to the Monday and the holiday: two buckets, the Monday first.
    ASSERT_EQ(cellP->GetDailyBuckets().size(), 2u);
    EXPECT_EQ(Day(cellP->GetDailyBuckets().front().GetDate()), L"2024/03/04");
    LogCapture log(1);
    // A start after the end empties the list and logs the failed check.
    cellP->GenerateDailyBucket(TestDate(L"2024/03/05"), TestDate(L"2024/03/04"));
    EXPECT_TRUE(cellP->GetDailyBuckets().empty());
    EXPECT_NE(log.Text().find(L"ERROR: prmDesiredStartDate <= prmDesiredEndDate"), std::wstring::npos);
    // A horizon without any calendar day builds no bucket.
    cellP->GenerateDailyBucket(TestDate(L"2024/04/01"), TestDate(L"2024/04/30"));
    EXPECT_TRUE(cellP->GetDailyBuckets().empty());
}

TEST(PDDailyBucket, ReadersOfTheLastBuild)
{
    BoardClock clock(L"2024/02/01");
    TestPlant plant = CapacityPlant();
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    cellP->AddComplDurationInMinutes(TestDate(L"2024/03/04"), 100, PD_ONE_TIME, 1, false);
    cellP->AddComplDurationInMinutes(TestDate(L"2024/03/04"), 50, PD_REPLENISHMENT, 2, false);
    cellP->GenerateDailyBucket(TestDate(L"2024/02/28"), TestDate(L"2024/03/09"));

    // 840 minutes, 40 % of them for replenishment.
    const HCDateEx monday = TestDate(L"2024/03/04");
    // The Monday's 840 minutes at 40 % give 336 for replenishment; one-time keeps 840 - 336 = 504,
    // less its 100 booked, 404.
    EXPECT_DOUBLE_EQ(cellP->GetOneTimeAvailableCapacity(monday).Value(), 840 - 336 - 100);
    EXPECT_DOUBLE_EQ(cellP->GetRepAvailableCapacity(monday).Value(), 336 - 50);

    // Forward search answers the date itself when it has capacity, else the next day that has:
    // 2024/03/02 skips the weekend to the Monday, the holiday moves to the Wednesday, and past the
    // last day with capacity the maximum date is answered.
    const std::pair<const wchar_t*, const wchar_t*> forward[] = {
        {L"2024/02/28", L"2024/02/29"}, {L"2024/03/02", L"2024/03/04"}, {L"2024/03/05", L"2024/03/06"},
        {L"2024/03/08", L"2024/03/08"}, {L"2024/03/09", L"9999/12/31"}, {L"2024/03/20", L"9999/12/31"},
    };
    for (auto [date, expected] : forward)
        EXPECT_EQ(Day(cellP->GetForwardClosestDate(TestDate(date))), expected) << date;
    // Backward search mirrors it: 2024/03/03 goes back over the weekend to the Friday, and before
    // the first day with capacity the minimum date is answered.
    const std::pair<const wchar_t*, const wchar_t*> backward[] = {
        {L"2024/03/09", L"2024/03/08"}, {L"2024/03/05", L"2024/03/04"}, {L"2024/03/03", L"2024/03/01"},
        {L"2024/02/29", L"2024/02/29"}, {L"2024/02/28", L"0001/01/01"}, {L"2024/02/01", L"0001/01/01"},
    };
    for (auto [date, expected] : backward)
        EXPECT_EQ(Day(cellP->GetBackwardClosestDate(TestDate(date))), expected) << date;

    // The copy is written only on success: an unknown day answers false and leaves its date at
    // 2000/01/01.
    PDDailyBucket copy(TestDate(L"2000/01/01"));
    EXPECT_FALSE(cellP->GetDailyBucket(TestDate(L"2024/03/20"), copy));
    EXPECT_EQ(Day(copy.GetDate()), L"2000/01/01");
    ASSERT_TRUE(cellP->GetDailyBucket(monday, copy));
    EXPECT_DOUBLE_EQ(copy.GetCapacityLeft().Value(), 840 - 150);
    ASSERT_EQ(copy.GetFlowLineMinutes().size(), 2u);
    EXPECT_DOUBLE_EQ(copy.GetFlowLineMinutes()[1].Value(), 50);
    // The copy is the caller's: a new build leaves it as it was.
    cellP->GenerateDailyBucket(TestDate(L"2024/03/06"), TestDate(L"2024/03/06"));
    // The copy still holds the Monday's 840 after a build of the Wednesday alone.
    EXPECT_DOUBLE_EQ(copy.GetCapacity().Value(), 840);

    LogCapture log(1);
    // The Monday is no longer built, so both capacity readers answer 0 and log the failed lookup.
    EXPECT_DOUBLE_EQ(cellP->GetOneTimeAvailableCapacity(monday).Value(), 0);
    EXPECT_DOUBLE_EQ(cellP->GetRepAvailableCapacity(monday).Value(), 0);
    EXPECT_NE(log.Text().find(L"ERROR: found\n"), std::wstring::npos);
}

namespace
{
// One flow line of 8 hours a day from 2024/03/04 to 2024/03/06; line balance LB2 runs 10 minutes a
// piece after a first of 5.
TestPlant LoadPlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 2);
    for (const wchar_t* day : {L"2024/03/04", L"2024/03/05", L"2024/03/06"})
        plant.CalendarLine(L"CAL", day, 8);
    // LB2 gives n pieces 5 + 10 x (n - 1) minutes: KY's 4 pieces come to 35, KH's 3 to 25, KS's 2
    // below to 15.
    plant.LineBalance(L"C1", L"LB2", 2, 10, 5);
    // Every schedule is of one piece on LB2, with the given duration and unit stored on it,
    // minutes unless told otherwise.
    auto schedule = [&](const wchar_t* prmKanbanId, const wchar_t* prmDate, double prmDuration,
                        int32_t prmUnit = PD_MINUTES)
    {
        plant.Schedule(prmKanbanId, 1, prmDate, 1, L"LB2");
        plant.schedules.back().duration = prmDuration;
        plant.schedules.back().timeUnit = prmUnit;
    };
    plant.ProductionKanban(L"KY", 1, L"A", L"C1").Quantity(4); // the day before: 35 minutes left
    schedule(L"KY", L"2024/03/04", 100);
    plant.ProductionKanban(L"KO", 1, L"A", L"C1").OneTime();
    schedule(L"KO", L"2024/03/05", 2, PD_HOURS);
    plant.ProductionKanban(L"KR", 1, L"A", L"C1");
    schedule(L"KR", L"2024/03/05", 30);
    // A no-fill kanban's schedule shows in no bucket of the cases below.
    plant.ProductionKanban(L"KC", 1, L"A", L"C1").Category(PD_CAT_NO_FILL);
    schedule(L"KC", L"2024/03/05", 50);
    plant.ProductionKanban(L"KD", 1, L"A", L"C1");
    schedule(L"KD", L"2024/03/05", 40);
    // KD's one piece is completed; its schedule shows in no bucket.
    plant.schedules.back().completedQuantity = 1;
    plant.ProductionKanban(L"KH", 1, L"A", L"C1").OneTime().Quantity(3).OnHold(); // 25 minutes
    plant.ProductionKanban(L"KF", 1, L"A", L"C1").Quantity(1, 1).OnHold();        // nothing left
    return plant;
}

// The kanban ids of a bucket's schedules in the bucket's order, each followed by a space, as the
// expected strings are written.
std::wstring KanbansOf(const PDDailyBucket& prmBucket)
{
    std::wstring ids;
    for (const PDSchedule* scheduleP : prmBucket.GetSchedulePV())
        ids += scheduleP->GetProductionKanbanP()->GetKanbanId().str() + L" ";
    return ids;
}
} // namespace

TEST(PDDailyBucket, OpenSchedulesAndKanbansOnHoldLoadTheirKind)
{
    // The board date is the Tuesday, so KY's schedule on the Monday is late.
    BoardClock clock(L"2024/03/05");
    auto db = LoadPlant().Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    struct Case
    {
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* day;
        const wchar_t* kanbans;
        double oneTimeLoad;
        double repLoad;
    } cases[] = {
        // From the board date, yesterday's open schedule is charged to today with what it has left;
        // over two days the kanban on hold is charged too.
        {L"2024/03/05", L"2024/03/06", L"2024/03/05", L"KY KO KR ", 120 + 25, 35 + 30},
        {L"2024/03/05", L"2024/03/06", L"2024/03/06", L"", 0, 0},
        {L"2024/03/05", L"2024/03/05", L"2024/03/05", L"KY KO KR ", 120, 35 + 30},
        // From an earlier day each schedule stays on its own day, at its own duration.
        {L"2024/03/04", L"2024/03/06", L"2024/03/04", L"KY ", 0, 100},
        {L"2024/03/04", L"2024/03/06", L"2024/03/05", L"KO KR ", 120 + 25, 30},
        // From a later day the open schedules before it are not charged at all.
        {L"2024/03/06", L"2024/03/06", L"2024/03/06", L"", 0, 0},
    };
    // Every case rebuilds the buckets first, so each reads only its own build.
    for (const Case& c : cases)
    {
        cellP->GenerateDailyBucket(TestDate(c.start), TestDate(c.end));
        const PDDailyBucket* bucketP = cellP->FindDailyBucket(TestDate(c.day));
        // The streamed value is the index of the failing case.
        ASSERT_NE(bucketP, nullptr) << &c - cases;
        EXPECT_EQ(KanbansOf(*bucketP), c.kanbans) << &c - cases;
        EXPECT_DOUBLE_EQ(bucketP->GetOneTimeLoad().Value(), c.oneTimeLoad) << &c - cases;
        EXPECT_DOUBLE_EQ(bucketP->GetRepLoad().Value(), c.repLoad) << &c - cases;
        // Capacity left is the 480 minutes of the one flow line less both loads; the first case
        // gives 480 - 145 - 65 = 270.
        EXPECT_DOUBLE_EQ(bucketP->GetCapacityLeft().Value(), 480 - c.oneTimeLoad - c.repLoad) << &c - cases;
        // The plant books nothing, so the loads come from schedules and holds alone.
        EXPECT_DOUBLE_EQ(bucketP->GetOneTimeBooked().Value() + bucketP->GetRepBooked().Value(), 0);
    }
}

// A held kanban keeps its schedule; its work counts once, on the board date, wherever that schedule
// stands, so a hold and a release move work between days and never add or take any.
TEST(PDDailyBucket, AKanbanOnHoldIsChargedOnceToTheBoardDateWhereverItsScheduleStands)
{
    BoardClock clock(L"2024/03/05");
    const HCDateEx today = TestDate(L"2024/03/05");
    const HCDateEx tomorrow = TestDate(L"2024/03/06");
    // Today already carries KY's 35 late minutes and KR's 30; KS needs 15 minutes, its stored
    // duration as well as what it has left.
    struct Case
    {
        const wchar_t* scheduled;
        double todayOff;
        double tomorrowOff;
    } cases[] = {
        {L"2024/03/04", 65 + 15, 0}, // late: charged to today with what it has left
        {L"2024/03/05", 65 + 15, 0},
        {L"2024/03/06", 65, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << HCString(c.scheduled).ToUtf8());
        // Each case loads its own plant, so a hold set in one case never carries into the next.
        TestPlant plant = LoadPlant();
        plant.ProductionKanban(L"KS", 1, L"A", L"C1").Quantity(2);
        // KS's schedule of two pieces on LB2 takes 5 + 10 = 15 minutes, the same as its stored
        // duration.
        plant.Schedule(L"KS", 1, c.scheduled, 2, L"LB2");
        plant.schedules.back().duration = 15;
        plant.schedules.back().timeUnit = PD_MINUTES;
        auto db = plant.Load();
        PDProductionCell* cellP = db->FindProductionCell(L"C1");
        PDProductionKanban* kanbanP = ProductionKanban(*db, L"KS");
        // Builds today and tomorrow and answers each bucket's replenishment load; today's one-time
        // load stays 145 (KO's 120 and KH's 25) through hold and release.
        const auto Load = [&]
        {
            cellP->GenerateDailyBucket(today, tomorrow);
            std::vector<double> minutes;
            for (const PDDailyBucket& bucket : cellP->GetDailyBuckets())
            {
                minutes.push_back(bucket.GetRepLoad().Value());
                EXPECT_DOUBLE_EQ(bucket.GetOneTimeLoad().Value(), bucket.GetDate() == today ? 120 + 25 : 0);
            }
            return minutes;
        };
        const std::vector<double> off{c.todayOff, c.tomorrowOff};
        EXPECT_EQ(Load(), off);
        // On hold KS counts its 15 on today whatever day its schedule stands on, and that day
        // charges nothing for the schedule.
        kanbanP->SetOnHold(true);
        EXPECT_EQ(Load(), (std::vector<double>{65 + 15, 0})) << "on hold";
        // The kept schedule is still its day's, uncharged.
        const PDDailyBucket* dayP = cellP->FindDailyBucket(std::max(today, TestDate(c.scheduled)));
        ASSERT_NE(dayP, nullptr);
        EXPECT_NE(KanbansOf(*dayP).find(L"KS "), std::wstring::npos);
        // A build of one day charges no held kanban, nor one without the board date.
        for (const HCDateEx& day : {today, tomorrow})
        {
            // One-day builds charge no hold: today shows only KY's 35 and KR's 30, that is 65,
            // tomorrow nothing.
            cellP->GenerateDailyBucket(day, day);
            EXPECT_DOUBLE_EQ(cellP->GetDailyBuckets().front().GetRepLoad().Value(), day == today ? 65 : 0);
        }
        kanbanP->SetOnHold(false);
        // Release puts KS's 15 back on its schedule's day, or on today if that day is past.
        EXPECT_EQ(Load(), off) << "released";
    }
}

TEST(PDProductionCell, BookingsPerDayFlowLineAndSource)
{
    BoardClock clock(L"2024/02/01");
    TestPlant plant;
    plant.Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 8);
    // Two flow lines on both days; the 6th has no staffing at all.
    plant.Staffing(L"C1", 2, 2, L"2024/03/04", L"2024/03/05");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    const HCDateEx monday = TestDate(L"2024/03/04");
    const HCDateEx tuesday = TestDate(L"2024/03/05");

    LogCapture log(2);
    // The last argument picks the planner's figure (true) or the ERP's (false), as the repPlanner
    // and repERP arrays show.
    cellP->AddComplDurationInMinutes(monday, 30, PD_REPLENISHMENT, 1, true);
    cellP->AddComplDurationInMinutes(monday, 12, PD_REPLENISHMENT, 2, true);
    cellP->AddComplDurationInMinutes(monday, 10, PD_ONE_TIME, 2, false);
    // The ERP's figure covers what the planner reported on that flow line and policy only.
    cellP->AddComplDurationInMinutes(monday, 20, PD_REPLENISHMENT, 1, false);
    cellP->AddComplDurationInMinutes(monday, 5, PD_REPLENISHMENT, 3, false); // no such flow line
    cellP->AddComplDurationInMinutes(monday, 5, PD_REPLENISHMENT, 0, false);
    EXPECT_NE(log.Text().find(L"AddComplDurationInMinutes received invalid FlowLine"), std::wstring::npos);
    const PDDayBooking* bookingP = cellP->FindDayBooking(monday);
    ASSERT_NE(bookingP, nullptr);
    ASSERT_EQ(bookingP->entryCount, 2u);
    EXPECT_DOUBLE_EQ(bookingP->repERP[0].Value(), 20);
    EXPECT_DOUBLE_EQ(bookingP->repPlanner[0].Value(), 0);
    EXPECT_DOUBLE_EQ(bookingP->repPlanner[1].Value(), 12);
    EXPECT_DOUBLE_EQ(bookingP->oneTimeERP[1].Value(), 10);

    // A first booking past the day's flow lines makes no record; an unknown policy books one-time.
    cellP->AddComplDurationInMinutes(tuesday, 5, PD_REPLENISHMENT, 3, false);
    // The Tuesday has no record yet, and a booking on an unknown flow line makes none.
    EXPECT_EQ(cellP->FindDayBooking(tuesday), nullptr);
    cellP->AddComplDurationInMinutes(tuesday, 7, 99, 1, false);
    EXPECT_NE(log.Text().find(L"ERROR: prmPolicy == PD_REPLENISHMENT || prmPolicy == PD_ONE_TIME"),
              std::wstring::npos);
    ASSERT_NE(cellP->FindDayBooking(tuesday), nullptr);
    EXPECT_DOUBLE_EQ(cellP->FindDayBooking(tuesday)->oneTimeERP[0].Value(), 7);

    try
    {
        // A day without staffing raises PD_E_NO_EFFECTIVE_RESOURCE with the day's text.
        cellP->AddComplDurationInMinutes(TestDate(L"2024/03/06"), 5, PD_ONE_TIME, 1, false);
        ADD_FAILURE() << "no staffing on the day";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_NO_EFFECTIVE_RESOURCE);
        EXPECT_EQ(e.GetText(), L"2024/03/06");
    }

    cellP->GenerateDailyBucket(monday, tuesday);
    const PDDailyBucket& bucket = cellP->GetDailyBuckets().front();
    EXPECT_DOUBLE_EQ(bucket.GetRepBooked().Value(), 32);
    EXPECT_DOUBLE_EQ(bucket.GetRepLoad().Value(), 32);
    EXPECT_DOUBLE_EQ(bucket.GetOneTimeBooked().Value(), 10);
    EXPECT_DOUBLE_EQ(bucket.GetOneTimeLoad().Value(), 10);
    EXPECT_DOUBLE_EQ(bucket.GetCapacityLeft().Value(), 960 - 42);
    ASSERT_EQ(bucket.GetFlowLineMinutes().size(), 2u);
    EXPECT_DOUBLE_EQ(bucket.GetFlowLineMinutes()[0].Value(), 20);
    EXPECT_DOUBLE_EQ(bucket.GetFlowLineMinutes()[1].Value(), 22);
}

TEST(PDProductionCell, LineBalanceOfADayOnAMultiModelCell)
{
    BoardClock clock(L"2024/03/01");
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MultiCell(L"M1", L"CAL").Resource(L"M1", 1, 1, 1);
    plant.CalendarLine(L"CAL", L"2024/03/05", 8).CalendarLine(L"CAL", L"2024/03/06", 8);
    // A1 and B1 take 10 minutes a piece, A2 takes 20; KA's three pieces stand on A1, KB's on B1.
    plant.LineBalance(L"M1", L"A1", 1, 10, 0, L"A").LineBalance(L"M1", L"A2", 2, 20, 0, L"A");
    plant.LineBalance(L"M1", L"B1", 1, 10, 0, L"B");
    plant.ProductionKanban(L"KA", 1, L"A", L"M1").Quantity(3).Schedule(L"KA", 1, L"2024/03/05", 3, L"A1");
    plant.ProductionKanban(L"KB", 1, L"B", L"M1").Quantity(3).Schedule(L"KB", 1, L"2024/03/05", 3, L"B1");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"M1");
    PDLineBalanceInfo* a2P = cellP->FindLineBalanceInfo(L"A2", L"A");
    const PDSchedule* scheduleAP = ProductionKanban(*db, L"KA")->GetSchedulePV().front();
    const PDSchedule* scheduleBP = ProductionKanban(*db, L"KB")->GetSchedulePV().front();
    const HCDateEx day = TestDate(L"2024/03/05");
    cellP->GenerateDailyBucket(day, TestDate(L"2024/03/06"));

    // The back end refuses: the model stays as it was, the day unstamped.
    int writes = 0;
    // The write hook receives the cell, day, line balance and item asked for, counts the call,
    // then throws.
    db->SetWriteLineBalance(
        [&](PDProductionCell* prmCellP, const HCDateEx& prmDate, PDLineBalanceInfo* prmLineBalanceP,
            const HCString& prmItemCode)
        {
            ++writes;
            EXPECT_EQ(prmCellP, cellP);
            EXPECT_EQ(prmDate, day);
            EXPECT_EQ(prmLineBalanceP, a2P);
            EXPECT_EQ(prmItemCode, L"A");
            throw PDException(PD_E_COM_ERROR, L"refused");
        });
    // The exception passes out of ApplyLineBalance after the one write, and KA's schedule keeps
    // A1.
    EXPECT_THROW(cellP->ApplyLineBalance(day, a2P, L"A"), PDException);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(scheduleAP->GetLineBalanceInfoP()->GetLineBalanceId(), L"A1");
    EXPECT_FALSE(cellP->HasChangedSince(day, 1, clock.Stamp(-1)));

    db->SetWriteLineBalance(nullptr);
    // Once the clock advances by 5, the applied change is stamped just past clock.Stamp(5).
    clock.Advance(5);
    EXPECT_TRUE(cellP->ApplyLineBalance(day, a2P, L"A"));
    EXPECT_EQ(scheduleAP->GetLineBalanceInfoP(), a2P);
    // A2 with no first-piece time gives 0 + 2 x 20 = 40 minutes for KA's three pieces.
    EXPECT_DOUBLE_EQ(scheduleAP->GetDurationInUnit().Value(), 40); // two pieces after the first
    EXPECT_EQ(scheduleBP->GetLineBalanceInfoP()->GetLineBalanceId(), L"B1") << "another item's";
    // Stamped a millisecond past the whole second of the clock, so a board of that second sees it.
    EXPECT_TRUE(cellP->HasChangedSince(day, 1, clock.Stamp(5)));
    EXPECT_FALSE(cellP->HasChangedSince(day, 1, clock.Stamp(6)));

    LogCapture log(1);
    // A day without a bucket answers false; a null line balance answers false and logs the failed
    // check; neither undoes A2.
    EXPECT_FALSE(cellP->ApplyLineBalance(TestDate(L"2024/03/07"), a2P, L"A")) << "no bucket";
    EXPECT_FALSE(cellP->ApplyLineBalance(day, nullptr, L"A"));
    EXPECT_NE(log.Text().find(L"ERROR: prmLineBalanceInfoP != 0"), std::wstring::npos);
    EXPECT_EQ(scheduleAP->GetLineBalanceInfoP(), a2P);

    // Only the item's kanbans of the day are asked.
    EXPECT_EQ(cellP->FindBeingScheduledKanban(day, L"B"), L"");
    // A kanban being scheduled is answered as its id and number, "KB:1", only for its own item and
    // the day of its schedule.
    ProductionKanban(*db, L"KB")->SetBeingScheduled(true);
    EXPECT_EQ(cellP->FindBeingScheduledKanban(day, L"B"), L"KB:1");
    EXPECT_EQ(cellP->FindBeingScheduledKanban(day, L"A"), L"");
    EXPECT_EQ(cellP->FindBeingScheduledKanban(TestDate(L"2024/03/06"), L"B"), L"");
    EXPECT_EQ(cellP->FindBeingScheduledKanban(TestDate(L"2024/03/07"), L"B"), L"");
}

TEST(PDProductionCell, ChangedSinceAStamp)
{
    BoardClock clock(L"2024/03/01");
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").ProductionKanban(L"K1", 1, L"A", L"C1");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    // The cell is stamped at 10, 2024/03/05 at 1, 2024/03/07 at 20.
    cellP->SetCellTimeStamp(clock.Stamp(10));
    cellP->SetDayTimeStamp(TestDate(L"2024/03/05"), clock.Stamp(5));
    cellP->SetDayTimeStamp(TestDate(L"2024/03/05"), clock.Stamp(1)); // the latest call holds
    cellP->SetDayTimeStamp(TestDate(L"2024/03/07"), clock.Stamp(20));
    // Each case is a start, a count of days and a stamp; it is changed when the cell's stamp or a
    // day's stamp inside the horizon is later. A count of zero or less checks nothing, not even
    // the cell's 10 against 0, and INT32_MAX days from 2024/03/05 still reach 2024/03/07.
    struct Case
    {
        const wchar_t* start;
        int32_t days;
        int64_t stamp;
        bool changed;
    } cases[] = {
        // The cell's own change counts over every horizon, as it shows on every day.
        {L"2024/03/04", 1, 2, true},          {L"2024/03/04", 30, 9, true},
        {L"2024/03/04", 2, 10, false},                                      // not later than the stamp
        {L"2024/03/04", 2, 0, true},          {L"2024/03/06", 2, 10, true}, // a changed last day
        {L"2024/03/07", 1, 19, true},                                       // a changed first day
        {L"2024/03/06", 1, 10, false}, // the changed day one past the horizon
        {L"2024/03/08", 7, 10, false}, // and one before it
        {L"2024/03/05", 0, 0, false},         {L"2024/03/05", -3, 0, false},
        {L"2024/03/05", INT32_MAX, 19, true}, {L"2024/03/08", INT32_MAX, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellP->HasChangedSince(TestDate(c.start), c.days, clock.Stamp(c.stamp)), c.changed)
            << &c - cases;

    // A kanban never updated is not changed even against the minimum date-time.
    EXPECT_FALSE(cellP->HasKanbanChangedSince(HCDateTimeEx::minimum)) << "never changed";
    ProductionKanban(*db, L"K1")->SetLastUpdate(clock.Stamp(3));
    EXPECT_TRUE(cellP->HasKanbanChangedSince(clock.Stamp(2)));
    EXPECT_FALSE(cellP->HasKanbanChangedSince(clock.Stamp(3)));

    // The cell as a whole: its own stamp, any of its days, any of its kanbans.
    EXPECT_TRUE(cellP->HasChangedSince(clock.Stamp(19))) << "its last day";
    // Without dates the cell answers the latest of its own stamp, its days' stamps and its
    // kanbans' last updates: first the 7th's 20, then the cell's 10 once the 7th is set back, then
    // K1's 30.
    EXPECT_FALSE(cellP->HasChangedSince(clock.Stamp(20)));
    cellP->SetDayTimeStamp(TestDate(L"2024/03/07"), clock.Stamp(1));
    EXPECT_TRUE(cellP->HasChangedSince(clock.Stamp(9))) << "the cell itself";
    EXPECT_FALSE(cellP->HasChangedSince(clock.Stamp(10)));
    ProductionKanban(*db, L"K1")->SetLastUpdate(clock.Stamp(30));
    EXPECT_TRUE(cellP->HasChangedSince(clock.Stamp(29))) << "a kanban of the cell";
    EXPECT_FALSE(cellP->HasChangedSince(clock.Stamp(30)));
}

TEST(PDProductionKanban, LatestStartThatFinishesByADate)
{
    BoardClock clock(L"2024/03/01");
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1);
    // LB takes 60 minutes a piece after a first piece of none, so K10's 11 pieces take 10 x 60 =
    // 600 minutes.
    plant.CellAssignment(L"C1", 1, L"A").LineBalance(L"C1", L"LB", 1, 60, 0);
    plant.CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 8);
    plant.CalendarLine(L"CAL", L"2024/03/06", 0).CalendarLine(L"CAL", L"2024/03/07", 8);
    plant.CalendarLine(L"CAL", L"2024/03/08", 4);
    plant.ProductionKanban(L"K10", 1, L"A", L"C1").Quantity(11).Schedule(L"K10", 1, L"2024/03/08", 11, L"LB");
    plant.ProductionKanban(L"KBIG", 1, L"A", L"C1")
        .Quantity(101)
        .Schedule(L"KBIG", 1, L"2024/03/08", 1, L"LB");
    plant.ProductionKanban(L"KNC", 1, L"A", L"").Category(PD_CAT_NO_FILL);
    auto db = plant.Load();
    struct Case
    {
        const wchar_t* kanban;
        const wchar_t* date;
        const wchar_t* start;
    } cases[] = {
        {L"K10", L"2024/03/08", L"2024/03/07"}, // 600 minutes: 4 + 8 hours
        {L"K10", L"2024/03/07", L"2024/03/05"}, // over the holiday
        {L"K10", L"2024/03/01", L"2024/03/01"},  {L"K10", L"2024/02/20", L"2024/02/20"},
        {L"KBIG", L"2024/03/08", L"2024/03/01"}, // never covered: not before the board date
    };
    // Each case asks for the latest day to start so the work finishes by the date: by the Friday
    // its 4 hours and the Thursday's 8 cover 600 minutes; by the Thursday the holiday adds
    // nothing, so the start is the Tuesday. A date up to the board date answers itself, and work
    // never covered answers the board date.
    for (const Case& c : cases)
        EXPECT_EQ(Day(ProductionKanban(*db, c.kanban)->ComputeStartDate(TestDate(c.date))), c.start)
            << c.kanban << L" " << c.date;
    LogCapture log(1);
    // A kanban without a cell logs the failed check and answers the board date.
    EXPECT_EQ(Day(ProductionKanban(*db, L"KNC")->ComputeStartDate(TestDate(L"2024/03/08"))), L"2024/03/01");
    EXPECT_NE(log.Text().find(L"ERROR: productionCellP_"), std::wstring::npos);
}
