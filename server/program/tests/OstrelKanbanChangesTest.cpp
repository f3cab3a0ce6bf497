// The four changes of a single production kanban through the manager: the order of their
// refusals with the error information each leaves, what an accepted change does to the kanban,
// its schedule and the stamps, and the round of board stamps between two clients.

#include "model/tests/support/TestDatabase.h"
#include "program/tests/ManagerFixture.h"
#include "program/tests/ServerFixture.h"

#include "model/tests/support/BoardClock.h"

#include "model/PDChangeStamp.h"
#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "halcyn/HCClock.h"

#include <functional>
#include <optional>
#include <sstream>

namespace
{

// ---- The stamp of one change

TEST(PDChangeStamp, IsNowToTheMillisecondPastTheSecondsStartAndPastEveryStampItReplaces)
{
    const int64_t second = 1'805'000'000;
    const int64_t ms = second * 1000;
    auto at = [](int64_t prmMillis) { return HCDateTimeEx::FromUnixMillis(prmMillis); };
    struct Case
    {
        const char* what;
        int64_t nowMillis;
        std::optional<HCDateTimeEx> previous;
        int64_t expected;
    };
    const Case cases[] = {
        // A board stamped by hand, or by the server before it was started again, may carry this very
        // second.
        {"at an exact second", ms, std::nullopt, ms + 1},
        {"late in a second", ms + 999, std::nullopt, ms + 999},
        {"early in a second", ms + 1, std::nullopt, ms + 1},
        {"past a later stamp", ms + 400, at(ms + 5000), ms + 5001},
        {"past a stamp of the same millisecond", ms + 400, at(ms + 400), ms + 401},
        {"an earlier stamp counts nothing", ms, at(ms - 30000), ms + 1},
        {"a stamp never set counts nothing", ms, HCDateTimeEx::minimum, ms + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HCClock::FixWallClock(c.nowMillis);
        PDChangeStamp stamp(nullptr);
        if (c.previous)
            stamp.After(*c.previous);
        EXPECT_EQ(stamp.Get().GetUnixMillis(), c.expected);
    }
    HCClock::ReleaseWallClock();
}

TEST(PDChangeStamp, FollowsOneSequencePerDatabaseAndHandsBackOnlyWhatTheBoardHasSeen)
{
    TestDatabase database;
    const int64_t ms = int64_t{1'805'000'000} * 1000;
    HCClock::FixWallClock(ms + 200);
    // Boards of no one cell: every change counts for them.
    PDChangeStamp first(&database, nullptr, HCDateTimeEx::FromUnixSeconds(1));
    EXPECT_EQ(first.Get().GetUnixMillis(), ms + 200);
    // The first change of the database: nothing was stamped before it.
    EXPECT_EQ(first.HandBack(), first.Get());
    // Within the same millisecond the sequence still moves on.
    PDChangeStamp second(&database, nullptr, first.Get());
    EXPECT_EQ(second.Get().GetUnixMillis(), ms + 201);
    // A board holding the first change's stamp saw everything before the second.
    EXPECT_EQ(second.HandBack(), second.Get());
    // A board of a document before the first change did not see it: it keeps what it sent.
    const HCDateTimeEx older = HCDateTimeEx::FromUnixSeconds(ms / 1000);
    PDChangeStamp third(&database, nullptr, older);
    EXPECT_EQ(third.HandBack(), older);
    EXPECT_EQ(third.Get().GetUnixMillis(), ms + 202);
    // No stamp at all saw nothing.
    PDChangeStamp fourth(&database, nullptr, HCDateTimeEx::null);
    EXPECT_TRUE(fourth.HandBack().IsNull());
    // A board stamped since is no change the next one's board missed; the change follows it.
    const HCDateTimeEx board = database.GetStampSequence().IssueBoard();
    EXPECT_EQ(board.GetUnixMillis(), ms + 203) << "the fourth change's millisecond";
    PDChangeStamp fifth(&database, nullptr, fourth.Get());
    EXPECT_EQ(fifth.HandBack(), fifth.Get());
    EXPECT_EQ(fifth.Get().GetUnixMillis(), ms + 204);
    HCClock::ReleaseWallClock();
}

// ---- The plant and the back end

// The test back end as the business-object one when told: it completes in memory as that back end
// does, and every write of the back end's share can be made to refuse.
class ChangeDatabase : public TestDatabase
{
public:
    using TestDatabase::TestDatabase;

    int GetDatabaseType() const override { return type; }
    long HoldKanban(PDProductionKanban*, const HCString&, bool&) override
    {
        Write();
        return 0;
    }
    void WriteKanbanSchedule(PDSchedule*, double prmProdSeq, const HCDateEx&, int32_t) override
    {
        Write();
        writtenProdSeq = prmProdSeq;
    }
    void CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                           double& prmCompleteDuration) override
    {
        Write();
        prmScheduleP->SetCompletedQty(prmScheduleP->GetCompletedQty() + prmQuantity);
        prmScheduleP->SetFlowline(prmFlowLine);
        prmScheduleP->SetDuration(prmScheduleP->GetDurationInUnit() - HCDouble(0.5));
        prmScheduleP->GetProductionKanbanP()->SetStatus(PD_KANBAN_IN_PROCESS);
        prmCompleteDuration = 0.5;
    }
    void CompleteKanban(PDProductionKanban* prmKanbanP, double) override
    {
        Write();
        prmKanbanP->SetStatus(PD_KANBAN_COMPLETED);
    }

    int type = PD_BASE_DATABASE;
    std::optional<HRESULT> refusal;
    int writes = 0;
    double writtenProdSeq = -1;

private:
    void Write()
    {
        ++writes;
        if (refusal)
            throw PDException(*refusal, L"erp says no");
    }
};

VARIANT Day(int prmDay)
{
    return DateVariant(2027, 3, prmDay);
}

VARIANT StampVariant(const HCDateTimeEx& prmStamp)
{
    VARIANT value{};
    value.vt = VT_DATE;
    value.date = prmStamp.ToVariantTime(HCTimeZone::GetUTC());
    return value;
}

HCDateTimeEx StampOf(const VARIANT& prmValue)
{
    EXPECT_EQ(prmValue.vt, VT_DATE);
    HCDateTimeEx stamp;
    VariantToDateTime(prmValue, stamp);
    return stamp;
}

std::wstring Detail()
{
    const std::optional<ErrorDetails> details = TakeErrorDetails();
    return details ? details->description : L"<none>";
}

// Board date 2027/03/17, the wall clock at 09:00:00 UTC on it. C1: two flow lines, calendar days
// 03/16 to 03/20; C2: the same days without staffing.
class ChangeTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        manager_->SetDatabaseFactory(
            [this](const HCString&, const HCConfigFile&)
            {
                auto databaseP = std::make_unique<ChangeDatabase>(plant_);
                databaseP->type = type_;
                return databaseP;
            });
        plant_.Item(L"A").Calendar(L"CAL");
        for (const wchar_t* day : {L"2027/03/16", L"2027/03/17", L"2027/03/18", L"2027/03/19", L"2027/03/20"})
            plant_.CalendarLine(L"CAL", day, 8);
        plant_.MixedCell(L"C1", L"CAL").Staffing(L"C1", 2, 2, L"2027/03/01", nullptr);
        plant_.LineBalance(L"C1", L"LB", 2, 10, 20)
            .MixedCell(L"C2", L"CAL")
            .LineBalance(L"C2", L"LB2", 1, 10, 20);
        plant_.ProductionKanban(L"K1", 1, L"A", L"C1")
            .Quantity(5)
            .Schedule(L"K1", 1, L"2027/03/17", 5, L"LB");
        plant_.schedules.back().duration = 2.5;
        plant_.schedules.back().timeUnit = PD_HOURS;
        // Part of its quantity lies on a later day.
        plant_.ProductionKanban(L"K2", 1, L"A", L"C1").Quantity(6).Status(PD_KANBAN_IN_PROCESS);
        plant_.Schedule(L"K2", 1, L"2027/03/17", 4, L"LB").Schedule(L"K2", 1, L"2027/03/18", 2, L"LB");
        // Its start lies ahead: it may go to later days.
        plant_.ProductionKanban(L"K4", 1, L"A", L"C1").Quantity(2);
        plant_.productionKanbans.back().startDate = TestDate(L"2027/03/20");
        plant_.Schedule(L"K4", 1, L"2027/03/18", 1, L"LB").Schedule(L"K4", 1, L"2027/03/19", 1, L"LB");
        plant_.ProductionKanban(L"KC", 1, L"A", L"C1").Status(PD_KANBAN_COMPLETED);
        plant_.Schedule(L"KC", 1, L"2027/03/17", 1, L"LB");
        plant_.ProductionKanban(L"KH", 1, L"A", L"C1").Quantity(3).OnHold(L"R0");
        plant_.Schedule(L"KH", 1, L"2027/03/17", 3, L"LB");
        plant_.schedules.back().duration = 45;
        // Quantity left and no schedule; nothing left and no schedule.
        plant_.ProductionKanban(L"KQ", 1, L"A", L"C1").Quantity(2);
        plant_.ProductionKanban(L"KD", 1, L"A", L"C1").Quantity(2, 2);
        // Held without a schedule, with quantity left and with nothing left.
        plant_.ProductionKanban(L"KE", 1, L"A", L"C1").Quantity(2).OnHold(L"R0");
        plant_.ProductionKanban(L"KF", 1, L"A", L"C1").Quantity(2, 2).OnHold(L"R0");
        // A kanban that may lack a cell, scheduled on C1.
        plant_.ProductionKanban(L"KX", 1, L"A", L"").Category(PD_CAT_NO_FILL);
        plant_.Schedule(L"KX", 1, L"2027/03/17", 1, L"LB");
        plant_.schedules.back().cell = L"C1";
        plant_.ProductionKanban(L"K9", 1, L"A", L"C2").Schedule(L"K9", 1, L"2027/03/17", 1, L"LB2");
        plant_.SupplierKanban(L"S1", 1, L"A", L"SUP");
    }

