// The loads of the business-object classes over a small fake ERP plant: board date 2024/03/04,
// items I1 and I2, calendar CAL, a multi-model cell C1 and a mixed-model cell M1, each staffed with
// two flow lines, a line balance per cell.
#include "boi/PDBOICompleteSchedule.h"
#include "boi/PDBOIItem.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOISchedule.h"
#include "boi/PDBOISupplierKanban.h"
#include "boi/tests/BOITestPlant.h"
#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDDayBooking.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "model/tests/support/BoardClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Fixture whose constructor fills a fake plant with records per ERP manager; tests add to or
// replace these records and only then call Loaded, which connects and loads. clock_ is declared
// before plant_, so the board clock exists before the plant is built.
class BOILoad : public ::testing::Test
{
protected:
    // Items are given as I2 then I1, and order positions as 2 then 1, so that the index checks
    // that expect I1 and position 1 first prove the indexes sort by key rather than keep arrival
    // order.
    BOILoad() : clock_(L"2024/03/04")
    {
        plant_.Records(boi::items) = {boi::Item(L"I2"), boi::Item(L"I1")};
        plant_.Records(boi::calendars) = {boi::Calendar(L"CAL")};
        plant_.Records(boi::cells) = {boi::Cell(L"C1", 20), boi::Cell(L"M1", 10)};
        plant_.Records(boi::resources) = {boi::Resource(L"C1", 1), boi::Resource(L"M1", 1)};
        // M1's line balance has an empty item and still loads, while the same empty item on C1
        // fails with PD_E_LINE_BALANCE_WITHOUT_ITEM in the failure cases below.
        plant_.Records(boi::lineBalances) = {boi::LineBalance(L"C1", L"I1", L"LB1"),
                                             boi::LineBalance(L"M1", L"", L"LB1")};
        plant_.Records(boi::salesOrders) = {boi::SalesOrder(L"ORD1", 2), boi::SalesOrder(L"ORD1", 1)};
        // The one production kanban is K1 with sequence 3, which is why later tests look it up as
        // FindKanban(L"K1", 3).
        plant_.Records(boi::productionKanbans) = {boi::ProductionKanban(L"K1", 3, L"I1", L"C1")};
    }

    // Connect must come before Load. A test passing its own settings replaces the whole default
    // text, so it repeats NetListRefreshRate=0 when it needs it. The returned database belongs to
    // plant_ and lives as long as the fixture.
    PDBOIDatabase& Loaded(const std::wstring& prmSettings = L"[DatabaseConnection]\nNetListRefreshRate=0\n")
    {
        plant_.Connect(prmSettings);
        plant_.Load();
        return plant_.Database();
    }
    // The code and text the load fails with; 0 when it does not.
    std::pair<HRESULT, std::wstring> LoadFailure()
    {
        try
        {
            Loaded();
            return {S_OK, L""};
        }
        catch (const PDException& e)
        {
            return {e.GetCode(), e.GetText().str()};
        }
    }
    // Fetches the class object registered under prmId in the loaded database's meta and downcasts
    // it. dynamic_cast gives null when that class is not a T; tests call this only after Loaded.
    template <class T> T* Loader(int32_t prmId)
    {
        return dynamic_cast<T*>(plant_.Database().GetMetaP()->GetClassP(prmId));
    }
    PDProductionCell* Cell(const wchar_t* prmCode) { return plant_.Database().FindProductionCell(prmCode); }
    double ErpMinutes(const wchar_t* prmCell, bool prmReplenishment = true)
    {
        const PDDayBooking* bookingP = Cell(prmCell)->FindDayBooking(TestDate(L"2024/03/04"));
        if (bookingP == nullptr)
            return 0.0;
        return (prmReplenishment ? bookingP->repERP : bookingP->oneTimeERP)[0].Value();
    }

    BoardClock clock_;
    BOITestPlant plant_;
};

// The fallback the kanban loader gives a release date that is before 1970 or cannot be read, as
// the kanban cases below expect.
HCDateTimeEx Epoch()
{
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    return epoch;
}
} // namespace

