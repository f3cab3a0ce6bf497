// The loaders of the planning data: line balances, production and supplier kanbans, the kanban
// composite with its parent links, and schedules.
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/tests/support/LogCapture.h"

#include "model/PDErrorCode.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLoadedKeys.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"

#include "com/Utf.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Items, a mixed-model cell C1 with one line balance, a multi-model cell M1 whose line balance M
// exists for I1 and I2, a sales order line, production kanbans K1 (for the order) and K2 (under
// K1), a supplier kanban S1 (under K1) and three schedules of K1 and one of K2.
constexpr const char* plantRows =
    "INSERT INTO kvpsm001 VALUES ('I1', 'Item one', 10, 'W1', 8, 10), ('I2', 'Item two', 10, 'W1', 8, 10),"
    "  ('P1', 'Bought', 20, 'RAW', 48, 10);"
    "INSERT INTO kvcom010 VALUES ('ONE');"
    "INSERT INTO kvpcd001 VALUES ('C1', 'Mixed', 'ONE', 10, 5, 10), ('M1', 'Multi', 'ONE', 20, 0, 20);"
    "INSERT INTO kvpcd005 VALUES (NULL, 'A', '2027-03-01', NULL, 10, 10.1, 20, 20, 2, 'C1'),"
    "  ('I1', 'M', '2027-03-01', '2027-03-31', 10, 5, 15, 10, 1, 'M1'),"
    "  ('I2', 'M', '2027-03-01', NULL, 20, 6, 15, 20, 1, 'M1');"
    "INSERT INTO kvkan250 VALUES ('SO1', 1, '2027-03-24');"
    "INSERT INTO kvkan120 VALUES"
    "  ('K1', 1, 20, 'I1', 'W1', 40, '2027-03-16', '2027-03-18', 'C1', 'MAT', NULL, 0, 20, 10, 'SO1', 1, 20),"
    "  ('K2', 1, 10, 'I2', 'W2', 30, '2027-03-17', '2027-03-19', 'M1', NULL, 'K1', 1, 10, 20, NULL, NULL, "
    "10);"
    "INSERT INTO kvkan110 VALUES ('S1', 1, 'P1', 'RAW', 100, '2027-03-10', '2027-03-15', 'SUPP', 50, 'SUP',"
    "  '2027-03-11', '2027-03-15 09:15:00', '2027-03-10 07:30:00', 'K1', 1, 20, '2027-03-14', 40, 'PO-1', 2);"
    "INSERT INTO kvpcd006 VALUES ('C1', 1, '2027-03-16', 'K1', 1, 4.5, 10, 1, 'A', 25.0, 2, 1),"
    "  ('C1', 2, '2027-03-17', 'K1', 1, 2.5, 10, 2, 'A', 15.0, 3, 2),"
    "  ('C1', 0, '2027-03-18', 'K1', 1, 1.5, 20, 0, 'A', 5.0, 0, 3),"
    "  ('M1', 0, '2027-03-17', 'K2', 1, 3, 10, 0, 'M', 30.0, 0, 1);";

// Builds the calendar day that the plant's ISO date texts should load as, so Day(2027, 3, 16) is
// what the column text '2027-03-16' must become.
HCDateEx Day(int prmYear, int prmMonth, int prmDay)
{
    return HCDateEx::FromYMD(prmYear, prmMonth, prmDay);
}

// A date and time at zero seconds in UTC. The supplier kanban's '2027-03-15 09:15:00' is compared
// with Utc(2027, 3, 15, 9, 15), so the test expects those column texts to be read as UTC times.
HCDateTimeEx Utc(int prmYear, int prmMonth, int prmDay, int prmHour, int prmMinute)
{
    return HCDateTimeEx(Day(prmYear, prmMonth, prmDay), prmHour, prmMinute, 0, HCTimeZone::GetUTC());
}

// The plant above, then the test's own statements.
OLEDBLoad LoadPlant(const char* prmChanges = "")
{
    // A new plant on each call, so every test's changes start from the same rows. plantRows go in
    // first so that the changes' UPDATE and DELETE statements find the rows they act on.
    OLEDBTestPlant plant;
    plant.Sql(plantRows);
    plant.Sql(prmChanges);
    // Returns the load whether it went through or not. Callers check Succeeded, error or comError
    // themselves.
    return plant.Load();
}

PDProductionKanban* Production(PDOLEDBDatabase& prmDatabase, const wchar_t* prmKanbanId)
{
    // Takes sequence number 1. dynamic_cast gives null when nothing is found or the kanban found
    // is not a PDProductionKanban, so callers that need one assert or rely on the plant's rows.
    return dynamic_cast<PDProductionKanban*>(prmDatabase.FindKanban(prmKanbanId, 1));
}