    void Start(int prmType = PD_BASE_DATABASE)
    {
        type_ = prmType;
        Connect();
        backEnd_ = static_cast<ChangeDatabase*>(database_);
    }

    PDProductionKanban& Kanban(const wchar_t* prmId)
    {
        return *static_cast<PDProductionKanban*>(database_->FindKanban(prmId, 1));
    }
    PDProductionCell& Cell(const wchar_t* prmId) { return *database_->FindProductionCell(prmId); }
    HCDateTimeEx At(int64_t prmSeconds) const { return clock_.Stamp(prmSeconds); }
    // A millisecond past that second: the stamp of a change made at it, or past a stamp of it.
    HCDateTimeEx Past(int64_t prmSeconds) const
    {
        return HCDateTimeEx::FromUnixMillis(clock_.Stamp(prmSeconds).GetUnixMillis() + 1);
    }

    // ---- The four calls, sequence number 1
    HRESULT Schedule(const wchar_t* prmCell, VARIANT prmDay, const wchar_t* prmKanban, int32_t prmFlowLine,
                     VARIANT& prmStamp, int32_t& prmStatus, double prmProdSeq = 1)
    {
        return manager_->ScheduleKanban(BStr(prmCell).get(), prmDay, BStr(prmKanban).get(), 1, prmFlowLine,
                                        prmProdSeq, &prmStamp, &prmStatus);
    }
    struct HoldOut
    {
        double duration = -1;
        int32_t timeUnit = -1;
        int32_t status = -1;
    };
    HRESULT Hold(const wchar_t* prmKanban, bool prmOnHold, const wchar_t* prmReason, VARIANT& prmStamp,
                 HoldOut& prmOut)
    {
        return manager_->HoldKanban(BStr(prmKanban).get(), 1, BStr(prmReason).get(), prmOnHold ? 1 : 0,
                                    &prmStamp, &prmOut.duration, &prmOut.timeUnit, &prmOut.status);
    }
    HRESULT Booked(const wchar_t* prmKanban, double prmQuantity, int32_t prmFlowLine, VARIANT& prmStamp,
                   double& prmDuration, double& prmCompleteDuration)
    {
        return manager_->CompletedQuantity(BStr(prmKanban).get(), 1, prmQuantity, prmFlowLine, &prmStamp,
                                           &prmDuration, &prmCompleteDuration);
    }
    HRESULT Complete(const wchar_t* prmKanban, VARIANT& prmStamp)
    {
        return manager_->CompleteKanban(BStr(prmKanban).get(), 1, 3, &prmStamp);
    }

