#include "model/tests/support/BoardClock.h"
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include "com/ComError.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace
{
std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}

// K0 has quantity left and no schedule, so asking for its schedule with an exception throws;
// K1 and K2 are scheduled on 2024/03/05; S1 comes from supplier SUP, S2 from no supplier.
TestPlant ReservationPlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1);
    for (const wchar_t* day : {L"2024/03/04", L"2024/03/05", L"2024/03/06", L"2024/03/07"})
        plant.CalendarLine(L"CAL", day, 8);
    plant.LineBalance(L"C1", L"LB", 1, 10, 0);
    plant.ProductionKanban(L"K0", 1, L"A", L"C1");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(2).Schedule(L"K1", 1, L"2024/03/05", 2, L"LB");
    plant.ProductionKanban(L"K2", 1, L"A", L"C1").Schedule(L"K2", 1, L"2024/03/05", 1, L"LB");
    plant.SupplierKanban(L"S1", 1, L"A", L"SUP").SupplierKanban(L"S2", 1, L"A", L"");
    return plant;
}

class ReservationTest : public ::testing::Test
{
protected:
    PDKanban* K(const wchar_t* prmKanbanId) const { return db_->FindKanban(prmKanbanId, 1); }
    PDProductionKanban* P(const wchar_t* prmKanbanId) const
    {
        return static_cast<PDProductionKanban*>(K(prmKanbanId));
    }
    PDSchedule* ScheduleOf(const wchar_t* prmKanbanId) const
    {
        return P(prmKanbanId)->GetSchedulePV().front();
    }
    PDProductionCell* Cell() const { return db_->FindProductionCell(L"C1"); }
    // The planner's move of a reserved kanban's schedule, as the scheduler assistant makes it.
    void Move(const wchar_t* prmKanbanId, const wchar_t* prmDate) const
    {
        ScheduleOf(prmKanbanId)->CopyValues();
        ASSERT_TRUE(ScheduleOf(prmKanbanId)->SetDateMixed(TestDate(prmDate)));
    }

    BoardClock clock_{L"2024/03/01"};
    std::unique_ptr<TestDatabase> db_ = ReservationPlant().Load();
};

std::optional<HRESULT> CodeOf(const std::function<void()>& prmCall, HCString* prmTextP = nullptr)
{
    try
    {
        prmCall();
        return std::nullopt;
    }
    catch (const PDException& e)
    {
        if (prmTextP != nullptr)
            *prmTextP = e.GetText();
        return e.GetCode();
    }
}
} // namespace

TEST_F(ReservationTest, AReservationTakesAllTheKanbansOrNone)
{
    EXPECT_EQ(db_->SetBeingScheduled({K(L"K1"), K(L"K2")}, true, 7), L"");
    for (const wchar_t* id : {L"K1", L"K2"})
    {
        EXPECT_TRUE(K(id)->IsBeingScheduled()) << id;
        EXPECT_EQ(K(id)->GetRequestNumber(), 7) << id;
    }
    const HCString refused = L"Kanban is being scheduled by another user, KanbanId= K2, Sequence Number= 1";
    EXPECT_EQ(db_->SetBeingScheduled({K(L"K0"), K(L"K2")}, true, 8), refused);
    EXPECT_FALSE(K(L"K0")->IsBeingScheduled());
    EXPECT_EQ(K(L"K2")->GetRequestNumber(), 7);
    EXPECT_EQ(db_->SetBeingScheduled({K(L"K2")}, true, 7), refused) << "by the same request too";

    // A release keeps the request number.
    EXPECT_EQ(db_->SetBeingScheduled({K(L"K1"), K(L"K2")}, false, 0), L"");
    EXPECT_FALSE(K(L"K1")->IsBeingScheduled());
    EXPECT_EQ(K(L"K1")->GetRequestNumber(), 7);

    LogCapture log(1);
    EXPECT_EQ(db_->SetBeingScheduled({nullptr, K(L"K1")}, true, 9), L"");
    EXPECT_NE(log.Text().find(L"ERROR: kanbanP != NULL"), std::wstring::npos);
    EXPECT_EQ(K(L"K1")->GetRequestNumber(), 9);

    // The update lock is its own: a reader in the way makes it time out, nothing changed.
    db_->SetDBLockRetries(2, 1);
    PDDBLock reader(db_.get(), PD_READ);
    EXPECT_EQ(CodeOf([&] { db_->SetBeingScheduled({K(L"K2")}, true, 10); }), PD_E_LOCK_TIMEOUT);
    EXPECT_FALSE(K(L"K2")->IsBeingScheduled());
}