// The plant plus a supplier kanban S2 with NULL in every date and code column, and a release time
// before the epoch. Every field of the other rows is checked against the values in plantRows.
TEST(PDCOLEPlanningTest, ColumnsFillTheirFieldsAndReferencesLinkBothWays)
{
    OLEDBLoad load =
        LoadPlant("INSERT INTO kvkan110 VALUES ('S2', 1, 'P1', 'RAW', 10, NULL, NULL, NULL, 10, NULL,"
                  "  NULL, NULL, '1969-12-31 10:00:00', NULL, 0, 10, NULL, 10, NULL, 0);");
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    PDOLEDBDatabase& database = *load.databaseP;
    PDProductionCell* mixedP = database.FindProductionCell(L"C1");
    PDProductionCell* multiP = database.FindProductionCell(L"M1");

    // Only one line balance row names C1: the one with no item, and that is the default.
    ASSERT_EQ(mixedP->GetLineBalancePV().size(), 1u);
    PDLineBalanceInfo* mixedBalanceP = mixedP->GetLineBalancePV()[0];
    EXPECT_EQ(mixedBalanceP->GetItemP(), nullptr);
    EXPECT_EQ(mixedBalanceP->GetEffectiveDate(), Day(2027, 3, 1));
    // The row's expiry date is NULL, so the loader supplies this default.
    EXPECT_EQ(mixedBalanceP->GetExpiryDate(), Day(2038, 1, 1));
    EXPECT_TRUE(mixedBalanceP->IsDefault());
    // The takt time goes through float precision, so 10.1 is compared as the float 10.1 widened to
    // double, not as the double literal.
    EXPECT_EQ(mixedBalanceP->GetTaktTime().Value(), static_cast<double>(10.1f));
    EXPECT_EQ(mixedBalanceP->GetCycleTime().Value(), 20.0);
    EXPECT_EQ(mixedBalanceP->GetTimeUnit(), 20);
    EXPECT_EQ(mixedBalanceP->GetNumberOfOperators(), 2u);
    EXPECT_EQ(mixedBalanceP->GetProductionCellP(), mixedP);
    // M1 has one balance per item under the same id M: [0] is I1's and [1] is I2's, the one that
    // names an item and is not the default.
    ASSERT_EQ(multiP->GetLineBalancePV().size(), 2u);
    EXPECT_EQ(multiP->GetLineBalancePV()[0]->GetItemP(), database.FindItem(L"I1"));
    EXPECT_FALSE(multiP->GetLineBalancePV()[1]->IsDefault());

    PDProductionKanban* k1P = Production(database, L"K1");
    ASSERT_NE(k1P, nullptr);
    EXPECT_EQ(k1P->GetStatus(), 20);
    EXPECT_EQ(k1P->GetItemP(), database.FindItem(L"I1"));
    // K1 is the only kanban of I1 in the plant, so the item's list holds exactly the one the
    // loader linked back.
    EXPECT_EQ(database.FindItem(L"I1")->GetKanbanPV().size(), 1u);
    EXPECT_EQ(k1P->GetWarehouse().str(), L"W1");
    EXPECT_EQ(k1P->GetQuantity().Value(), 40.0);
    EXPECT_EQ(k1P->GetStartDate(), Day(2027, 3, 16));
    EXPECT_EQ(k1P->GetDueDate(), Day(2027, 3, 18));
    EXPECT_EQ(k1P->GetReasonCode().str(), L"MAT");
    EXPECT_TRUE(k1P->IsOnHold());
    EXPECT_EQ(k1P->GetPolicy(), PD_ONE_TIME);
    EXPECT_EQ(k1P->GetCategory(), 20);
    EXPECT_EQ(k1P->GetProductionCellP(), mixedP);
    EXPECT_EQ(mixedP->GetProductionKanbanPV().size(), 1u);
    EXPECT_EQ(k1P->GetSalesOrderP(), database.FindSalesOrder(L"SO1", 1));
    // The order line is keyed by order and position ('SO1', 1), and it lists K1 once.
    EXPECT_EQ(database.FindSalesOrder(L"SO1", 1)->GetProductionKanbanPV().size(), 1u);
    // The sum over its schedules: 2 + 3 + 0.
    EXPECT_EQ(k1P->GetCompletedQuantity().Value(), 5.0);

    PDProductionKanban* k2P = Production(database, L"K2");
    EXPECT_FALSE(k2P->IsOnHold());
    EXPECT_EQ(k2P->GetSalesOrderP(), nullptr) << "no order: its position is not even read";
    EXPECT_EQ(k2P->GetParentKanbanId().str(), L"K1");
    // The parent key K1 with sequence 1 links K2 under K1 as a real pointer, beside the kept id.
    EXPECT_EQ(k2P->GetParentP(), k1P);

    auto* s1P = dynamic_cast<PDSupplierKanban*>(database.FindKanban(L"S1", 1));
    ASSERT_NE(s1P, nullptr);
    EXPECT_EQ(s1P->GetItemP(), database.FindItem(L"P1"));
    EXPECT_EQ(s1P->GetSupplierCode().str(), L"SUPP");
    EXPECT_EQ(s1P->GetStatus(), 50);
    EXPECT_EQ(s1P->GetReasonCode().str(), L"SUP");
    EXPECT_EQ(s1P->GetStartDate(), Day(2027, 3, 10));
    EXPECT_EQ(s1P->GetDueDate(), Day(2027, 3, 15));
    EXPECT_EQ(s1P->GetAckDate(), Day(2027, 3, 11));
    EXPECT_EQ(s1P->GetShippedDate(), Day(2027, 3, 14));
    // Release and receipt come from the date-time columns, '2027-03-10 07:30:00' and '2027-03-15
    // 09:15:00', read as UTC.
    EXPECT_EQ(s1P->GetReleaseDate(), Utc(2027, 3, 10, 7, 30));
    EXPECT_EQ(s1P->GetReceiptDate(), Utc(2027, 3, 15, 9, 15));
    EXPECT_EQ(s1P->GetPolicy(), PD_ONE_TIME);
    EXPECT_EQ(s1P->GetCategory(), 40);
    EXPECT_EQ(s1P->GetPONumber().str(), L"PO-1");
    EXPECT_EQ(s1P->GetPOPosition(), 2);
    // S1's parent columns name K1 and 1. Together with K2 this gives K1 two children.
    EXPECT_EQ(s1P->GetParentP(), k1P);
    EXPECT_EQ(s1P->GetSalesOrderP(), nullptr);
    EXPECT_EQ(k1P->GetNbChildren(), 2u);

    // Without dates: the defaults; a time before the epoch, and none, are the epoch.
    auto* s2P = dynamic_cast<PDSupplierKanban*>(database.FindKanban(L"S2", 1));
    // The epoch is taken from GetEpochDateTime, not built here, so both S2 times compare with what
    // the model itself calls the epoch.
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    EXPECT_EQ(s2P->GetReleaseDate(), epoch);
    EXPECT_EQ(s2P->GetReceiptDate(), epoch);
    // A NULL start date loads as the first day of 1970, while a NULL supplier code is empty.
    EXPECT_EQ(s2P->GetStartDate(), Day(1970, 1, 1));
    EXPECT_TRUE(s2P->GetSupplierCode().empty());

    // Every C1 schedule row is K1's, so the kanban and the cell each hold the same three.
    ASSERT_EQ(k1P->GetSchedulePV().size(), 3u);
    EXPECT_EQ(mixedP->GetSchedulePV().size(), 3u);
    // The second schedule is the row with sequence 2, dated 2027-03-17 with order number 2,
    // duration 2.5, flowline 2, scheduled 15 and completed 3. So the list follows the sequence
    // column.
    PDSchedule* scheduleP = k1P->GetSchedulePV()[1];
    EXPECT_EQ(scheduleP->GetDate(), Day(2027, 3, 17));
    EXPECT_EQ(scheduleP->GetProductionOrderNumber().Value(), 2.0);
    EXPECT_EQ(scheduleP->GetDurationInUnit().Value(), 2.5);
    EXPECT_EQ(scheduleP->GetTimeUnit(), 10);
    EXPECT_EQ(scheduleP->GetFlowline(), 2);
    EXPECT_EQ(scheduleP->GetScheduledQty().Value(), 15.0);
    EXPECT_EQ(scheduleP->GetCompletedQty().Value(), 3.0);
    EXPECT_EQ(scheduleP->GetSeqNo(), 2);
    EXPECT_EQ(scheduleP->GetProductionCellP(), mixedP);
    EXPECT_EQ(scheduleP->GetProductionKanbanP(), k1P);
    // On the mixed-model cell the schedule's id A resolves to C1's single item-less balance.
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP(), mixedBalanceP);
    // On the multi-model cell, the line balance of the id for the kanban's item.
    ASSERT_EQ(k2P->GetSchedulePV().size(), 1u);
    // K2's item is I2, so id M on M1 resolves to I2's balance at [1], not to I1's at [0].
    EXPECT_EQ(k2P->GetSchedulePV()[0]->GetLineBalanceInfoP(), multiP->GetLineBalancePV()[1]);
}