    // What a change may touch: every kanban's status, hold, reason and stamp, every schedule's
    // place, every cell's stamps over the plant's days.
    std::wstring Snapshot()
    {
        std::wostringstream text;
        for (PDKanban* kanbanP : *database_->GetKanbanKeyIndexP())
        {
            text << kanbanP->GetKeyText().str() << L" " << kanbanP->GetStatus() << L" "
                 << kanbanP->GetLastUpdate().GetUnixSeconds() << L" " << kanbanP->GetReasonCode().str();
            if (auto* productionP = dynamic_cast<PDProductionKanban*>(kanbanP))
            {
                text << L" hold " << productionP->IsOnHold();
                for (PDSchedule* scheduleP : productionP->GetSchedulePV())
                    text << L" [" << scheduleP->GetDate().AsString().str() << L" " << scheduleP->GetFlowline()
                         << L" " << scheduleP->GetProductionOrderNumber().Value() << L" "
                         << scheduleP->GetCompletedQty().Value() << L" "
                         << scheduleP->GetDurationInUnit().Value() << L"]";
            }
            text << L"\n";
        }
        for (const wchar_t* cell : {L"C1", L"C2"})
        {
            text << cell << L" " << Cell(cell).GetCellTimeStamp().GetUnixSeconds();
            for (int day = 10; day <= 25; ++day)
                text << L" " << Cell(cell).GetDayTimeStamp(HCDateEx::FromYMD(2027, 3, day)).GetUnixSeconds();
            text << L"\n";
        }
        return text.str();
    }

    // Undoes what the refusal cases set up.
    void Reset()
    {
        for (PDKanban* kanbanP : *database_->GetKanbanKeyIndexP())
        {
            kanbanP->SetLastUpdate(HCDateTimeEx::minimum);
            kanbanP->SetBeingScheduled(false);
        }
        for (const wchar_t* cell : {L"C1", L"C2"})
        {
            Cell(cell).SetCellTimeStamp(HCDateTimeEx::minimum);
            for (int day = 10; day <= 25; ++day)
                Cell(cell).SetDayTimeStamp(HCDateEx::FromYMD(2027, 3, day), HCDateTimeEx::minimum);
        }
        backEnd_->refusal.reset();
    }

    struct Refusal
    {
        const char* what;
        std::function<void()> setUp;
        std::function<HRESULT(VARIANT&)> call;
        HRESULT code;
        std::wstring detail;
    };
    // Each refusal leaves its code and detail text as error information, the client's stamp as it
    // came and the model as it was.
    void ExpectRefusals(const std::vector<Refusal>& prmCases)
    {
        for (const Refusal& c : prmCases)
        {
            SCOPED_TRACE(c.what);
            if (c.setUp)
                c.setUp();
            const std::wstring before = Snapshot();
            VARIANT stamp = StampVariant(At(0));
            EXPECT_EQ(c.call(stamp), c.code);
            EXPECT_EQ(Detail(), c.detail);
            EXPECT_NE(Detail(), L"") << "a refusal that does not say what it refuses";
            EXPECT_EQ(StampOf(stamp), At(0)) << "a refused change handed out a stamp";
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(database_->GetDBLockCount(), 0);
            Reset();
        }
    }

    // Setups of the refusal cases.
    std::function<void()> ChangedAfterTheBoard(const wchar_t* prmKanban)
    {
        return [this, prmKanban] { Kanban(prmKanban).SetLastUpdate(At(5)); };
    }
    std::function<void()> BeingScheduled(const wchar_t* prmKanban)
    {
        return [this, prmKanban] { Kanban(prmKanban).SetBeingScheduled(true); };
    }
    std::function<void()> BackEndRefuses(HRESULT prmCode)
    {
        return [this, prmCode] { backEnd_->refusal = prmCode; };
    }

    BoardClock clock_{L"2027/03/17"};
    int type_ = PD_BASE_DATABASE;
    ChangeDatabase* backEnd_ = nullptr;
};

// ---- ScheduleKanban