TEST_F(ReservationTest, AnUpdateIsWrittenForReservedKanbansOnlyAndFailuresComeOutAsServerErrors)
{
    int writes = 0;
    std::function<void()> failure;
    db_->SetWriteSchedulerAssistantUpdate(
        [&](const HCPointerVector<PDKanban>& prmKanbanPV)
        {
            ++writes;
            EXPECT_EQ(prmKanbanPV.size(), 2u);
            if (failure)
                failure();
        });
    const HCPointerVector<PDKanban> kanbanPV{K(L"K1"), K(L"S1")};

    HCString text = L"?";
    EXPECT_EQ(CodeOf([&] { db_->UpdateTRV(kanbanPV); }, &text), PD_E_TRV_DIFFERS);
    EXPECT_EQ(text, L"K1:1") << "the kanban not reserved";
    EXPECT_EQ(writes, 0);

    ASSERT_EQ(db_->SetBeingScheduled(kanbanPV, true, 3), L"");
    struct Case
    {
        std::function<void()> failure;
        HRESULT code;
        const wchar_t* text; // none: not looked at
    } cases[] = {
        {[] { throw PDException(PD_E_SCHEDULE_COMMIT, L"K1:1"); }, PD_E_SCHEDULE_COMMIT, L"K1:1"},
        {[] { throw ComError(E_ACCESSDENIED, L"denied"); }, PD_E_COM_ERROR, nullptr},
        {[] { throw std::runtime_error("odd"); }, E_FAIL, L"Unknown Error in Ostrel."},
    };
    for (const Case& c : cases)
    {
        failure = c.failure;
        EXPECT_EQ(CodeOf([&] { db_->UpdateTRV(kanbanPV); }, &text), c.code) << &c - cases;
        if (c.text != nullptr)
        {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(K(L"K1")->GetLastUpdate(), HCDateTimeEx::minimum) << "nothing stamped";
    }
    EXPECT_FALSE(db_->SupplierChangedSince(L"SUP", HCDateTimeEx::minimum));

    // The move stamps the day it leaves; the update stamps both days, the kanbans and the supplier.
    failure = nullptr;
    Move(L"K1", L"2024/03/07");
    clock_.Advance(5);
    EXPECT_EQ(db_->UpdateTRV(kanbanPV), L"");
    EXPECT_EQ(writes, 4);
    // The clock stands at a whole second: the stamp is a millisecond past it.
    for (const wchar_t* id : {L"K1", L"S1"})
        EXPECT_EQ(K(id)->GetLastUpdate(), HCDateTimeEx::FromUnixMillis(clock_.Stamp(5).GetUnixMillis() + 1))
            << id;
    EXPECT_TRUE(Cell()->HasChangedSince(TestDate(L"2024/03/05"), 1, clock_.Stamp(4)));
    EXPECT_TRUE(Cell()->HasChangedSince(TestDate(L"2024/03/07"), 1, clock_.Stamp(4)));
    EXPECT_FALSE(Cell()->HasChangedSince(TestDate(L"2024/03/06"), 1, HCDateTimeEx::minimum));
    EXPECT_TRUE(db_->SupplierChangedSince(L"SUP", clock_.Stamp(4)));

    // What was written stays, even when the request fails afterwards.
    EXPECT_FALSE(ScheduleOf(L"K1")->HasOldValues());
    db_->ResetBeingScheduled(3);
    EXPECT_EQ(Day(ScheduleOf(L"K1")->GetDate()), L"2024/03/07");
    EXPECT_FALSE(K(L"K1")->IsBeingScheduled());
}

// A committed update is never reported as failed, whatever the stamps find.
TEST_F(ReservationTest, StampingNeverFailsForAKanbanWithoutSchedule)
{
    LogCapture log(1);
    const HCDateTimeEx now = HCDateTimeEx::FromUnixMillis(LogCapture::fixedMillis + 1);
    EXPECT_EQ(db_->SetTimeStamp({K(L"K0"), K(L"S2"), nullptr}), L"");
    EXPECT_EQ(K(L"K0")->GetLastUpdate(), now);
    EXPECT_EQ(K(L"S2")->GetLastUpdate(), now);
    EXPECT_TRUE(Cell()->HasKanbanChangedSince(HCDateTimeEx::FromUnixSeconds(now.GetUnixSeconds() - 1)));
    EXPECT_FALSE(db_->SupplierChangedSince(L"", HCDateTimeEx::minimum));
    EXPECT_NE(log.Text().find(L"ERROR: kanbanP != NULL"), std::wstring::npos);
}

// No kanban stays reserved with no request behind it: one that fails is reported once every kanban
// of the request is released.
TEST_F(ReservationTest, GivingUpARequestReleasesEveryKanbanOfItAndReportsTheFirstFailure)
{
    ASSERT_EQ(db_->SetBeingScheduled({K(L"K0"), K(L"K1"), K(L"K2")}, true, 9), L"");
    ASSERT_EQ(db_->SetBeingScheduled({K(L"S1")}, true, 10), L"");
    Move(L"K1", L"2024/03/07");

    LogCapture log(1);
    HCString text;
    EXPECT_EQ(CodeOf([&] { db_->ResetBeingScheduled(9); }, &text), PD_E_QUANTITY_WITHOUT_SCHEDULE);
    EXPECT_EQ(text, L"K0:1");
    for (const wchar_t* id : {L"K0", L"K1", L"K2"})
    {
        EXPECT_FALSE(K(id)->IsBeingScheduled()) << id;
        EXPECT_EQ(K(id)->GetRequestNumber(), 0) << id;
    }
    EXPECT_EQ(Day(ScheduleOf(L"K1")->GetDate()), L"2024/03/05") << "the move is given up";
    EXPECT_EQ(Day(ScheduleOf(L"K2")->GetDate()), L"2024/03/05");
    EXPECT_TRUE(K(L"S1")->IsBeingScheduled()) << "another request's";
    // The kanban the request never moved has nothing to give back, and that is no fault.
    EXPECT_EQ(log.Text().find(L"ERROR: oldValuesKept_"), std::wstring::npos);
}

TEST_F(ReservationTest, GivingUpARequestLeavesTheKanbansItReleasedAlready)
{
    ASSERT_EQ(db_->SetBeingScheduled({K(L"K1"), K(L"K2")}, true, 9), L"");
    Move(L"K1", L"2024/03/07");
    Move(L"K2", L"2024/03/07");
    // K1's move was written and the request let it go; K2 is still the request's.
    ASSERT_EQ(db_->SetBeingScheduled({K(L"K1")}, false, 9), L"");
    ASSERT_EQ(K(L"K1")->GetRequestNumber(), 9);

    LogCapture log(1);
    db_->ResetBeingScheduled(9);
    EXPECT_EQ(Day(ScheduleOf(L"K1")->GetDate()), L"2024/03/07") << "a written move stays";
    EXPECT_EQ(Day(ScheduleOf(L"K2")->GetDate()), L"2024/03/05");
    EXPECT_FALSE(K(L"K2")->IsBeingScheduled());
    EXPECT_EQ(log.Text().find(L"K1:1"), std::wstring::npos);
    EXPECT_NE(log.Text().find(L"Request 9 gives back its reservation of the kanban K2:1."),
              std::wstring::npos)
        << log.Text();
}