// The load keeps what the row before found; rows that switch between kanbans, items and cells, and
// come back, must each get their own.
TEST(PDCOLEPlanningTest, RowsSwitchingBetweenReferencesLinkEachToItsOwn)
{
    // The schedule rows alternate between M1/K3/1, C1/K1/2, back to M1/K3/1 and then C1/K3/2. A
    // loader that reused the previous row's kanban, item or cell would link a row to the wrong
    // one.
    OLEDBLoad load =
        LoadPlant("INSERT INTO kvkan120 VALUES"
                  "  ('K1', 2, 10, 'I1', 'W1', 5, '2027-03-16', '2027-03-18', 'C1', NULL, NULL, 0, 10, 20, "
                  "NULL, NULL, 10),"
                  "  ('K3', 1, 10, 'I2', 'W2', 5, '2027-03-16', '2027-03-18', 'M1', NULL, NULL, 0, 10, 20, "
                  "NULL, NULL, 10),"
                  "  ('K3', 2, 10, 'I1', 'W1', 5, '2027-03-16', '2027-03-18', 'C1', NULL, NULL, 0, 10, 20, "
                  "NULL, NULL, 10);"
                  "INSERT INTO kvpcd006 VALUES ('M1', 0, '2027-03-17', 'K3', 1, 1, 10, 0, 'M', 1.0, 0, 1),"
                  "  ('C1', 0, '2027-03-17', 'K1', 2, 1, 10, 0, 'A', 1.0, 0, 1),"
                  "  ('M1', 0, '2027-03-18', 'K3', 1, 1, 10, 0, 'M', 1.0, 0, 2),"
                  "  ('C1', 0, '2027-03-17', 'K3', 2, 1, 10, 0, 'A', 1.0, 0, 1);");
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    PDOLEDBDatabase& database = *load.databaseP;
    // Expected links per kanban. K1/1 and K2/1 keep the plant's three and one schedules, and K3/1
    // gets the two M1 rows.
    const struct
    {
        const wchar_t* kanbanId;
        uint32_t seqNo;
        const wchar_t* item;
        const wchar_t* cell;
        std::size_t schedules;
    } cases[] = {
        {L"K1", 1, L"I1", L"C1", 3}, {L"K2", 1, L"I2", L"M1", 1}, {L"K1", 2, L"I1", L"C1", 1},
        {L"K3", 1, L"I2", L"M1", 2}, {L"K3", 2, L"I1", L"C1", 1},
    };
    for (const auto& c : cases)
    {
        auto* kanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(c.kanbanId, c.seqNo));
        ASSERT_NE(kanbanP, nullptr) << WideToUtf8(c.kanbanId) << "/" << c.seqNo;
        EXPECT_EQ(kanbanP->GetItemP(), database.FindItem(c.item)) << WideToUtf8(c.kanbanId) << "/" << c.seqNo;
        EXPECT_EQ(kanbanP->GetProductionCellP(), database.FindProductionCell(c.cell));
        ASSERT_EQ(kanbanP->GetSchedulePV().size(), c.schedules) << WideToUtf8(c.kanbanId) << "/" << c.seqNo;
        for (const PDSchedule* scheduleP : kanbanP->GetSchedulePV())
        {
            // A schedule's cell must match its kanban's cell, even when the row before was on the
            // other cell.
            EXPECT_EQ(scheduleP->GetProductionCellP(), kanbanP->GetProductionCellP());
            // On the multi-model cell, the line balance of the kanban's own item.
            EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetProductionCellP(), kanbanP->GetProductionCellP());
            // Only a multi-model cell picks its balance by item. C1's balance names no item, so
            // the item check is limited to M1.
            if (kanbanP->GetProductionCellP()->GetProductionCellType() == PD_MULTI_MODEL_CELL)
            {
                EXPECT_EQ(scheduleP->GetLineBalanceInfoP()->GetItemP(), kanbanP->GetItemP());
            }
        }
    }
}

