// The loaders of the reference data: items, calendars and their lines, cells, cell assignments,
// resources, adjustments and sales orders.
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/tests/support/LogCapture.h"

#include "model/PDAdjustments.h"
#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDProductionCell.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"

#include "ado/Ado.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// An item, a calendar with its board-date line and a mixed-model cell on it: what most rows refer to.
constexpr const char* basics = "INSERT INTO kvpsm001 VALUES ('I1', 'Item one', 10, 'W1', 8, 10);"
                               "INSERT INTO kvcom010 VALUES ('ONE');"
                               "INSERT INTO kvcom011 VALUES ('ONE', '2027-03-17', 8);"
                               "INSERT INTO kvpcd001 VALUES ('C1', 'Cell one', 'ONE', 10, 5, 10);";

HCDateEx Day(int prmYear, int prmMonth, int prmDay)
{
    return HCDateEx::FromYMD(prmYear, prmMonth, prmDay);
}

class PDCOLEReferenceTest : public testing::Test
{
protected:
    // Pins the current date to 2027-03-17, the day of the board-date line in basics, which the
    // time fences count from. TearDown sets it back to null.
    void SetUp() override { SetCurrentDate(Day(2027, 3, 17)); }
    void TearDown() override { SetCurrentDate(HCDateEx::null); }

    // Shared by the tests that load once. Tests that load once per case build a local
    // OLEDBTestPlant instead, so rows from earlier cases do not carry over.
    OLEDBTestPlant plant_;
};