TEST_F(ChangeTest, ScheduleKanbanRefusesInItsOrder)
{
    Start();
    int32_t status = 0;
    auto schedule = [&](const wchar_t* prmCell, int prmDay, const wchar_t* prmKanban, int32_t prmFlowLine)
    {
        return [=, this, &status](VARIANT& prmStamp)
        { return Schedule(prmCell, Day(prmDay), prmKanban, prmFlowLine, prmStamp, status); };
    };
    ExpectRefusals({
        {"unknown cell", nullptr, schedule(L"C7", 17, L"K1", 1), PD_E_CELL_NOT_FOUND, L"C7"},
        {"the day changed after the board",
         [this] { Cell(L"C1").SetDayTimeStamp(TestDate(L"2027/03/17"), At(1)); },
         schedule(L"C1", 17, L"ZZ", 1), PD_E_KANBAN_CHANGED, L"C1 2027/03/17"},
        {"the cell changed after the board", [this] { Cell(L"C1").SetCellTimeStamp(At(1)); },
         schedule(L"C1", 17, L"K1", 1), PD_E_KANBAN_CHANGED, L"C1 2027/03/17"},
        {"a change of another day does not count, an unknown kanban does",
         [this] { Cell(L"C1").SetDayTimeStamp(TestDate(L"2027/03/18"), At(1)); },
         schedule(L"C1", 17, L"ZZ", 1), PD_E_TRV_DIFFERS, L"ZZ:1"},
        {"a kanban of another cell", nullptr, schedule(L"C1", 17, L"K9", 1), PD_E_TRV_DIFFERS, L"K9:1"},
        {"the kanban changed after the board", ChangedAfterTheBoard(L"K1"), schedule(L"C1", 17, L"K1", 1),
         PD_E_KANBAN_CHANGED, L"K1:1"},
        {"a supplier kanban", nullptr, schedule(L"C1", 17, L"S1", 1), PD_E_NOT_PRODUCTION_KANBAN, L"S1:1"},
        {"completed", nullptr, schedule(L"C1", 17, L"KC", 1), PD_E_KANBAN_COMPLETED, L"KC:1"},
        {"being scheduled", BeingScheduled(L"K1"), schedule(L"C1", 17, L"K1", 1), PD_E_BEING_SCHEDULED,
         L"K1:1"},
        {"after today once its start has come", nullptr, schedule(L"C1", 18, L"K1", 1), PD_E_START_DATE_COME,
         L"K1:1"},
        {"a day without capacity bucket", nullptr, schedule(L"C1", 10, L"K1", 1), PD_E_NO_SCHEDULE_PRESENT,
         L"2027/03/10"},
        {"quantity left without schedule", nullptr, schedule(L"C1", 17, L"KQ", 1),
         PD_E_QUANTITY_WITHOUT_SCHEDULE, L"KQ:1"},
        {"no effective schedule", nullptr, schedule(L"C1", 17, L"KD", 1), PD_E_NO_EFFECTIVE_SCHEDULE,
         L"KD:1"},
        {"no staffing on the day", nullptr, schedule(L"C2", 17, L"K9", 1), PD_E_NO_EFFECTIVE_RESOURCE, L"C2"},
        {"a flow line beyond the staffing", nullptr, schedule(L"C1", 17, L"K1", 3), PD_E_INVALID_FLOW_LINE,
         L"C1"},
        {"a negative flow line", nullptr, schedule(L"C1", 17, L"K1", -1), PD_E_INVALID_FLOW_LINE, L"C1"},
        {"the back end refuses its write", BackEndRefuses(PD_E_SCHEDULE_COMMIT),
         schedule(L"C1", 17, L"K1", 2), PD_E_SCHEDULE_COMMIT, L"erp says no"},
    });

    // A date the client sends as no date is a day without bucket too.
    VARIANT none{};
    none.vt = VT_NULL;
    VARIANT stamp = StampVariant(At(0));
    EXPECT_EQ(Schedule(L"C1", none, L"K1", 1, stamp, status), PD_E_NO_SCHEDULE_PRESENT);
    EXPECT_EQ(Detail(), L"1970/01/01");
}

TEST_F(ChangeTest, ScheduleKanbanPlacesTheScheduleAndSetsTheStatus)
{
    Start();
    struct Case
    {
        const char* what;
        const wchar_t* kanban;
        int day;
        int32_t flowLine;
        double prodSeq;
        int32_t statusBefore;
        int32_t status;
    };
    const Case cases[] = {
        {"onto a flow line", L"K1", 17, 2, 2.5, PD_KANBAN_RELEASED, PD_KANBAN_IN_PROCESS},
        {"off the flow lines with its whole quantity", L"K1", 17, 0, 0, PD_KANBAN_IN_PROCESS,
         PD_KANBAN_RELEASED},
        {"off the flow lines with part elsewhere", L"K2", 17, 0, 0, PD_KANBAN_IN_PROCESS,
         PD_KANBAN_IN_PROCESS},
        {"an empty kanban onto a flow line", L"K2", 17, 1, 3, PD_KANBAN_EMPTY, PD_KANBAN_IN_PROCESS},
        {"a sequence below the precision is 0", L"K1", 17, 1, 1e-9, PD_KANBAN_RELEASED, PD_KANBAN_IN_PROCESS},
        {"a later day before its start", L"K4", 20, 1, 4, PD_KANBAN_RELEASED, PD_KANBAN_IN_PROCESS},
    };
    int64_t second = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clock_.Advance(10);
        second += 10;
        PDProductionKanban& kanban = Kanban(c.kanban);
        kanban.SetStatus(c.statusBefore);
        PDSchedule* scheduleP = kanban.GetEffectivePDSchedule(false);
        const HCDateEx leftDay = scheduleP->GetDate();
        VARIANT stamp = StampVariant(At(second));
        int32_t status = -1;
        ASSERT_EQ(Schedule(L"C1", Day(c.day), c.kanban, c.flowLine, stamp, status, c.prodSeq), S_OK);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(kanban.GetStatus(), c.status);
        EXPECT_EQ(scheduleP->GetFlowline(), c.flowLine);
        EXPECT_EQ(scheduleP->GetProductionOrderNumber().Value(), c.prodSeq < 1e-7 ? 0 : c.prodSeq);
        EXPECT_EQ(backEnd_->writtenProdSeq, scheduleP->GetProductionOrderNumber().Value())
            << "the back end wrote another sequence";
        const HCDateEx day = HCDateEx::FromYMD(2027, 3, c.day);
        EXPECT_EQ(scheduleP->GetDate(), day);
        // One stamp, on the kanban and the day, handed back.
        EXPECT_EQ(StampOf(stamp), Past(second));
        EXPECT_EQ(kanban.GetLastUpdate(), Past(second));
        EXPECT_EQ(Cell(L"C1").GetDayTimeStamp(day), Past(second));
        EXPECT_EQ(Cell(L"C1").GetDayTimeStamp(leftDay), Past(second)) << "the day it left";
        EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), HCDateTimeEx::minimum);
    }

    // The moved schedule keeps the lists in date order: K4's schedule of 03/19 is the effective one
    // now, and the cell's schedules still run by date.
    EXPECT_EQ(Kanban(L"K4").GetEffectivePDSchedule(false)->GetDate(), TestDate(L"2027/03/19"));
    const HCPointerVector<PDSchedule>& cellSchedules = Cell(L"C1").GetSchedulePV();
    for (std::size_t i = 1; i < cellSchedules.size(); ++i)
        EXPECT_LE(cellSchedules[i - 1]->GetDate(), cellSchedules[i]->GetDate());
}