// Each case changes one plant row and expects the load to end with that row's error code and exact
// text. For example, a NULL cell gives the message ending in an empty name.
TEST(PDCOLEPlanningTest, RowsThatCannotBeLoadedEndTheLoadWithTheirMessage)
{
    const struct
    {
        const char* sql;
        HRESULT code;
        const wchar_t* text;
    } cases[] = {
        {"UPDATE kvpcd005 SET cell = 'XX' WHERE lbid = 'A'", E_FAIL,
         L"Error loading Line Balance Info, Unable to find ProductionCell: XX"},
        {"UPDATE kvpcd005 SET item = 'XX' WHERE item = 'I2'", PD_E_ITEM_NOT_FOUND, L"XX"},
        {"UPDATE kvkan120 SET item = 'XX' WHERE kbid = 'K2'", E_FAIL,
         L"Unable to find Item(for production Kanban): XX"},
        {"UPDATE kvkan120 SET orpo = 3 WHERE kbid = 'K1'", E_FAIL,
         L"Unable to find Sales Order, order: SO1, position: 3"},
        {"UPDATE kvkan120 SET stdt = 'soon' WHERE kbid = 'K1'", E_FAIL,
         L"Unable to convert Start Date for kanban:K1 (Table kvkan120, column stdt, row kbid=K1, seqn=1: "
         L"\"soon\" is no date)"},
        {"UPDATE kvkan120 SET endt = 'late' WHERE kbid = 'K1'", E_FAIL,
         L"Unable to convert Due Date for kanban:K1 (Table kvkan120, column endt, row kbid=K1, seqn=1: "
         L"\"late\" is no date)"},
        {"UPDATE kvkan120 SET cell = 'XX' WHERE kbid = 'K1'", E_FAIL, L"Unable to find ProductionCell: XX"},
        {"UPDATE kvkan120 SET cell = NULL WHERE kbid = 'K1'", E_FAIL, L"Unable to find ProductionCell: "},
        {"UPDATE kvkan110 SET item = 'XX'", E_FAIL, L"Unable to find Item: XX"},
        {"UPDATE kvpcd006 SET cell = 'XX' WHERE sseq = 3", E_FAIL,
         L"Error loading Schedule Info, Unable to find ProductionCell: XX"},
        {"UPDATE kvpcd006 SET sdat = 'monday' WHERE sseq = 3", E_FAIL,
         L"Error loading Schedule Info, Unable to convert Date:C1 (Table kvpcd006, column sdat, row kbid=K1, "
         L"kbsq=1, sseq=3: \"monday\" is no date)"},
        // A schedule is of a day: without one no board would show its kanban.
        {"UPDATE kvpcd006 SET sdat = NULL WHERE sseq = 3", E_FAIL,
         L"Error loading Schedule Info, Unable to convert Date:C1 (Table kvpcd006, column sdat, row kbid=K1, "
         L"kbsq=1, sseq=3: NULL is no date)"},
        // A kanban may have no dates.
        {"UPDATE kvkan120 SET stdt = NULL, endt = NULL WHERE kbid = 'K1'; UPDATE kvpcd006 SET cell = 'XX'",
         E_FAIL, L"Error loading Schedule Info, Unable to find ProductionCell: XX"},
        {"UPDATE kvpcd006 SET kbid = 'K9' WHERE sseq = 3", E_FAIL,
         L"Error loading Schedule Info, Unable to find Kanban: K9"},
        // Only a production kanban has schedules.
        {"UPDATE kvpcd006 SET kbid = 'S1' WHERE sseq = 3", E_FAIL,
         L"Error loading Schedule Info, Unable to find Kanban: S1"},
        {"UPDATE kvpcd006 SET lbid = 'Z' WHERE sseq = 3", PD_E_LINE_BALANCE_NOT_FOUND,
         L"CellId: C1, LineBalanceId: Z, KanbanId: K1, KanbanSeqNo: 1"},
        // On a multi-model cell the id must be there for the kanban's item.
        {"UPDATE kvpcd005 SET lbid = 'N' WHERE item = 'I2'", PD_E_LINE_BALANCE_NOT_FOUND,
         L"CellId: M1, LineBalanceId: M, KanbanId: K2, KanbanSeqNo: 1"},
        {"DELETE FROM kvpcd005 WHERE cell = 'M1'", PD_E_LINE_BALANCE_NOT_FOUND,
         L"CellId: M1, LineBalanceId: M, KanbanId: K2, KanbanSeqNo: 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        OLEDBLoad load = LoadPlant(c.sql);
        // Failures from these rows come back as the model's error with a code and a text, not as a
        // COM error.
        ASSERT_TRUE(load.error) << load.Failure();
        EXPECT_EQ(load.error->GetCode(), c.code);
        EXPECT_EQ(load.error->GetText().str(), c.text);
    }
}

// Bad plant data ends the load with its place: a key a table repeats with the table and the key, a
// value that does not convert with the table, the column and the row's key beside its own error.
TEST(PDCOLEPlanningTest, BadRowsEndTheLoadNamingWhereTheyAre)
{
    // A change to the plant and the start or whole of the message it must produce.
    struct Case
    {
        const char* sql;
        const wchar_t* text;
    };
    // Each statement adds a second row with a key already loaded. The message names the table and
    // the key columns in the row's own spelling, as 'i1 ' shows.
    const Case repeats[] = {
        {"INSERT INTO kvpsm001 VALUES ('I1', 'Again', 10, 'W1', 8, 10)",
         L"Table kvpsm001 repeats the key item=I1"},
        // The look-ups tell codes apart without their case and blanks at their end.
        {"INSERT INTO kvpsm001 VALUES ('i1 ', 'Again', 10, 'W1', 8, 10)",
         L"Table kvpsm001 repeats the key item=i1 "},
        // Both cell-type loaders read one table: a code of either type is one cell.
        {"INSERT INTO kvpcd001 VALUES ('C1', 'Again', 'ONE', 20, 0, 20)",
         L"Table kvpcd001 repeats the key cell=C1"},
        {"INSERT INTO kvpcd005 VALUES ('I1', 'M', '2027-04-01', NULL, 10, 5, 15, 10, 1, 'M1')",
         L"Table kvpcd005 repeats the key cell=M1, item=I1, lbid=M"},
        {"INSERT INTO kvkan120 SELECT * FROM kvkan120 WHERE kbid = 'K2'",
         L"Table kvkan120 repeats the key kbid=K2, seqn=1"},
        {"INSERT INTO kvkan110 SELECT * FROM kvkan110", L"Table kvkan110 repeats the key kbid=S1, seqn=1"},
        {"INSERT INTO kvpcd006 VALUES ('C1', 1, '2027-03-19', 'K1', 1, 4.5, 10, 1, 'A', 25.0, 2, 1)",
         L"Table kvpcd006 repeats the key kbid=K1, kbsq=1, sseq=1"},
    };
    for (const Case& c : repeats)
    {
        SCOPED_TRACE(c.sql);
        OLEDBLoad load = LoadPlant(c.sql);
        ASSERT_TRUE(load.error) << load.Failure();
        // A repeated key has no code of its own here; every repeat ends the load with E_FAIL.
        EXPECT_EQ(load.error->GetCode(), E_FAIL);
        EXPECT_EQ(load.error->GetText().str(), c.text);
    }
    // NULL in a required number, text in a number column, and a NULL key part are type mismatches.
    // The row key in the text shows NULL as it is, as in seqn=NULL.
    const Case unconverted[] = {
        {"UPDATE kvkan120 SET kbqt = NULL WHERE kbid = 'K2'",
         L"Table kvkan120, column kbqt, row kbid=K2, seqn=1: "},
        {"UPDATE kvkan120 SET kbqt = 'lots' WHERE kbid = 'K1'",
         L"Table kvkan120, column kbqt, row kbid=K1, seqn=1: "},
        {"UPDATE kvkan120 SET seqn = NULL WHERE kbid = 'K2'",
         L"Table kvkan120, column seqn, row kbid=K2, seqn=NULL: "},
        {"UPDATE kvpcd006 SET squa = 'x' WHERE sseq = 2",
         L"Table kvpcd006, column squa, row kbid=K1, kbsq=1, sseq=2: "},
    };
    // A real no plant has, whatever the column's type: a number of hundreds of digits on the boards.
    const Case beyond[] = {
        {"UPDATE kvpcd006 SET squa = 1e300 WHERE sseq = 2",
         L"Table kvpcd006, column squa, row kbid=K1, kbsq=1, sseq=2: "},
        {"UPDATE kvkan120 SET kbqt = 1e300 WHERE kbid = 'K1'",
         L"Table kvkan120, column kbqt, row kbid=K1, seqn=1: "},
    };
    // Pairs each list with the COM error it must raise: a type mismatch for the unconverted values
    // and an overflow for 1e300.
    for (const auto& [cases, code] : {std::pair{std::span<const Case>(unconverted), DISP_E_TYPEMISMATCH},
                                      std::pair{std::span<const Case>(beyond), DISP_E_OVERFLOW}})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.sql);
            OLEDBLoad load = LoadPlant(c.sql);
            ASSERT_TRUE(load.comError) << load.Failure();
            EXPECT_EQ(load.comError->Error(), code);
            // rfind at 0 returns 0 only when the description begins with the place. The next check
            // then requires more text after it.
            EXPECT_EQ(load.comError->Description().rfind(c.text, 0), 0u)
                << WideToUtf8(load.comError->Description());
            EXPECT_GT(load.comError->Description().size(), std::wcslen(c.text))
                << "the conversion's own error";
        }
    }
}