TEST_F(PDCOLEReferenceTest, ColumnsFillTheirFieldsAndReferencesLinkBothWays)
{
    plant_.Sql(basics);
    // I2 has a NULL description and a lead time of 2.6. M1 has a NULL description and type 20. C1
    // gets one resource row and one adjustment row. The two SO1 rows are inserted with position 2
    // first.
    plant_.Sql("INSERT INTO kvpsm001 VALUES ('I2', NULL, 20, 'W2', 2.6, 20);"
               "INSERT INTO kvcom011 VALUES ('ONE', '2027-03-18', 7.3);"
               "INSERT INTO kvpcd001 VALUES ('M1', NULL, 'ONE', 20, 2.25, 20);"
               "INSERT INTO kvpcd004 VALUES ('M1', 4, 'I2', NULL, NULL, 1.5, 10);"
               "INSERT INTO kvpcd002 VALUES ('C1', 2, '2027-03-01', '2027-03-31', 3, 6, 70.1);"
               "INSERT INTO kvpcd003 VALUES ('2027-03-18', 20, 1.5, 10, 'C1');"
               "INSERT INTO kvkan250 VALUES ('SO1', 2, '2027-03-24'), ('SO1', 1, '2027-03-19');");
    // With the current date 2027-03-17, FrontTimeFence=1 keeps the 2027-03-18 calendar line inside
    // the window.
    OLEDBLoad load = plant_.Load(L"[TimeHorizon]\nFrontTimeFence=1\n");
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    PDOLEDBDatabase& database = *load.databaseP;

    PDItem* itemP = database.FindItem(L"I2");
    ASSERT_NE(itemP, nullptr);
    // A NULL description loads as an empty string.
    EXPECT_EQ(itemP->GetDescription().str(), L"");
    EXPECT_EQ(itemP->GetItemType(), 20);
    EXPECT_EQ(itemP->GetWarehouse().str(), L"W2");
    // 2.6 in the row comes back as 3.0, so the value is rounded, not truncated.
    EXPECT_EQ(itemP->GetLeadTime().Value(), 3.0); // an integer column
    EXPECT_EQ(itemP->GetLeadTimeUnit(), 20);

    PDCalendar* calendarP = database.FindCalendar(L"ONE");
    ASSERT_NE(calendarP, nullptr);
    ASSERT_EQ(calendarP->GetCalendarLinePV().size(), 2u);
    // Index 0 is the 2027-03-17 line from basics, so index 1 is the later line.
    PDCalendarLines* lineP = calendarP->GetCalendarLinePV()[1];
    EXPECT_EQ(lineP->GetDate(), Day(2027, 3, 18));
    // The expected value is 7.3 as a float widened to double, so working hours pass through single
    // precision.
    EXPECT_EQ(lineP->GetWorkingHours().Value(), static_cast<double>(7.3f));
    EXPECT_EQ(lineP->GetCalendarP(), calendarP);

    PDProductionCell* cellP = database.FindProductionCell(L"M1");
    ASSERT_NE(cellP, nullptr);
    // Type 20 in kvpcd001 makes a multi-model cell, while C1's type 10 makes a mixed-model cell.
    EXPECT_EQ(cellP->GetProductionCellType(), PD_MULTI_MODEL_CELL);
    EXPECT_EQ(cellP->GetDescription().str(), L"");
    EXPECT_EQ(cellP->GetExtraTime().Value(), 2.25);
    // The last column of kvpcd001 decides this flag: M1 has 20 and reads false, C1 has 10 and
    // reads true.
    EXPECT_FALSE(cellP->GetAllowDueDateChange());
    EXPECT_TRUE(database.FindProductionCell(L"C1")->GetAllowDueDateChange());
    EXPECT_EQ(cellP->GetCalendarP(), calendarP);
    // Both C1 and M1 name calendar ONE, and each is listed back on it.
    EXPECT_EQ(calendarP->GetProductionCellPV().size(), 2u);

    ASSERT_EQ(cellP->GetCellAssignmentPV().size(), 1u);
    PDCellAssignments* assignmentP = cellP->GetCellAssignmentPV()[0];
    EXPECT_EQ(assignmentP->GetSequenceNumber(), 4u);
    EXPECT_EQ(assignmentP->GetItemP(), itemP);
    EXPECT_EQ(assignmentP->GetProductionCellP(), cellP);
    // NULL effective and expiry columns give 1970-01-01 and 2038-01-01.
    EXPECT_EQ(assignmentP->GetEffectiveDate(), Day(1970, 1, 1));
    EXPECT_EQ(assignmentP->GetExpiryDate(), Day(2038, 1, 1));
    EXPECT_EQ(assignmentP->GetExtraTime().Value(), 1.5);
    EXPECT_EQ(assignmentP->GetTimeUnit(), 10);

    PDProductionCell* mixedP = database.FindProductionCell(L"C1");
    ASSERT_EQ(mixedP->GetResourcePV().size(), 1u);
    PDResources* resourceP = mixedP->GetResourcePV()[0];
    EXPECT_EQ(resourceP->GetSequenceNumber(), 2u);
    EXPECT_EQ(resourceP->GetEffectiveDate(), Day(2027, 3, 1));
    EXPECT_EQ(resourceP->GetExpiryDate(), Day(2027, 3, 31));
    EXPECT_EQ(resourceP->GetNumberOfFlowlines(), 3u);
    EXPECT_EQ(resourceP->GetNumberOfOperators(), 6u);
    // The percentage, like the working hours, is compared as 70.1 read through a float.
    EXPECT_EQ(resourceP->GetPercentage().Value(), static_cast<double>(70.1f));
    EXPECT_EQ(resourceP->GetProductionCellP(), mixedP);

    ASSERT_EQ(mixedP->GetAdjustmentPV().size(), 1u);
    PDAdjustments* adjustmentP = mixedP->GetAdjustmentPV()[0];
    EXPECT_EQ(adjustmentP->GetDate(), Day(2027, 3, 18));
    // Adjustment type 20 maps to PD_ADJUST_SUBTRACT.
    EXPECT_EQ(adjustmentP->GetAdjustmentType(), PD_ADJUST_SUBTRACT);
    EXPECT_EQ(adjustmentP->GetDuration().Value(), 1.5);
    EXPECT_EQ(adjustmentP->GetTimeUnit(), 10);
    EXPECT_EQ(adjustmentP->GetProductionCellP(), mixedP);

    // Sales orders are found by order number and position. The index holds both SO1 rows, though
    // they were inserted out of order.
    PDSalesOrder* orderP = database.FindSalesOrder(L"SO1", 2);
    ASSERT_NE(orderP, nullptr);
    EXPECT_EQ(orderP->GetDeliveryDate(), Day(2027, 3, 24));
    EXPECT_EQ(database.GetSalesOrderIndexP()->size(), 2u);
}