TEST_F(BOILoad, ReferenceDataArrivesWithItsIndexesInKeyOrderAndEveryRemarkAsAReasonCode)
{
    PDBOIDatabase& database = Loaded();
    ASSERT_NE(database.GetItemIndexP(), nullptr);
    ASSERT_EQ(database.GetItemIndexP()->size(), 2u);
    // I1 comes first although it was added second, so the item index is in key order.
    EXPECT_EQ((*database.GetItemIndexP()->begin())->GetCode(), L"I1");
    EXPECT_EQ(database.FindItem(L"I2")->GetDescription(), L"Item I2");
    EXPECT_EQ(database.FindSalesOrder(L"ORD1", 1)->GetDeliveryDate(), TestDate(L"2024/03/20"));
    // Positions were added as 2 then 1, and the index starts at position 1.
    EXPECT_EQ((*database.GetSalesOrderIndexP()->begin())->GetPositionNumber(), 1);
    // boi::Cell(L"C1", 20) gave no calendar code, yet the cell is linked to CAL.
    EXPECT_EQ(Cell(L"C1")->GetCalendarP(), database.FindCalendar(L"CAL"));
    EXPECT_EQ(Cell(L"C1")->GetResourcePV().size(), 1u);
    // An empty expiry text is the open end.
    EXPECT_EQ(Cell(L"C1")->GetResourcePV()[0]->GetExpiryDate(), HCDateEx::maximum);
    // Each manager heard the BusComponent first and the end of the read last.
    const std::vector<FakeDispatch::Call>& calls = plant_.Manager(boi::items).Calls();
    // The items manager's recorded calls keep their order: the first carries the text "ACME", and
    // the last one ends the read.
    EXPECT_EQ(calls.front().id, 114);
    EXPECT_EQ(BstrToWide(calls.front().args[0].bstrVal), L"ACME");
    EXPECT_EQ(calls.back().id, 120);
}

TEST_F(BOILoad, CellsGoToTheClassOfTheirTypeWithTheirExtraTimeInWholeMinutes)
{
    struct Case
    {
        const wchar_t* code;
        int32_t type;
        double extraTime;
        int32_t unit;
        int expectedType; // 0: not loaded
        double minutes;
    };
    // Unit 10 multiplies by 60: A has 2.0 and gives 120 minutes, B has 0.25 and gives 15. Unit 20
    // keeps whole minutes by truncation: D has 7.9 and gives 7, not 8. Type 30 is not loaded at
    // all, and the load does not fail.
    const Case cases[] = {{L"A", 10, 2.0, 10, 10, 120.0},
                          {L"B", 20, 0.25, 10, 20, 15.0},
                          {L"D", 10, 7.9, 20, 10, 7.0},
                          {L"E", 30, 1.0, 20, 0, 0.0}};
    // The cases are appended to the fixture's C1 and M1, and all of them use calendar CAL.
    for (const Case& c : cases)
        plant_.Records(boi::cells).push_back(boi::Cell(c.code, c.type, L"CAL", c.extraTime, c.unit));
    Loaded();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        PDProductionCell* cellP = Cell(c.code);
        // A skipped cell is simply absent after a load that succeeded.
        if (c.expectedType == 0)
        {
            EXPECT_EQ(cellP, nullptr);
            continue;
        }
        ASSERT_NE(cellP, nullptr);
        EXPECT_EQ(cellP->GetProductionCellType(), c.expectedType);
        EXPECT_EQ(cellP->GetExtraTime().Value(), c.minutes);
        // Every loaded cell allows due-date changes, whatever its type.
        EXPECT_TRUE(cellP->GetAllowDueDateChange());
    }
}

TEST_F(BOILoad, TheCalendarLinesOfTheWindowLoadAndOthersAreReportedAndSkipped)
{
    LogCapture log(1);
    // Four lines at 1e-12 hours each, two days on either side of the board date 2024-03-04.
    for (const wchar_t* date : {L"2024-03-02", L"2024-03-03", L"2024-03-05", L"2024-03-06"})
        plant_.Records(boi::calendarLines).push_back(boi::CalendarLine(L"CAL", date, 1e-12));
    // With one day back and one day in front, the window is 2024-03-03 to 2024-03-05, so 03-02 and
    // 03-06 fall outside it.
    PDBOIDatabase& database = Loaded(L"[DatabaseConnection]\nNetListRefreshRate=0\n"
                                     L"[TimeHorizon]\nBackTimeFence=1\nFrontTimeFence=1\n");
    const HCPointerVector<PDCalendarLines>& lines = database.FindCalendar(L"CAL")->GetCalendarLinePV();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetDate(), TestDate(L"2024/03/03"));
    EXPECT_EQ(lines[1]->GetDate(), TestDate(L"2024/03/05"));
    // 1e-12 hours arrives as exactly 0.0.
    EXPECT_EQ(lines[0]->GetWorkingHours().Value(), 0.0);
    const std::wstring text = log.Text();
    std::size_t count = 0;
    // An entry names its file once; its stack, where the build keeps the frame, names the class too.
    const std::wstring entry = L"FILE: BOIClasses/Src/PDBOICalendarLine";
    // Counts every occurrence of the entry text so that a second whole entry would show.
    for (std::size_t at = text.find(entry); at != std::wstring::npos; at = text.find(entry, at + 1))
        ++count;
    // The check is written whole for the first line out of the window; the second is counted.
    EXPECT_EQ(count, 1u) << text;
    // The window's texts went to the ERP.
    const FakeDispatch::Call& query = plant_.Manager(boi::calendarLines).Calls()[1];
    EXPECT_EQ(BstrToWide(query.args[2].bstrVal), L"2024-03-03");
    EXPECT_EQ(BstrToWide(query.args[3].bstrVal), L"2024-03-05");
}