// The keys of a large table, past every growth of the set: each is new once, then a repeat;
// keys that only run together differently stay apart.
TEST(PDLoadedKeys, EachKeyIsNewOnceAcrossGrowth)
{
    // Joins id and sequence with the unit separator, so "1" with 10 and "11" with 0 give different
    // texts rather than the same "110".
    auto key = [](const std::string& prmId, int prmSeq)
    {
        std::string text = prmId;
        text += '\x1f';
        text += std::to_string(prmSeq);
        return text;
    };
    PDLoadedKeys keys;
    // 5000 distinct keys cross every growth of the set. Each Note must report new on first sight,
    // and the second pass must report each a repeat.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(keys.Note(key(std::to_string(i), i % 7))) << i;
    for (int i = 0; i < 5000; ++i)
        ASSERT_FALSE(keys.Note(key(std::to_string(i), i % 7))) << i;
    // No earlier key used sequence 10, since i % 7 stays below 7, so this one must be new.
    EXPECT_TRUE(keys.Note(key("1", 10)));
    EXPECT_TRUE(keys.Note(""));
    EXPECT_FALSE(keys.Note(""));
    // After Clear, a key noted in the first pass counts as new again.
    keys.Clear();
    EXPECT_TRUE(keys.Note(key("0", 0))) << "a new load starts empty";
}