// ---- HoldKanban

TEST_F(ChangeTest, HoldKanbanRefusesInItsOrderBeforeTheBackEndWrites)
{
    Start();
    HoldOut out;
    auto hold = [&](const wchar_t* prmKanban, bool prmOnHold) {
        return [=, this, &out](VARIANT& prmStamp)
        { return Hold(prmKanban, prmOnHold, L"R1", prmStamp, out); };
    };
    ExpectRefusals({
        {"unknown kanban", nullptr, hold(L"ZZ", true), PD_E_KANBAN_NOT_FOUND, L"ZZ"},
        {"a supplier kanban", nullptr, hold(L"S1", true), PD_E_NOT_PRODUCTION_KANBAN, L"S1:1"},
        {"completed", BeingScheduled(L"KC"), hold(L"KC", true), PD_E_KANBAN_COMPLETED, L"KC"},
        {"being scheduled",
         [this]
         {
             Kanban(L"K1").SetBeingScheduled(true);
             Kanban(L"K1").SetLastUpdate(At(5));
         },
         hold(L"K1", true), PD_E_BEING_SCHEDULED, L"K1"},
        {"changed after the board", ChangedAfterTheBoard(L"K1"), hold(L"K1", true), PD_E_KANBAN_CHANGED,
         L"K1"},
        {"staying off hold with quantity left and no schedule", nullptr, hold(L"KQ", false),
         PD_E_QUANTITY_WITHOUT_SCHEDULE, L"KQ:1"},
        // Off hold it would stand on no board: it shows only while held, on every day of its cell.
        {"released with quantity left and no schedule", nullptr, hold(L"KE", false),
         PD_E_QUANTITY_WITHOUT_SCHEDULE, L"KE:1"},
        {"the back end refuses its write", BackEndRefuses(PD_E_KANBAN_COMMIT), hold(L"K1", true),
         PD_E_KANBAN_COMMIT, L"erp says no"},
    });
    EXPECT_EQ(backEnd_->writes, 1) << "only the back end's own refusal reached it";
    EXPECT_EQ(out.duration, 0);
    EXPECT_EQ(out.timeUnit, PD_MINUTES);
}

TEST_F(ChangeTest, HoldKanbanAnswersTheDurationAndStampsWhatShows)
{
    Start();
    const HCDateEx day = TestDate(L"2027/03/17");
    struct Case
    {
        const char* what;
        const wchar_t* kanban;
        bool onHold;
        const wchar_t* reason;
        double duration;
        int32_t timeUnit;
        bool dayStamped;
        bool cellStamped;
        // How far the cell's and the day's stamps lie ahead of the client's, which a hold does not
        // check; 0: never set. A board behind them missed a change of its cell: it gets its own
        // stamp back.
        int64_t ahead = 0;
    };
    const Case cases[] = {
        {"a new reason, staying off hold", L"K1", false, L"R2", 2.5, PD_HOURS, true, false},
        {"put on hold", L"K1", true, L"R1", 0, PD_MINUTES, true, true},
        {"a new reason, staying on hold", L"K1", true, L"R3", 0, PD_MINUTES, true, true},
        {"released", L"K1", false, L"", 2.5, PD_HOURS, true, true},
        {"released with its schedule in minutes", L"KH", false, L"", 45, PD_MINUTES, true, true},
        {"released with nothing left and no schedule", L"KF", false, L"", 0, PD_MINUTES, false, true},
        {"staying off hold, past the day's stamp", L"K1", false, L"R4", 2.5, PD_HOURS, true, false, 5},
        {"put on hold, past the cell's stamp", L"K1", true, L"R5", 0, PD_MINUTES, true, true, 5},
    };
    int64_t second = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        clock_.Advance(10);
        second += 10;
        const HCDateTimeEx before = c.ahead != 0 ? At(second + c.ahead) : HCDateTimeEx::minimum;
        Cell(L"C1").SetDayTimeStamp(day, before);
        Cell(L"C1").SetCellTimeStamp(before);
        VARIANT stamp = StampVariant(At(second));
        HoldOut out;
        ASSERT_EQ(Hold(c.kanban, c.onHold, c.reason, stamp, out), S_OK);
        PDProductionKanban& kanban = Kanban(c.kanban);
        EXPECT_EQ(out.duration, c.duration);
        EXPECT_EQ(out.timeUnit, c.timeUnit);
        EXPECT_EQ(out.status, kanban.GetStatus());
        EXPECT_EQ(kanban.IsOnHold(), c.onHold);
        EXPECT_EQ(kanban.GetReasonCode(), HCString(c.reason));
        const HCDateTimeEx changed = Past(second + c.ahead);
        EXPECT_EQ(StampOf(stamp), c.ahead != 0 ? At(second) : changed);
        EXPECT_EQ(kanban.GetLastUpdate(), changed);
        EXPECT_EQ(Cell(L"C1").GetDayTimeStamp(day), c.dayStamped ? changed : before);
        EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), c.cellStamped ? changed : before);
    }
}