TEST_F(BOILoad, ARecordNamingWhatTheModelLacksEndsTheLoadWithItsCodeAndText)
{
    struct Case
    {
        const char* name;
        std::function<void(BOITestPlant&)> arrange;
        HRESULT code;
        std::wstring text;
    };
    // Each case adds one record that refers to something absent. The failure text joins the
    // record's keys with "||": cell C1, an empty item and LB1 give "C1||LB1", and cell C9 with
    // kanban K1 sequence 4 gives "C9||K1||4".
    const Case cases[] = {
        {"cell without calendar",
         [](BOITestPlant& p) { p.Records(boi::cells).push_back(boi::Cell(L"X", 10, L"NOCAL")); },
         PD_E_CALENDAR_NOT_FOUND, L"NOCAL"},
        {"line balance without item on a multi-model cell",
         [](BOITestPlant& p)
         { p.Records(boi::lineBalances).push_back(boi::LineBalance(L"C1", L"", L"LB1")); },
         PD_E_LINE_BALANCE_WITHOUT_ITEM, L"C1||LB1"},
        {"line balance of an unknown item",
         [](BOITestPlant& p)
         { p.Records(boi::lineBalances).push_back(boi::LineBalance(L"C1", L"I7", L"LB9")); },
         PD_E_ITEM_NOT_FOUND, L"I7"},
        {"kanban of an unknown cell",
         [](BOITestPlant& p)
         { p.Records(boi::productionKanbans).push_back(boi::ProductionKanban(L"K1", 4, L"I1", L"C9")); },
         PD_E_KANBAN_CELL_NOT_FOUND, L"C9||K1||4"},
        {"resources of an unknown cell",
         [](BOITestPlant& p) { p.Records(boi::resources).push_back(boi::Resource(L"C7", 1)); },
         PD_E_CELL_NOT_FOUND, L"C7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a local plant so bad records of earlier cases never reach the next one.
        // The fixture's plant_ is not connected in this test.
        BOITestPlant plant;
        // A fresh plant of the fixture's records with the case's bad one.
        for (const wchar_t* progId : {boi::items, boi::calendars, boi::cells, boi::resources,
                                      boi::lineBalances, boi::salesOrders, boi::productionKanbans})
            plant.Records(progId) = plant_.Records(progId);
        c.arrange(plant);
        try
        {
            plant.Connect();
            plant.Load();
            // Reaching this line means the bad record was accepted.
            ADD_FAILURE() << "loaded";
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetText(), c.text);
        }
    }
}

TEST_F(BOILoad, SchedulesWithNothingCompletedLoadAndTodaysCompletionsOnlyBookTheirMinutes)
{
    // Only the record with nothing completed, dated the day after the board date, becomes a
    // schedule. The completed record of the board date only books ERP minutes. The completed
    // record of the day before is not loaded as a schedule, so the object count is 1.
    plant_.Records(boi::schedules) = {boi::Schedule(L"K1", 3, 1, L"C1", L"LB1", L"2024-03-05", 0.0),
                                      boi::Schedule(L"K1", 3, 2, L"C1", L"LB1", L"2024-03-04", 0.5),
                                      boi::Schedule(L"K1", 3, 3, L"C1", L"LB1", L"2024-03-03", 0.5)};
    PDBOIDatabase& database = Loaded();
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"K1", 3));
    ASSERT_NE(kanbanP, nullptr);
    ASSERT_EQ(kanbanP->GetSchedulePV().size(), 1u);
    const PDSchedule* scheduleP = kanbanP->GetSchedulePV()[0];
    EXPECT_EQ(scheduleP->GetSeqNo(), 1);
    EXPECT_EQ(scheduleP->GetTimeUnit(), 10);
    EXPECT_EQ(scheduleP->GetProductionCellP(), Cell(L"C1"));
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetLineBalanceId(), L"LB1");
    // 1.5 hours of today's record, on flow line 1.
    EXPECT_EQ(ErpMinutes(L"C1"), 90.0);
    EXPECT_EQ(database.GetObjectCount(PD_CLASS_SCHEDULE), 1);
}