TEST(PDCOLEPlanningTest, WhatAMixedModelCellOrANoFillKanbanDoesNotNeedIsNotLookedAt)
{
    // A mixed-model cell's line balance names an item that does not exist; a no-fill kanban names a
    // cell that does not exist; a kanban without order has no position.
    OLEDBLoad load = LoadPlant("UPDATE kvpcd005 SET item = 'XX' WHERE lbid = 'A';"
                               "UPDATE kvkan120 SET cell = 'XX', kbct = 30 WHERE kbid = 'K2';"
                               "DELETE FROM kvpcd006 WHERE kbid = 'K2';");
    // The mixed cell's balance keeps no item even though its row names XX. K2, with category 30
    // and no schedules, keeps no cell although its row names XX.
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    EXPECT_EQ(load.databaseP->FindProductionCell(L"C1")->GetLineBalancePV()[0]->GetItemP(), nullptr);
    PDProductionKanban* k2P = Production(*load.databaseP, L"K2");
    EXPECT_EQ(k2P->GetProductionCellP(), nullptr);
    // The row's kbct of 30 loads as PD_CAT_NO_FILL.
    EXPECT_EQ(k2P->GetCategory(), PD_CAT_NO_FILL);
}

TEST(PDCOLEPlanningTest, AKanbanDependsOnTheProductionKanbanItsParentKeyNames)
{
    OLEDBLoad load = LoadPlant(
        // The parent of K3 is a supplier kanban, that of K4 does not exist; K5 names K1 but with
        // sequence number 0, which means no parent.
        "INSERT INTO kvkan120 VALUES"
        "  ('K3', 1, 10, 'I1', 'W1', 1, '2027-03-17', '2027-03-17', 'C1', NULL, 'S1', 1, 20, 20, NULL, 0, "
        "10),"
        "  ('K4', 1, 10, 'I1', 'W1', 1, '2027-03-17', '2027-03-17', 'C1', NULL, 'K9', 1, 20, 20, NULL, 0, "
        "10),"
        "  ('K5', 1, 10, 'I1', 'W1', 1, '2027-03-17', '2027-03-17', 'C1', NULL, 'K1', 0, 20, 20, NULL, 0, "
        "10);");
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    PDOLEDBDatabase& database = *load.databaseP;
    // Whether the parent is a supplier kanban, is missing, or has sequence 0, the load goes on and
    // none of them gets a parent.
    for (const wchar_t* orphan : {L"K3", L"K4", L"K5"})
        EXPECT_EQ(Production(database, orphan)->GetParentP(), nullptr) << WideToUtf8(orphan);
    // The parent id is kept as read even when no parent is linked.
    EXPECT_EQ(Production(database, L"K3")->GetParentKanbanId().str(), L"S1");
    PDProductionKanban* k1P = Production(database, L"K1");
    std::vector<std::wstring> children;
    for (const PDKanban* childP : k1P->GetChildrenPV())
        children.push_back(childP->GetKanbanId().str());
    // K1's children in the order expected: the production kanban K2 first, then the supplier
    // kanban S1.
    EXPECT_EQ(children, (std::vector<std::wstring>{L"K2", L"S1"}));
    // Six kanbans: K1 to K5 and S1. The orphans are still in both the key index and the board
    // index.
    EXPECT_EQ(database.GetKanbanKeyIndexP()->size(), 6u);
    EXPECT_EQ(database.GetKanbanBoardIndexP()->size(), 6u);
}