TEST_F(PDCOLEReferenceTest, CalendarLinesOutsideTheTimeFencesAreLeftOut)
{
    // Ordered by date: the first line after the window ends the load, whatever calendar follows.
    plant_.Sql("INSERT INTO kvcom010 VALUES ('ONE'), ('TWO');"
               "INSERT INTO kvcom011 VALUES ('ONE', '2027-03-21', 8), ('TWO', '2027-03-21', 8),"
               "  ('ONE', '2027-03-14', 8), ('ONE', '2027-03-15', 8), ('TWO', '2027-03-16', 8),"
               "  ('ONE', '2027-03-17', 8), ('ONE', '2027-03-20', 8), ('TWO', NULL, 8);");
    // Each case gives the fence lines placed under [TimeHorizon] and the dates expected on ONE and
    // on TWO, in order.
    const struct
    {
        const wchar_t* fences;
        std::vector<HCDateEx> one;
        std::vector<HCDateEx> two;
    } cases[] = {
        {L"BackTimeFence=2\nFrontTimeFence=3\n",
         {Day(2027, 3, 15), Day(2027, 3, 17), Day(2027, 3, 20)},
         {Day(2027, 3, 16)}},
        {L"", {Day(2027, 3, 17)}, {}},
        {L"BackTimeFence=\nFrontTimeFence=\n", {Day(2027, 3, 17)}, {}},
    };
    for (const auto& c : cases)
    {
        // Labels any failure with the fence text of its case.
        SCOPED_TRACE(WideToUtf8(c.fences));
        OLEDBLoad load = plant_.Load(std::wstring(L"[TimeHorizon]\n") + c.fences);
        ASSERT_TRUE(load.Succeeded()) << load.Failure();
        for (const auto& [code, expected] : {std::pair{L"ONE", c.one}, std::pair{L"TWO", c.two}})
        {
            std::vector<HCDateEx> dates;
            for (const PDCalendarLines* lineP : load.databaseP->FindCalendar(code)->GetCalendarLinePV())
                dates.push_back(lineP->GetDate());
            EXPECT_EQ(dates, expected) << WideToUtf8(code);
        }
        // The loaded line count equals the sum of both lists (4 in the first case, 1 in the
        // others). Lines outside the window are never created, not merely left unlinked.
        EXPECT_EQ(load.Count(PD_CLASS_CALENDAR_LINE), static_cast<long>(c.one.size() + c.two.size()));
    }
}

TEST_F(PDCOLEReferenceTest, EachCellClassKeepsTheRowsOfItsOwnType)
{
    // The codes are inserted out of order: B and D have type 10, A has type 20, C has type 30.
    plant_.Sql("INSERT INTO kvcom010 VALUES ('ONE');"
               "INSERT INTO kvpcd001 VALUES ('B', NULL, 'ONE', 10, 0, 20), ('A', NULL, 'ONE', 20, 0, 20),"
               "  ('C', NULL, 'ONE', 30, 0, 20), ('D', NULL, 'ONE', 10, 0, 20);");
    OLEDBLoad load = plant_.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    // Type 10 gives mixed-model cells and type 20 gives multi-model cells. Type 30 gives no cell
    // of either class, and no plain production cell is made.
    EXPECT_EQ(load.Count(PD_CLASS_MULTI_MODEL_CELL), 1);
    EXPECT_EQ(load.Count(PD_CLASS_MIXED_MODEL_CELL), 2);
    EXPECT_EQ(load.Count(PD_CLASS_PRODUCTION_CELL), 0);
    std::vector<std::pair<std::wstring, int32_t>> index;
    // The production cell index is walked in code order: A, B, D.
    for (const PDProductionCell* cellP : *load.databaseP->GetProductionCellIndexP())
        index.emplace_back(cellP->GetCellId().str(), cellP->GetProductionCellType());
    // By code, whatever the type.
    const std::vector<std::pair<std::wstring, int32_t>> expected = {
        {L"A", PD_MULTI_MODEL_CELL}, {L"B", PD_MIXED_MODEL_CELL}, {L"D", PD_MIXED_MODEL_CELL}};
    EXPECT_EQ(index, expected);
    // The type-30 row is not loaded at all, so its code is not found.
    EXPECT_EQ(load.databaseP->FindProductionCell(L"C"), nullptr);
}