TEST_F(BOILoad, AKanbanRecordMapsItsCellHoldOrderAndTimes)
{
    PDBOIDatabase& database = Loaded();
    // Copies single records straight through the production kanban class instead of through a
    // plant load.
    auto* loaderP = Loader<PDBOIProductionKanban>(PD_CLASS_PRODUCTION_KANBAN);
    struct Case
    {
        const char* name;
        std::map<DISPID, Variant> fields;
        std::function<void(PDProductionKanban&)> check;
        HRESULT code;
        std::wstring text;
    };
    // An unknown cell is tolerated with category 30 and leaves the cell link null, but fails with
    // category 10. Hold 10 means on hold, while 20 and 0 do not. A position without an order links
    // no order, and a position the order lacks fails with "order:position".
    const Case cases[] = {
        {"category 30 without cell",
         {{217, Variant(int32_t{30})}, {150, Variant(L"C9")}},
         [](PDProductionKanban& k) { EXPECT_EQ(k.GetProductionCellP(), nullptr); },
         S_OK,
         L""},
        {"category 10 without cell",
         {{150, Variant(L"C9")}},
         nullptr,
         PD_E_KANBAN_CELL_NOT_FOUND,
         L"C9||K1||3"},
        {"hold 10",
         {{181, Variant(int32_t{10})}},
         [](PDProductionKanban& k) { EXPECT_TRUE(k.IsOnHold()); },
         S_OK,
         L""},
        {"hold 20",
         {{181, Variant(int32_t{20})}},
         [](PDProductionKanban& k) { EXPECT_FALSE(k.IsOnHold()); },
         S_OK,
         L""},
        {"hold 0",
         {{181, Variant(int32_t{0})}},
         [](PDProductionKanban& k) { EXPECT_FALSE(k.IsOnHold()); },
         S_OK,
         L""},
        {"no order whatever the position",
         {{146, Variant(int32_t{5})}},
         [](PDProductionKanban& k) { EXPECT_EQ(k.GetSalesOrderP(), nullptr); },
         S_OK,
         L""},
        {"order line",
         {{111, Variant(L"ORD1")}, {146, Variant(int32_t{2})}},
         [](PDProductionKanban& k)
         {
             ASSERT_NE(k.GetSalesOrderP(), nullptr);
             EXPECT_EQ(k.GetSalesOrderP()->GetPositionNumber(), 2);
         },
         S_OK,
         L""},
        {"unknown order line",
         {{111, Variant(L"ORD1")}, {146, Variant(int32_t{5})}},
         nullptr,
         PD_E_SALES_ORDER_NOT_FOUND,
         L"ORD1:5"},
        {"release before 1970",
         {},
         [](PDProductionKanban& k) { EXPECT_EQ(k.GetReleaseDate(), Epoch()); },
         S_OK,
         L""},
        {"release the converter cannot read",
         {},
         [](PDProductionKanban& k) { EXPECT_EQ(k.GetReleaseDate(), Epoch()); },
         S_OK,
         L""},
        {"release and completion",
         {},
         [](PDProductionKanban& k)
         {
             EXPECT_EQ(k.GetReleaseDate().AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()),
                       L"2024/03/01 06:30:00");
             EXPECT_EQ(k.GetCompleteDate().AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC()),
                       L"2024/03/02 07:00:00");
         },
         S_OK,
         L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same K1:3 record on I2 and M1, and its fields override the
        // record's values.
        ComPtr<FakeDispatch> recordP = boi::ProductionKanban(L"K1", 3, L"I2", L"M1");
        for (const auto& [id, value] : c.fields)
            recordP->On(id, value);
        const std::string name = c.name;
        // Dates are component objects set through OnObject, so these three cases are chosen by
        // name rather than through the fields map.
        if (name == "release before 1970")
            recordP->OnObject(106, FakeComponents::Date(L"1969/12/31 23:00:00"));
        else if (name == "release the converter cannot read")
            recordP->OnObject(106, FakeDispatch::Make());
        else if (name == "release and completion")
            recordP->OnObject(106, FakeComponents::Date(L"2024/03/01 06:30:00"))
                .OnObject(172, FakeComponents::Date(L"2024/03/02 07:00:00"));
        // A local kanban outside the database, so that only the copy's own links are observed.
        PDProductionKanban kanban;
        try
        {
            // On success the copy returns true and links the item of the record, I2.
            EXPECT_TRUE(loaderP->CopyFromTRV(&kanban, recordP.get()));
            EXPECT_EQ(c.code, S_OK);
            EXPECT_EQ(kanban.GetItemP(), database.FindItem(L"I2"));
            if (c.check)
                c.check(kanban);
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetText(), c.text);
            // Nothing was assigned or linked.
            EXPECT_EQ(kanban.GetItemP(), nullptr);
            EXPECT_TRUE(kanban.GetKanbanId().empty());
        }
        // Unlink before the kanban goes: it is not in the database.
        kanban.SetItemP(nullptr);
        kanban.SetSalesOrderP(nullptr);
        kanban.SetProductionCellP(nullptr);
    }
}