// ---- CompletedQuantity and CompleteKanban

TEST_F(ChangeTest, CompletionsNeedTheBusinessObjectBackEnd)
{
    Start();
    double duration = -1;
    double completeDuration = -1;
    ExpectRefusals({
        {"a negative quantity first", nullptr,
         [&](VARIANT& s) { return Booked(L"ZZ", -1, 1, s, duration, completeDuration); },
         PD_E_INVALID_QUANTITY, L"-1.000000"},
        {"a completed quantity", nullptr,
         [&](VARIANT& s) { return Booked(L"ZZ", 1, 1, s, duration, completeDuration); }, E_NOTIMPL,
         L"Business logic only present to complete quantities in BOI Database"},
        {"a completion", nullptr, [&](VARIANT& s) { return Complete(L"ZZ", s); }, E_NOTIMPL,
         L"Business logic only present to complete quantities in BOI Database"},
    });
    EXPECT_EQ(completeDuration, 0);

    // The hooks of a back end without that logic refuse the same way.
    TestDatabase plain;
    EXPECT_THROW(plain.CompleteKanban(&Kanban(L"K1"), 1), PDException);
    try
    {
        double hours = 0;
        plain.CompletedQuantity(nullptr, 1, 1, hours);
        ADD_FAILURE() << "no refusal";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), E_NOTIMPL);
        EXPECT_EQ(e.GetText(), HCString(PDDatabase::theCompletionOnlyText));
    }
}

TEST_F(ChangeTest, CompletedQuantityRefusesInItsOrder)
{
    Start(PD_BOI_DATABASE);
    double duration = -1;
    double completeDuration = -1;
    auto booked = [&](const wchar_t* prmKanban, int32_t prmFlowLine)
    {
        return [=, this, &duration, &completeDuration](VARIANT& prmStamp)
        { return Booked(prmKanban, 2, prmFlowLine, prmStamp, duration, completeDuration); };
    };
    ExpectRefusals({
        {"unknown kanban", nullptr, booked(L"ZZ", 1), PD_E_KANBAN_NOT_FOUND, L"ZZ"},
        {"a supplier kanban", nullptr, booked(L"S1", 1), PD_E_NOT_PRODUCTION_KANBAN, L"S1:1"},
        {"completed", ChangedAfterTheBoard(L"KC"), booked(L"KC", 1), PD_E_KANBAN_COMPLETED, L"KC"},
        {"changed after the board", ChangedAfterTheBoard(L"K1"), booked(L"K1", 1), PD_E_KANBAN_CHANGED,
         L"K1"},
        {"quantity left without schedule", nullptr, booked(L"KQ", 1), PD_E_QUANTITY_WITHOUT_SCHEDULE,
         L"KQ:1"},
        {"no effective schedule", nullptr, booked(L"KD", 1), PD_E_NO_EFFECTIVE_SCHEDULE, L"KD"},
        {"no cell", nullptr, booked(L"KX", 1), PD_E_KANBAN_CELL_NOT_FOUND, L"||KX||1"},
        {"no staffing on the schedule's day", nullptr, booked(L"K9", 1), PD_E_NO_EFFECTIVE_RESOURCE,
         L"2027/03/17"},
        {"flow line 0", nullptr, booked(L"K1", 0), PD_E_INVALID_FLOW_LINE, L"C1"},
        {"a flow line beyond the staffing", nullptr, booked(L"K1", 3), PD_E_INVALID_FLOW_LINE, L"C1"},
        {"the back end refuses its write", BackEndRefuses(PD_E_SCHEDULE_COMMIT), booked(L"K1", 1),
         PD_E_SCHEDULE_COMMIT, L"erp says no"},
        // What the back end would keep and no load take back, refused before it writes.
        {"a completed quantity grown beyond the largest real",
         [this] { Kanban(L"K1").SetCompletedQuantity(HCDouble(PD_LARGEST_PLANT_REAL - 1)); },
         booked(L"K1", 1), E_INVALIDARG,
         L"The completed quantity of K1:1: 2.14748e+09 lies beyond 2147483647, the largest real "
         L"of a plant"},
        {"a completed part longer than the largest real: 6 of the schedule's 5 pieces",
         [this]
         {
             Kanban(L"K1").SetCompletedQuantity(HCDouble());
             Kanban(L"K1").GetSchedulePV()[0]->SetDuration(HCDouble(PD_LARGEST_PLANT_REAL));
         },
         [&](VARIANT& prmStamp) { return Booked(L"K1", 6, 1, prmStamp, duration, completeDuration); },
         E_INVALIDARG,
         L"The duration of the completed part of K1:1: 2.57698e+09 lies beyond 2147483647, the largest real "
         L"of "
         L"a plant"},
    });
    EXPECT_EQ(completeDuration, 0);
    EXPECT_EQ(backEnd_->writes, 1) << "only the back end's own refusal reached it";
}