TEST_F(PDCOLEReferenceTest, RowsThatCannotBeLoadedEndTheLoadWithTheirMessage)
{
    // Each case adds one bad row on top of basics and expects the load to stop with E_FAIL and
    // exactly this text.
    const struct
    {
        const char* sql;
        const wchar_t* text;
    } cases[] = {
        {"INSERT INTO kvcom011 VALUES ('ONE', 'someday', 8)",
         L"Unable to convert Date for CalendarLine, Calendar:ONE (Table kvcom011, column date, row ccal=ONE, "
         L"date=someday: \"someday\" is no date)"},
        {"INSERT INTO kvcom011 VALUES ('XX', '2027-03-17', 8)", L"Unable to find Calendar: XX"},
        {"INSERT INTO kvpcd001 VALUES ('C2', NULL, 'XX', 20, 0, 20)", L"Unable to find Calendar: XX"},
        {"INSERT INTO kvpcd004 VALUES ('XX', 1, 'I1', NULL, NULL, 0, 20)",
         L"Unable to find ProductionCell: XX"},
        {"INSERT INTO kvpcd004 VALUES ('C1', 1, 'XX', NULL, NULL, 0, 20)", L"Unable to find Item: XX"},
        {"INSERT INTO kvpcd002 VALUES ('XX', 1, NULL, NULL, 1, 1, 50)",
         L"Error loading Resource Info, Unable to find ProductionCell: XX"},
        {"INSERT INTO kvpcd003 VALUES ('2027-03-18', 20, 1, 10, 'XX')",
         L"Error loading Adjustment Info, Unable to find ProductionCell: XX"},
        {"INSERT INTO kvpcd003 VALUES ('soon', 20, 1, 10, 'C1')",
         L"Unable to convert Date:C1 (Table kvpcd003, column date, row cell=C1, date=soon: \"soon\" is no "
         L"date)"},
        // An adjustment is of a day: without one it would change no day's capacity.
        {"INSERT INTO kvpcd003 VALUES (NULL, 20, 1, 10, 'C1')",
         L"Unable to convert Date:C1 (Table kvpcd003, column date, row cell=C1, date=NULL: NULL is no date)"},
        {"INSERT INTO kvkan250 VALUES ('SO1', 1, 'never')",
         L"Unable to convert Date:SO1 (Table kvkan250, column ddat, row sono=SO1, spno=1: \"never\" is no "
         L"date)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // A fresh plant per case keeps the bad rows of earlier cases out.
        OLEDBTestPlant plant;
        plant.Sql(basics);
        plant.Sql(c.sql);
        OLEDBLoad load = plant.Load();
        // These failures arrive as load.error, not as a COM error, and all carry E_FAIL.
        ASSERT_TRUE(load.error) << load.Failure();
        EXPECT_EQ(load.error->GetCode(), E_FAIL);
        EXPECT_EQ(load.error->GetText().str(), c.text);
    }
}

TEST_F(PDCOLEReferenceTest, AColumnMissingOrRefusedEndsTheLoadWithTheComErrorItself)
{
    // An empty table never touches its columns, so a short column list does no harm there.
    const std::wstring shortList = L"[OLEDBFields]\nItem=item,dsca\n";
    // With kvpsm001 empty, the missing columns are never read, so the load succeeds.
    ASSERT_TRUE(plant_.Load(shortList).Succeeded()) << plant_.Load(shortList).Failure();

    const struct
    {
        const char* sql;
        const wchar_t* settings;
        HRESULT code;
    } cases[] = {
        {"INSERT INTO kvpsm001 VALUES ('I1', NULL, 10, 'W1', 8, 10)", shortList.c_str(),
         ADODB::adErrItemNotFound},
        {"INSERT INTO kvpsm001 VALUES (NULL, NULL, 10, 'W1', 8, 10)", L"", DISP_E_TYPEMISMATCH},
        {"INSERT INTO kvpsm001 VALUES ('I1', NULL, NULL, 'W1', 8, 10)", L"", DISP_E_TYPEMISMATCH},
        {"INSERT INTO kvpsm001 VALUES ('I1', NULL, 10, 'W1', 'eight', 10)", L"", DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        OLEDBTestPlant plant;
        plant.Sql(c.sql);
        OLEDBLoad load = plant.Load(c.settings);
        // These failures surface as load.comError carrying the HRESULT unchanged.
        ASSERT_TRUE(load.comError) << load.Failure();
        EXPECT_EQ(load.comError->Error(), c.code);
        // The failing row is the first item, so no item is counted.
        EXPECT_EQ(load.Count(PD_CLASS_ITEM), 0);
    }
}

TEST_F(PDCOLEReferenceTest, DatesThatCanBeDoneWithoutAreLoggedAndKeepTheirDefaults)
{
    plant_.Sql(basics);
    // C1's assignment has a bad effective date and C2's a bad expiry date. C1's resource has both
    // dates bad, and C2's resource has a bad start date and a NULL end date.
    plant_.Sql(
        "INSERT INTO kvpcd001 VALUES ('C2', NULL, 'ONE', 10, 0, 20);"
        "INSERT INTO kvpcd004 VALUES ('C1', 1, 'I1', 'bad', '2027-04-01', 0, 20),"
        "  ('C2', 1, 'I1', '2027-03-01', 'bad', 0, 20);"
        "INSERT INTO kvpcd002 VALUES ('C1', 1, 'bad', 'bad', 1, 1, 50), ('C2', 1, 'bad', NULL, 1, 1, 50);");
    // Captures what the load writes to the log so its lines can be searched.
    LogCapture log(2);
    OLEDBLoad load = plant_.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    for (const wchar_t* line :
         {L"Unable to convert Start Date for cell assignment:C1",
          L"Unable to convert End Date for cell assignment:C2",
          L"Error loading Resource Info, Unable to convert Start Date:C1", L"Unable to convert End Date :C1",
          L"Error loading Resource Info, Unable to convert Start Date:C2"})
    {
        // Each logged message stands on its own line between two spaces and two spaces.
        const std::wstring entry = std::wstring(L"  ") + line + L"  \n";
        const std::wstring text = log.Text();
        const size_t at = text.find(entry);
        EXPECT_NE(at, std::wstring::npos) << WideToUtf8(line) << "\n" << WideToUtf8(text);
        // A second search starting past the first hit makes sure each message is logged exactly
        // once.
        EXPECT_EQ(text.find(entry, at + 1), std::wstring::npos) << WideToUtf8(line);
    }
    // C2's NULL end date is not logged, unlike C1's unreadable one.
    EXPECT_EQ(log.Text().find(L"Unable to convert End Date :C2"), std::wstring::npos);

    PDProductionCell* firstP = load.databaseP->FindProductionCell(L"C1");
    PDProductionCell* secondP = load.databaseP->FindProductionCell(L"C2");
    ASSERT_EQ(firstP->GetCellAssignmentPV().size(), 1u);
    ASSERT_EQ(secondP->GetCellAssignmentPV().size(), 1u);
    // An unreadable effective date falls back to HCDateEx::minimum, while the readable expiry date
    // of 2027-04-01 is kept.
    EXPECT_EQ(firstP->GetCellAssignmentPV()[0]->GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(firstP->GetCellAssignmentPV()[0]->GetExpiryDate(), Day(2027, 4, 1));
    // An unreadable expiry date falls back to HCDateEx::maximum.
    EXPECT_EQ(secondP->GetCellAssignmentPV()[0]->GetExpiryDate(), HCDateEx::maximum);
    ASSERT_EQ(firstP->GetResourcePV().size(), 1u);
    EXPECT_EQ(firstP->GetResourcePV()[0]->GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(firstP->GetResourcePV()[0]->GetExpiryDate(), HCDateEx::maximum);
    // A NULL resource end date gives 2038-01-01, not the maximum that an unreadable one gives.
    EXPECT_EQ(secondP->GetResourcePV()[0]->GetExpiryDate(), Day(2038, 1, 1));
}

TEST_F(PDCOLEReferenceTest, AFailedRowLeavesNothingLinkedAndTheRowsBeforeIt)
{
    // Each failing row names a partner that is found before the row fails; afterwards the partner's
    // list holds the rows before it and nothing of the failed one, and the later classes are not
    // loaded.
    using List = std::function<size_t(PDOLEDBDatabase&)>;
    // Each List counts one partner's list in the failed load's database, after the load has
    // stopped.
    const List calendarLines = [](PDOLEDBDatabase& prmDatabase)
    { return prmDatabase.FindCalendar(L"ONE")->GetCalendarLinePV().size(); };
    const List calendarCells = [](PDOLEDBDatabase& prmDatabase)
    { return prmDatabase.FindCalendar(L"ONE")->GetProductionCellPV().size(); };
    const List assignments = [](PDOLEDBDatabase& prmDatabase)
    { return prmDatabase.FindProductionCell(L"C1")->GetCellAssignmentPV().size(); };
    const List resources = [](PDOLEDBDatabase& prmDatabase)
    { return prmDatabase.FindProductionCell(L"C1")->GetResourcePV().size(); };
    const List adjustments = [](PDOLEDBDatabase& prmDatabase)
    { return prmDatabase.FindProductionCell(L"C1")->GetAdjustmentPV().size(); };
    const struct
    {
        const char* sql;
        // Each case refers to a named lambda above; the lambdas outlive the cases array.
        const List& listed;
        size_t expected;
    } cases[] = {
        {"INSERT INTO kvcom011 VALUES ('ONE', '2027-03-18', NULL)", calendarLines, 1},
        {"INSERT INTO kvpcd001 VALUES ('C2', NULL, 'ONE', 10, NULL, 20)", calendarCells, 1},
        {"INSERT INTO kvpcd004 VALUES ('C1', 1, 'I1', NULL, NULL, 0, 20), ('C1', 2, 'XX', NULL, NULL, 0, 20)",
         assignments, 1},
        {"INSERT INTO kvpcd002 VALUES ('C1', 1, NULL, NULL, 1, 1, NULL)", resources, 0},
        {"INSERT INTO kvpcd003 VALUES ('2027-03-18', 20, NULL, 10, 'C1')", adjustments, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        OLEDBTestPlant plant;
        plant.Sql(basics);
        plant.Sql(c.sql);
        // The sales order row shows whether the classes after the failed one were still loaded.
        plant.Sql("INSERT INTO kvkan250 VALUES ('SO1', 1, '2027-03-19')");
        // FrontTimeFence=5 puts the 2027-03-18 line inside the window. Its absence in the first
        // case therefore comes from the failure, not from the fence.
        OLEDBLoad load = plant.Load(L"[TimeHorizon]\nFrontTimeFence=5\n");
        // The database is still reachable through databaseP after a failed load, so the partner's
        // list can be inspected.
        ASSERT_FALSE(load.Succeeded());
        EXPECT_EQ(c.listed(*load.databaseP), c.expected);
        EXPECT_EQ(load.Count(PD_CLASS_SALES_ORDER), 0) << "a class after the failed one was loaded";
    }
}
} // namespace