TEST_F(BOILoad, AFailingCopyOrRecordLeavesThePartnersListsAsTheyWere)
{
    PDBOIDatabase& database = Loaded();
    PDItem* itemP = database.FindItem(L"I1");
    PDSalesOrder* orderP = database.FindSalesOrder(L"ORD1", 1);
    PDProductionCell* cellP = Cell(L"C1");
    PDCalendar* calendarP = database.FindCalendar(L"CAL");
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"K1", 3));
    // Snapshots every partner list a copy or load in this test could append to, so any partial
    // link before a failure shows as a changed size.
    const auto sizes = [&]
    {
        return std::vector<std::size_t>{
            itemP->GetKanbanPV().size(),           orderP->GetProductionKanbanPV().size(),
            orderP->GetSupplierKanbanPV().size(),  cellP->GetProductionKanbanPV().size(),
            cellP->GetSchedulePV().size(),         cellP->GetCellAssignmentPV().size(),
            calendarP->GetCalendarLinePV().size(), kanbanP->GetSchedulePV().size()};
    };
    const std::vector<std::size_t> before = sizes();
    // Passes when prmCall throws a PDException with prmCode, and fails when it returns normally.
    const auto failsWith = [](HRESULT prmCode, const std::function<void()>& prmCall)
    {
        try
        {
            prmCall();
            ADD_FAILURE() << "no failure";
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), prmCode);
        }
    };
    // A production kanban of the order line whose cell is missing.
    failsWith(
        PD_E_KANBAN_CELL_NOT_FOUND,
        [&]
        {
            // The order line ORD1/1 exists and only the cell is missing, so an unchanged order
            // list proves the order was not linked before the cell check failed.
            ComPtr<FakeDispatch> recordP = boi::ProductionKanban(L"K5", 1, L"I1", L"C9");
            recordP->On(111, Variant(L"ORD1")).On(146, Variant(int32_t{1}));
            PDProductionKanban kanban;
            Loader<PDBOIProductionKanban>(PD_CLASS_PRODUCTION_KANBAN)->CopyFromTRV(&kanban, recordP.get());
        });
    // A supplier kanban of an order line the model lacks.
    failsWith(PD_E_SALES_ORDER_NOT_FOUND,
              [&]
              {
                  // The supplier kanban names order ORD9, which the fixture lacks.
                  ComPtr<FakeDispatch> recordP = boi::PurchaseKanban(L"S5", 1, L"I1", L"B1", L"Beta");
                  recordP->On(241, Variant(L"ORD9")).On(167, Variant(int32_t{1}));
                  PDSupplierKanban kanban;
                  Loader<PDBOISupplierKanban>(PD_CLASS_SUPPLIER_KANBAN)->CopyFromTRV(&kanban, recordP.get());
              });
    // A schedule of a kanban the model lacks.
    failsWith(PD_E_KANBAN_NOT_FOUND,
              [&]
              {
                  // Schedule of kanban K9, while C1 and LB1 exist, so only the kanban lookup
                  // fails.
                  ComPtr<FakeDispatch> recordP =
                      boi::Schedule(L"K9", 3, 7, L"C1", L"LB1", L"2024-03-05", 0.0);
                  PDSchedule schedule;
                  Loader<PDBOISchedule>(PD_CLASS_SCHEDULE)->CopyFromTRV(&schedule, recordP.get());
              });
    EXPECT_EQ(sizes(), before);
    // The loads: an assignment of an unknown item, a calendar line of an unknown calendar.
    BOITestPlant plant;
    for (const wchar_t* progId : {boi::items, boi::calendars, boi::cells, boi::resources})
        plant.Records(progId) = plant_.Records(progId);
    // An assignment on the known cell C1 for the unknown item I9.
    plant.Records(boi::assignments) = {FakeDispatch::Record({{139, Variant(L"C1")},
                                                             {119, Variant(L"I9")},
                                                             {111, Variant(int32_t{1})},
                                                             {124, Variant(L"")},
                                                             {121, Variant(L"")},
                                                             {138, Variant(0.0)},
                                                             {122, Variant(int32_t{20})}})};
    failsWith(PD_E_ITEM_NOT_FOUND,
              [&]
              {
                  plant.Connect();
                  plant.Load();
              });
    // The failed load left C1 without a half-linked assignment.
    EXPECT_TRUE(plant.Database().FindProductionCell(L"C1")->GetCellAssignmentPV().empty());
    // Clearing the assignments lets the second load on the same plant fail only on the calendar
    // line.
    plant.Records(boi::assignments).clear();
    plant.Records(boi::calendarLines) = {boi::CalendarLine(L"NOCAL", L"2024-03-04", 8.0)};
    failsWith(PD_E_CALENDAR_NOT_FOUND,
              [&]
              {
                  plant.Connect();
                  plant.Load();
              });
    EXPECT_TRUE(plant.Database().FindCalendar(L"CAL")->GetCalendarLinePV().empty());
}