TEST(PDCOLEPlanningTest, DatesThatCanBeDoneWithoutAreLoggedOncePerRow)
{
    LogCapture log(2);
    // The M1 rows get an unconvertible start, and I1's balance is renamed N so the two log lines
    // differ. A's expiry, every date of S1 and S2's start cannot be converted, yet the load must
    // go through.
    OLEDBLoad load =
        LoadPlant("UPDATE kvpcd005 SET efdt = 'x' WHERE cell = 'M1';"
                  "UPDATE kvpcd005 SET lbid = 'N' WHERE item = 'I1';"
                  "UPDATE kvpcd005 SET exdt = 'y' WHERE lbid = 'A';"
                  "UPDATE kvkan110 SET stdt = '?', endt = '?', akdt = '?', esdt = '?';"
                  "INSERT INTO kvkan110 VALUES ('S2', 1, 'P1', 'RAW', 10, 'now', NULL, NULL, 10, NULL,"
                  "  NULL, '2027-03-15 09:15:00', '2027-03-10 07:30:00', NULL, 0, 10, NULL, 10, NULL, 0);");
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    const std::wstring text = log.Text();
    for (const wchar_t* line : {
             L"Error loading Line Balance Info, Unable to convert Start Date:N",
             L"Error loading Line Balance Info, Unable to convert Start Date:M",
             L"Unable to convert End Date :A",
             L"Error Loading Supplier kanbans, Unable to convert Start Date :S1",
             L"Error Loading Supplier kanbans, Unable to convert Due Date :S1",
             L"Error Loading Supplier kanbans, Unable to convert Ackknowledged Date :S1",
             L"Error Loading Supplier kanbans, Unable to convert ExpectedShipmentDate Date:S1",
             L"Error Loading Supplier kanbans, Unable to convert Start Date :S2",
         })
    {
        // A line of its own, written once.
        const std::wstring entry = std::wstring(L"  ") + line + L"  \n";
        // The line must appear once and never again after that place.
        const size_t at = text.find(entry);
        EXPECT_NE(at, std::wstring::npos) << WideToUtf8(line) << "\n" << WideToUtf8(text);
        EXPECT_EQ(text.find(entry, at + 1), std::wstring::npos) << WideToUtf8(line);
    }
    auto* s1P = dynamic_cast<PDSupplierKanban*>(load.databaseP->FindKanban(L"S1", 1));
    // An unconvertible date loads as the minimum, unlike a NULL start, which gave 1970. An
    // unconvertible expiry loads as the maximum, unlike a NULL one, which gave 2038.
    EXPECT_EQ(s1P->GetStartDate(), HCDateEx::minimum);
    EXPECT_EQ(s1P->GetDueDate(), HCDateEx::minimum);
    EXPECT_EQ(s1P->GetAckDate(), HCDateEx::minimum);
    EXPECT_EQ(s1P->GetShippedDate(), HCDateEx::minimum);
    PDProductionCell* multiP = load.databaseP->FindProductionCell(L"M1");
    EXPECT_EQ(multiP->GetLineBalancePV()[0]->GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(load.databaseP->FindProductionCell(L"C1")->GetLineBalancePV()[0]->GetExpiryDate(),
              HCDateEx::maximum);
}

TEST(PDCOLEPlanningTest, AFailedRowLeavesNothingLinked)
{
    // Each failing row finds its partners before it fails; none of them may keep it in a list, and
    // a kanban's completed quantity counts only the schedules that loaded.
    using Check = std::function<void(PDOLEDBDatabase&)>;
    // A change that makes one row fail, and a check of what the partial model kept.
    const struct
    {
        const char* sql;
        Check check;
    } cases[] = {
        {"UPDATE kvpcd005 SET nofp = NULL WHERE lbid = 'A'", [](PDOLEDBDatabase& prmDatabase)
         { EXPECT_TRUE(prmDatabase.FindProductionCell(L"C1")->GetLineBalancePV().empty()); }},
        {"UPDATE kvkan120 SET cell = 'XX' WHERE kbid = 'K1'",
         [](PDOLEDBDatabase& prmDatabase)
         {
             // K1 found its item and order before the cell failed. Neither may list it after the
             // failure.
             EXPECT_TRUE(prmDatabase.FindItem(L"I1")->GetKanbanPV().empty());
             EXPECT_TRUE(prmDatabase.FindSalesOrder(L"SO1", 1)->GetProductionKanbanPV().empty());
         }},
        {"UPDATE kvkan110 SET puno = NULL", [](PDOLEDBDatabase& prmDatabase)
         { EXPECT_TRUE(prmDatabase.FindItem(L"P1")->GetKanbanPV().empty()); }},
        {"UPDATE kvpcd006 SET lbid = 'Z' WHERE sseq = 3",
         [](PDOLEDBDatabase& prmDatabase)
         {
             // The sequence 3 row fails on id Z, so K1 keeps its other two schedules, and their
             // completed quantities 2 + 3 give 5.
             PDProductionKanban* k1P = Production(prmDatabase, L"K1");
             EXPECT_EQ(k1P->GetSchedulePV().size(), 2u);
             EXPECT_EQ(k1P->GetCompletedQuantity().Value(), 5.0);
         }},
        {"UPDATE kvpcd006 SET sseq = NULL WHERE cqua = 3",
         [](PDOLEDBDatabase& prmDatabase)
         {
             // Only the schedule with completed 2 loaded before the row without a sequence ended
             // the load. The kanban, its sum and the cell all show just that one.
             PDProductionKanban* k1P = Production(prmDatabase, L"K1");
             EXPECT_EQ(k1P->GetSchedulePV().size(), 1u);
             EXPECT_EQ(k1P->GetCompletedQuantity().Value(), 2.0);
             EXPECT_EQ(prmDatabase.FindProductionCell(L"C1")->GetSchedulePV().size(), 1u);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        OLEDBLoad load = LoadPlant(c.sql);
        // Every change fails the load, but databaseP is still there, holding what loaded before
        // the failure.
        ASSERT_FALSE(load.Succeeded());
        c.check(*load.databaseP);
    }
}
} // namespace