TEST_F(ChangeTest, CompletedQuantityStampsTheKanbanTodayAndTheDayItStandsOn)
{
    Start(PD_BOI_DATABASE);
    // K4's schedule stands on 03/18: the work was done today, and the board of 03/18 shows what is
    // left of it.
    Cell(L"C1").SetDayTimeStamp(TestDate(L"2027/03/17"), At(4));
    VARIANT stamp = StampVariant(At(4));
    double duration = -1;
    double completeDuration = -1;
    ASSERT_EQ(Booked(L"K4", 1, 2, stamp, duration, completeDuration), S_OK);
    PDSchedule* scheduleP = Kanban(L"K4").GetSchedulePV()[0];
    EXPECT_EQ(scheduleP->GetCompletedQty().Value(), 1);
    EXPECT_EQ(duration, scheduleP->GetDurationInUnit().Value());
    EXPECT_EQ(completeDuration, 0.5);
    EXPECT_EQ(StampOf(stamp), Past(4)) << "not past the day stamp it replaces";
    EXPECT_EQ(Kanban(L"K4").GetLastUpdate(), Past(4));
    EXPECT_EQ(Cell(L"C1").GetDayTimeStamp(TestDate(L"2027/03/17")), Past(4));
    EXPECT_EQ(Cell(L"C1").GetDayTimeStamp(TestDate(L"2027/03/18")), Past(4));
}

TEST_F(ChangeTest, CompleteKanbanRefusesInItsOrderAndStampsTheCell)
{
    Start(PD_BOI_DATABASE);
    auto complete = [this](const wchar_t* prmKanban)
    { return [=, this](VARIANT& prmStamp) { return Complete(prmKanban, prmStamp); }; };
    ExpectRefusals({
        {"unknown kanban", nullptr, complete(L"ZZ"), PD_E_KANBAN_NOT_FOUND, L"ZZ"},
        {"a supplier kanban", nullptr, complete(L"S1"), PD_E_NOT_PRODUCTION_KANBAN, L"S1:1"},
        {"being scheduled",
         [this]
         {
             Kanban(L"K1").SetBeingScheduled(true);
             Kanban(L"K1").SetLastUpdate(At(5));
         },
         complete(L"K1"), PD_E_BEING_SCHEDULED, L"K1"},
        {"changed after the board", ChangedAfterTheBoard(L"K1"), complete(L"K1"), PD_E_KANBAN_CHANGED, L"K1"},
        {"the back end refuses", BackEndRefuses(PD_E_ERP_COMPLETION_REFUSED), complete(L"K1"),
         PD_E_ERP_COMPLETION_REFUSED, L"erp says no"},
    });

    // The cell's stamp does not refuse the completion, but the new one lies past it; the kanban's
    // own boards see it completed too. The board missed that change of its cell: it keeps its
    // stamp.
    Cell(L"C1").SetCellTimeStamp(At(6));
    VARIANT stamp = StampVariant(At(0));
    ASSERT_EQ(Complete(L"K1", stamp), S_OK);
    EXPECT_EQ(Kanban(L"K1").GetStatus(), PD_KANBAN_COMPLETED);
    EXPECT_EQ(StampOf(stamp), At(0));
    EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), Past(6));
    EXPECT_EQ(Kanban(L"K1").GetLastUpdate(), Past(6));
}

// ---- What every change shares

TEST_F(ChangeTest, EveryChangeWaitsForTheUpdateLock)
{
    Start(PD_BOI_DATABASE);
    auto [holder, release] = HoldLock(PD_READ);
    VARIANT stamp = StampVariant(At(0));
    int32_t status = 0;
    HoldOut out;
    double duration = 0;
    double completeDuration = 0;
    const std::function<HRESULT()> calls[] = {
        [&] { return Schedule(L"C1", Day(17), L"K1", 1, stamp, status); },
        [&] { return Hold(L"K1", true, L"R1", stamp, out); },
        [&] { return Booked(L"K1", 1, 1, stamp, duration, completeDuration); },
        [&] { return Complete(L"K1", stamp); },
    };
    const std::wstring before = Snapshot();
    for (const auto& call : calls)
    {
        EXPECT_EQ(call(), PD_E_LOCK_TIMEOUT);
        EXPECT_EQ(Detail(), PDDBLock::theTimeOutText);
    }
    release.set_value();
    holder.join();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(StampOf(stamp), At(0));
}