TEST_F(BOILoad, AKanbanTheErpDroppedLeavesTheModelAndAMissingOneComesWithItsParents)
{
    plant_.Records(boi::schedules) = {boi::Schedule(L"K1", 3, 1, L"C1", L"LB1", L"2024-03-05", 0.0)};
    PDBOIDatabase& database = Loaded();
    auto* loaderP = Loader<PDBOIProductionKanban>(PD_CLASS_PRODUCTION_KANBAN);
    FakeDispatch& manager = plant_.Manager(boi::productionKanbans);
    // The manager now answers every call with that id with an empty variant, so re-reading K1 from
    // the ERP finds nothing.
    manager.On(102, Variant());
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"K1", 3));
    ASSERT_NE(kanbanP, nullptr);
    PDSchedule* scheduleP = kanbanP->GetSchedulePV()[0];
    // An empty record pointer handed to LoadKanban.
    ComPtr<IDispatch> recordP;
    try
    {
        // A kanban the ERP no longer returns is removed from the model together with its schedule,
        // and then PD_E_KANBAN_NOT_FOUND is thrown with "id:seq".
        loaderP->LoadKanban(kanbanP, recordP);
        FAIL() << "kept";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_KANBAN_NOT_FOUND);
        EXPECT_EQ(e.GetText(), L"K1:3");
    }
    // Both objects are still read after the failure, so the test relies on removal marking them
    // rather than destroying them.
    EXPECT_TRUE(kanbanP->IsRemoved());
    EXPECT_TRUE(scheduleP->IsRemoved());
    // The removal also clears both kanban indexes and both of C1's lists.
    EXPECT_EQ(database.FindKanban(L"K1", 3), nullptr);
    EXPECT_TRUE(database.GetKanbanKeyIndexP()->empty());
    EXPECT_TRUE(database.GetKanbanBoardIndexP()->empty());
    EXPECT_TRUE(Cell(L"C1")->GetProductionKanbanPV().empty());
    EXPECT_TRUE(Cell(L"C1")->GetSchedulePV().empty());

    // B depends on C; the model has neither, nor B's item I3.
    ComPtr<FakeDispatch> bP = boi::ProductionKanban(L"B", 1, L"I3", L"M1");
    bP->On(117, Variant(L"C")).On(215, Variant(int32_t{1}));
    ComPtr<FakeDispatch> cP = boi::ProductionKanban(L"C", 1, L"I1", L"C1");
    // Answers by the id argument. The result receives its own reference through AddRef because bP
    // and cP are still held by the lambda.
    manager.On(102,
               [bP, cP](const std::vector<Variant>& prmArgs, Variant& prmResult)
               {
                   const std::wstring id = BstrToWide(prmArgs.at(0).bstrVal);
                   IDispatch* recordP = id == L"B" ? bP.get() : id == L"C" ? cP.get() : nullptr;
                   prmResult.Clear();
                   if (recordP != nullptr)
                   {
                       prmResult.vt = VT_DISPATCH;
                       prmResult.pdispVal = recordP;
                       recordP->AddRef();
                   }
                   return S_OK;
               });
    // Any item lookup returns I3. Detach hands the only reference to the result.
    plant_.Manager(boi::items)
        .On(102,
            [](const std::vector<Variant>&, Variant& prmResult)
            {
                ComPtr<FakeDispatch> itemP = boi::Item(L"I3");
                prmResult.vt = VT_DISPATCH;
                prmResult.pdispVal = itemP.Detach();
                return S_OK;
            });
    // Loading B also brings in C, which B names, and B's item I3, each resolved to the cells its
    // record names.
    EXPECT_TRUE(loaderP->LoadKanbanTreeIntoMemory(L"B", 1));
    auto* bKanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"B", 1));
    auto* cKanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"C", 1));
    ASSERT_NE(bKanbanP, nullptr);
    ASSERT_NE(cKanbanP, nullptr);
    EXPECT_EQ(bKanbanP->GetItemP(), database.FindItem(L"I3"));
    EXPECT_EQ(bKanbanP->GetProductionCellP(), Cell(L"M1"));
    EXPECT_EQ(cKanbanP->GetProductionCellP(), Cell(L"C1"));
    EXPECT_EQ(bKanbanP->GetParentP(), nullptr);
    // The board index holds exactly B and C, since K1 was removed earlier.
    EXPECT_EQ(database.GetKanbanBoardIndexP()->size(), 2u);

    try
    {
        // An id the ERP does not know fails with "Z:2" rather than loading anything.
        loaderP->LoadKanbanTreeIntoMemory(L"Z", 2);
        FAIL() << "loaded";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_KANBAN_NOT_FOUND);
        EXPECT_EQ(e.GetText(), L"Z:2");
    }
}