TEST_F(ChangeTest, TheStampOfAChangeLetsItsClientGoOnAndRefusesTheOthers)
{
    Start();
    const BStr cell(L"C1");
    auto reload = [&]
    {
        BStr xml;
        EXPECT_EQ(manager_->GenerateCLB(cell.get(), Day(17), xml.Out()), S_OK);
        const std::wstring text = xml.ToWide();
        const std::size_t from = text.find(L"TimeStamp=\"") + 11;
        HCDateTimeEx stamp;
        EXPECT_TRUE(stamp.FromString(HCString(text.substr(from, text.find(L'"', from) - from)),
                                     HCTimeZone::GetUTC()));
        return stamp;
    };
    // Both clients show the Cell Leader Board built at 09:00:00.
    const HCDateTimeEx board = reload();
    ASSERT_EQ(board, At(0));
    VARIANT first = StampVariant(board);
    VARIANT second = StampVariant(board);
    int32_t status = 0;
    HoldOut out;

    // The first client's change within the document's second is later than the document.
    HCClock::AdvanceWallClock(400);
    const int64_t at = At(0).GetUnixMillis() + 400;
    ASSERT_EQ(Schedule(L"C1", Day(17), L"K1", 1, first, status), S_OK);
    EXPECT_EQ(StampOf(first).GetUnixMillis(), at);
    EXPECT_TRUE(Cell(L"C1").HasChangedSince(TestDate(L"2027/03/17"), 1, board))
        << "the other board is not stale";
    // Its next changes in the same millisecond each get a millisecond past the last stamp, and
    // its client goes on with the stamp it got back.
    ASSERT_EQ(Schedule(L"C1", Day(17), L"K1", 2, first, status), S_OK);
    EXPECT_EQ(StampOf(first).GetUnixMillis(), at + 1);
    ASSERT_EQ(Hold(L"K1", true, L"R1", first, out), S_OK);
    EXPECT_EQ(StampOf(first).GetUnixMillis(), at + 2);
    ASSERT_EQ(Schedule(L"C1", Day(17), L"K1", 1, first, status), S_OK);
    EXPECT_EQ(StampOf(first).GetUnixMillis(), at + 3);
    ASSERT_EQ(Schedule(L"C1", Day(17), L"K2", 1, first, status), S_OK);
    EXPECT_EQ(StampOf(first).GetUnixMillis(), at + 4);

    // The second client, still on the old board, is refused for the kanban and for its day.
    EXPECT_EQ(Hold(L"K1", false, L"", second, out), PD_E_KANBAN_CHANGED);
    EXPECT_EQ(Detail(), L"K1");
    EXPECT_EQ(Schedule(L"C1", Day(17), L"K4", 1, second, status), PD_E_KANBAN_CHANGED);
    EXPECT_EQ(Detail(), L"C1 2027/03/17");
    EXPECT_EQ(StampOf(second), board);
    EXPECT_TRUE(Kanban(L"K1").IsOnHold());

    // Reloaded within the same millisecond, the board carries the last change's, at or after the
    // changes it shows: its poll answers 0 and its change of K1 goes through.
    const HCDateTimeEx reloadedStamp = reload();
    EXPECT_EQ(reloadedStamp.GetUnixMillis(), at + 4);
    EXPECT_FALSE(Cell(L"C1").HasChangedSince(TestDate(L"2027/03/17"), 1, reloadedStamp));
    VARIANT reloaded = StampVariant(reloadedStamp);
    ASSERT_EQ(Hold(L"K1", false, L"", reloaded, out), S_OK);
    EXPECT_EQ(StampOf(reloaded).GetUnixMillis(), at + 5) << "past the board";
    // The release stamps no day, only the cell; still it comes after every stamp handed out, so a
    // board carrying the reloaded stamp sees it.
    EXPECT_TRUE(Cell(L"C1").HasChangedSince(TestDate(L"2027/03/17"), 1, reloadedStamp));
}

// A change hands its new stamp back only to a board that has seen every change of its cell before
// it: one that missed such a change keeps its stamp, so its next change of what it never showed is
// refused. A change of another cell shows on no board of this one: the board goes on with the new
// stamp, and its next change is accepted.
TEST_F(ChangeTest, AStampHandedBackNeverCoversAChangeOfItsCellTheBoardDidNotShow)
{
    Start();
    int32_t status = 0;
    HoldOut out;
    struct Case
    {
        const char* what;
        std::function<HRESULT(VARIANT&)> theirs;
        std::function<HRESULT(VARIANT&)> mine;
        std::function<HRESULT(VARIANT&)> next; // undoes theirs, or goes on with mine
        std::wstring refused;                  // what the refusal names; empty: accepted
    };
    const Case cases[] = {
        {"holds", [&](VARIANT& prmStamp) { return Hold(L"KQ", true, L"R1", prmStamp, out); },
         [&](VARIANT& prmStamp) { return Hold(L"K1", true, L"R1", prmStamp, out); },
         [&](VARIANT& prmStamp) { return Hold(L"KQ", false, L"", prmStamp, out); }, L"KQ"},
        {"schedules",
         [&](VARIANT& prmStamp) { return Schedule(L"C1", Day(17), L"K2", 1, prmStamp, status, 7); },
         // K2's status shows on 03/18 too, where its second schedule stands: Y's change is of 03/19.
         [&](VARIANT& prmStamp) { return Schedule(L"C1", Day(19), L"K4", 1, prmStamp, status, 1); },
         [&](VARIANT& prmStamp) { return Schedule(L"C1", Day(17), L"K2", 2, prmStamp, status, 1); },
         L"C1 2027/03/17"},
        // K1 is held since the first case: released, then placed with the stamp the release handed
        // back, as a card dragged from the held ones onto a line.
        {"another cell's hold", [&](VARIANT& prmStamp) { return Hold(L"K9", true, L"R1", prmStamp, out); },
         [&](VARIANT& prmStamp) { return Hold(L"K1", false, L"", prmStamp, out); },
         [&](VARIANT& prmStamp) { return Schedule(L"C1", Day(17), L"K1", 2, prmStamp, status, 3); }, L""},
    };
    int64_t second = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Board Y takes its document; a second later board Z, fresh, makes its change.
        clock_.Advance(10);
        second += 10;
        const HCDateTimeEx y = At(second);
        clock_.Advance(1);
        VARIANT z = StampVariant(At(second + 1));
        ASSERT_EQ(c.theirs(z), S_OK);
        // Y changes something else: accepted; Y keeps its own stamp when it missed Z's change.
        clock_.Advance(1);
        VARIANT mine = StampVariant(y);
        ASSERT_EQ(c.mine(mine), S_OK);
        const bool missed = !c.refused.empty();
        if (missed)
        {
            EXPECT_EQ(StampOf(mine), y);
        }
        else
        {
            EXPECT_GT(StampOf(mine), StampOf(z)) << "the change's own stamp";
        }
        int32_t stale = -1;
        ASSERT_EQ(manager_->CellNeedRefresh(BStr(L"C1").get(), Day(17), 1, mine, &stale), S_OK);
        EXPECT_EQ(stale, missed ? 1 : 0);
        // So Y cannot undo Z's change it never showed, and goes on where it missed nothing.
        clock_.Advance(1);
        ASSERT_EQ(c.next(mine), missed ? PD_E_KANBAN_CHANGED : S_OK);
        if (missed)
        {
            EXPECT_EQ(Detail(), c.refused);
        }
    }
    EXPECT_EQ(Kanban(L"K1").GetEffectivePDSchedule(false)->GetFlowline(), 2);
}

} // namespace