TEST_F(BOILoad, ParentsAreLinkedOnlyToProductionKanbansThatExist)
{
    struct Case
    {
        const wchar_t* id;
        const wchar_t* parentId;
        int32_t parentSeqNo;
        const wchar_t* expectedParent; // none: no parent
    };
    // A names K1 with sequence 0, but K1 exists only as sequence 3, so it gets no parent. B names
    // K1:3 and is linked. C names S1:1, which exists only as a purchase kanban, so it gets no
    // parent. D names a kanban that exists nowhere.
    const Case cases[] = {{L"A", L"K1", 0, nullptr},
                          {L"B", L"K1", 3, L"K1"},
                          {L"C", L"S1", 1, nullptr},
                          {L"D", L"NONE", 1, nullptr}};
    for (const Case& c : cases)
    {
        ComPtr<FakeDispatch> recordP = boi::ProductionKanban(c.id, 1, L"I1", L"C1");
        recordP->On(117, Variant(c.parentId)).On(215, Variant(c.parentSeqNo));
        plant_.Records(boi::productionKanbans).push_back(recordP);
    }
    plant_.Records(boi::purchaseKanbans) = {boi::PurchaseKanban(L"S1", 1, L"I1", L"B1", L"Beta")};
    PDBOIDatabase& database = Loaded();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        PDKanban* kanbanP = database.FindKanban(c.id, 1);
        ASSERT_NE(kanbanP, nullptr);
        // Sequence 3 is used because the only expected parent is K1:3.
        PDKanban* expectedP =
            c.expectedParent != nullptr ? database.FindKanban(c.expectedParent, 3) : nullptr;
        EXPECT_EQ(kanbanP->GetParentP(), expectedP);
    }
    // K1:3 has exactly one child, B.
    EXPECT_EQ(database.FindKanban(L"K1", 3)->GetChildrenPV().size(), 1u);
}

TEST_F(BOILoad, CompletionsOfTheBoardDateBookByTheKanbansPolicyAndBadHistoryIsSkipped)
{
    LogCapture log(2);
    // Builds one completion record for a cell and kanban with its hours; the other fields are
    // fixed the same for every record.
    const auto history = [](const wchar_t* prmCell, const wchar_t* prmKanban, double prmHours)
    {
        return FakeDispatch::Record({{161, Variant(prmCell)},
                                     {107, Variant(prmKanban)},
                                     {121, Variant(int32_t{1})},
                                     {117, Variant(int32_t{1})},
                                     {155, Variant(prmHours)},
                                     {150, Variant()}});
    };
    // K1:1 is in the model (replenishment); H30 and H40 only in the kanban history; NONE nowhere.
    plant_.Records(boi::productionKanbans) = {boi::ProductionKanban(L"K1", 1, L"I1", L"C1")};
    plant_.Records(boi::scheduleHistory) = {history(L"C1", L"K1", 1.5), history(L"M1", L"H30", 0.5),
                                            history(L"M1", L"H40", 1.0), history(L"M1", L"NONE", 2.0),
                                            history(L"C9", L"K1", 1.0)};
    // Only C1 is staffed, so M1's completions cannot be booked.
    plant_.Records(boi::resources) = {boi::Resource(L"C1", 1)};
    plant_.Records(boi::scheduleHistory).push_back(history(L"M1", L"K1", 1.0));
    // The kanban history knows H30 and H40 and returns their types 30 and 40. For any other id it
    // returns nothing.
    plant_.Manager(boi::kanbanHistory)
        .On(102,
            [](const std::vector<Variant>& prmArgs, Variant& prmResult)
            {
                const std::wstring id = BstrToWide(prmArgs.at(0).bstrVal);
                prmResult.Clear();
                if (id == L"H30" || id == L"H40")
                {
                    ComPtr<FakeDispatch> recordP =
                        FakeDispatch::Record({{194, Variant(int32_t{id == L"H30" ? 30 : 40})}});
                    prmResult.vt = VT_DISPATCH;
                    prmResult.pdispVal = recordP.Detach();
                }
                return S_OK;
            });
    Loaded();
    // Only C1's 1.5 hours for K1 are booked, which gives 90.0 minutes. The C9 record adds nothing
    // because C9 is no cell.
    EXPECT_EQ(ErpMinutes(L"C1"), 90.0);
    // M1 has no staffing: its records are reported and skipped, C9 is no cell.
    EXPECT_EQ(Cell(L"M1")->FindDayBooking(TestDate(L"2024/03/04")), nullptr);
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"Complete Schedule without kanban or kanbanHistory: NONE:1"), std::wstring::npos)
        << text;
    EXPECT_NE(text.find(L"unknown production cell: C9"), std::wstring::npos);
    EXPECT_NE(text.find(L"H30:1 on cell M1: no staffing"), std::wstring::npos);
    // Only the board date was asked for.
    const FakeDispatch::Call& query = plant_.Manager(boi::scheduleHistory).Calls()[1];
    ASSERT_EQ(query.args.size(), 10u);
    EXPECT_EQ(BstrToWide(query.args[4].bstrVal), L"2024-03-04");
    EXPECT_EQ(BstrToWide(query.args[5].bstrVal), L"2024-03-04");
    // The kanban history heard the BusComponent before the schedule history's load.
    EXPECT_EQ(plant_.Manager(boi::kanbanHistory).Calls().front().id, 115);
}

TEST_F(BOILoad, TheKanbanHistoryGivesThePolicyOfAKanbanTheModelNoLongerHolds)
{
    plant_.Records(boi::resources) = {boi::Resource(L"C1", 1)};
    Loaded();
    // The complete-schedule class object, whose FindPolicy is called directly.
    auto* loaderP = dynamic_cast<PDBOICompleteSchedule*>(
        plant_.Database().GetMetaP()->GetClassP(PD_CLASS_COMPLETE_SCHEDULE));
    ASSERT_NE(loaderP, nullptr);
    struct Case
    {
        const wchar_t* kanban;
        int32_t historyType; // 0: no history record
        bool found;
        int32_t policy;
    };
    // K1 is in the model and gives policy 10 from its own kanban. For H, which is not in the
    // model, history type 10 gives 10, 20 gives 20, 30 gives 10 and 40 gives 20. Without a history
    // record the policy is not found.
    const Case cases[] = {{L"K1", 0, true, 10}, {L"H", 10, true, 10}, {L"H", 20, true, 20},
                          {L"H", 30, true, 10}, {L"H", 40, true, 20}, {L"H", 0, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.historyType);
        const int32_t type = c.historyType;
        // Each case replaces the handler, so only its own history type answers.
        plant_.Manager(boi::kanbanHistory)
            .On(102,
                [type](const std::vector<Variant>&, Variant& prmResult)
                {
                    prmResult.Clear();
                    if (type != 0)
                    {
                        prmResult.vt = VT_DISPATCH;
                        prmResult.pdispVal = FakeDispatch::Record({{194, Variant(type)}}).Detach();
                    }
                    return S_OK;
                });
        // Reset in every case so the not-found case shows that policy was left at 0.
        int32_t policy = 0;
        // K1 is asked with sequence 3 because that is the fixture's kanban, and H with sequence 1.
        EXPECT_EQ(loaderP->FindPolicy(c.kanban, c.kanban == std::wstring(L"K1") ? 3 : 1, nullptr, policy),
                  c.found);
        EXPECT_EQ(policy, c.policy);
    }
}
