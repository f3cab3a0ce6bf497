/*
 * Tests how model objects reference each other: calendar lookups of the closest working day, what
 * removing an object does to the objects linked to it, the PDRelation helpers for setters and
 * member lists, and item output and setters. Most tests describe a plant with TestPlant, load it
 * into a fresh TestDatabase, and then fetch objects by code. Removal goes through RemoveObject,
 * which marks objects PD_REMOVED and either clears the partner's links or removes the linked
 * objects too. A test that expects a removed object to vanish from lookups unindexes its code
 * first.
 */
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDAdjustments.h"
#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDItem.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"
#include "model/PDSupplierKanban.h"

#include <gtest/gtest.h>

namespace
{
// Renders a date as text so a mismatch prints readable days; the expected values use the same
// year/month/day form.
std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}
} // namespace

TEST(PDCalendar, ClosestWorkingDays)
{
    TestPlant plant;
    plant.Calendar(L"CAL");
    plant.CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 0);
    // Half the precision is nonzero but too small to count, so 2024/03/06 is skipped like the
    // zero-hour 2024/03/05.
    plant.CalendarLine(L"CAL", L"2024/03/06", HCDouble::thePrecision / 2)
        .CalendarLine(L"CAL", L"2024/03/07", 8);
    plant.CalendarLine(L"CAL", L"2024/03/08", 0);
    plant.Calendar(L"IDLE").CalendarLine(L"IDLE", L"2024/03/04", 0).CalendarLine(L"IDLE", L"2024/03/05", 0);
    plant.Calendar(L"EMPTY");
    auto db = plant.Load();
    // Each case gives the closest working day on or after a date (forward) and on or before it
    // (backward). For CAL on 2024/03/05, forward skips 03/05 and 03/06 to reach 03/07, and
    // backward reaches 03/04. IDLE has no working line, so any date gets its last line going
    // forward and its first line going backward.
    struct Case
    {
        const wchar_t* calendar;
        const wchar_t* date;
        const wchar_t* forward;
        const wchar_t* backward;
    } cases[] = {
        {L"CAL", L"2024/03/04", L"2024/03/04", L"2024/03/04"}, // a working day is its own answer
        {L"CAL", L"2024/03/05", L"2024/03/07", L"2024/03/04"},
        {L"CAL", L"2024/03/06", L"2024/03/07", L"2024/03/04"}, // hours below the precision do not work
        {L"CAL", L"2024/03/08", L"2024/03/08", L"2024/03/07"}, // nothing later: the last line
        {L"CAL", L"2024/03/01", L"2024/03/04", L"2024/03/04"}, // nothing earlier: the first line
        {L"CAL", L"2024/04/01", L"2024/03/08", L"2024/03/07"},
        {L"IDLE", L"2024/03/01", L"2024/03/05", L"2024/03/04"},
        {L"IDLE", L"2024/03/09", L"2024/03/05", L"2024/03/04"},
        {L"EMPTY", L"2024/03/09", L"2024/03/09", L"2024/03/09"}, // no line at all: the date itself
    };
    for (const Case& c : cases)
    {
        // Every calendar named in the cases was loaded above, so this lookup is not expected to
        // return null.
        const PDCalendar* calendarP = db->FindCalendar(c.calendar);
        EXPECT_EQ(Day(calendarP->GetForwardClosestDate(TestDate(c.date))), c.forward) << c.calendar << c.date;
        EXPECT_EQ(Day(calendarP->GetBackwardClosestDate(TestDate(c.date))), c.backward)
            << c.calendar << c.date;
    }
    // FindCalendarLine matches one date exactly and returns its line, whatever its hours.
    EXPECT_EQ(db->FindCalendar(L"CAL")->FindCalendarLine(TestDate(L"2024/03/07"))->GetWorkingHours().Value(),
              8);
    // No line exists for 2024/03/09, so the lookup gives null rather than the nearest line.
    EXPECT_EQ(db->FindCalendar(L"CAL")->FindCalendarLine(TestDate(L"2024/03/09")), nullptr);
}

TEST(PDCalendar, RemovedLinesNoLongerWork)
{
    TestPlant plant;
    plant.Calendar(L"CAL").CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 8);
    auto db = plant.Load();
    PDCalendar* calendarP = db->FindCalendar(L"CAL");
    PDCalendarLines* lineP = calendarP->FindCalendarLine(TestDate(L"2024/03/05"));
    // Removing a line clears its calendar pointer and takes it out of the calendar's list, so only
    // 2024/03/04 can answer.
    db->RemoveObject(lineP);
    EXPECT_EQ(lineP->GetCalendarP(), nullptr);
    EXPECT_EQ(calendarP->GetCalendarLinePV().size(), 1u);
    EXPECT_EQ(Day(calendarP->GetForwardClosestDate(TestDate(L"2024/03/05"))), L"2024/03/04");

    // A line removed while it is still listed (its calendar had let it go first) is passed over too.
    PDCalendarLines* firstP = calendarP->GetCalendarLinePV().front();
    // Listing the removed line again shows that readers skip members by their status, not just by
    // whether they are listed.
    calendarP->GetCalendarLinePV().push_back(lineP);
    EXPECT_EQ(Day(calendarP->GetForwardClosestDate(TestDate(L"2024/03/05"))), L"2024/03/04");
    EXPECT_EQ(calendarP->FindCalendarLine(TestDate(L"2024/03/05")), nullptr);
    // The other listed line is still active, so skipping the removed one did not disturb it.
    EXPECT_EQ(firstP->GetObjectStatus(), PD_ACTIVE);
}

TEST(PDCalendar, RemovingTheCalendarRemovesItsLines)
{
    TestPlant plant;
    plant.Calendar(L"CAL").CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 8);
    plant.Calendar(L"OTHER").CalendarLine(L"OTHER", L"2024/03/04", 8);
    auto db = plant.Load();
    PDCalendar* calendarP = db->FindCalendar(L"CAL");
    // The list is copied by value because removing the calendar empties the calendar's own list.
    HCPointerVector<PDCalendarLines> linePV = calendarP->GetCalendarLinePV();
    // Unindexing first makes FindCalendar return null for CAL once it is removed.
    db->UnindexCalendar(L"CAL");
    db->RemoveObject(calendarP);
    EXPECT_TRUE(calendarP->GetCalendarLinePV().empty());
    for (const PDCalendarLines* lineP : linePV)
    {
        EXPECT_EQ(lineP->GetObjectStatus(), PD_REMOVED);
        EXPECT_EQ(lineP->GetCalendarP(), nullptr);
    }
    // Both of CAL's lines are in the removed list of the calendar-line class; OTHER's line is not.
    EXPECT_EQ(db->GetTestClassP(PD_CLASS_CALENDAR_LINE)->GetRemovedPV().size(), 2u);
    EXPECT_EQ(db->FindCalendar(L"OTHER")->GetCalendarLinePV().front()->GetObjectStatus(), PD_ACTIVE);
    EXPECT_EQ(db->FindCalendar(L"CAL"), nullptr);
}

TEST(PDRelation, RemoveRule)
{
    TestPlant plant;
    plant.Calendar(L"CAL").CalendarLine(L"CAL", L"2024/03/04", 8);
    plant.Calendar(L"OTHER").CalendarLine(L"OTHER", L"2024/03/04", 8);
    auto db = plant.Load();
    PDCalendar* calendarP = db->FindCalendar(L"CAL");
    PDCalendarLines* foreignP = db->FindCalendar(L"OTHER")->GetCalendarLinePV().front();
    LogCapture log(1);
    // A null line with all unset fails the assertion, which goes to the captured log, and returns
    // false.
    EXPECT_FALSE(calendarP->RemoveCalendarLine(nullptr, false));
    EXPECT_NE(log.Text().find(L"ERROR: prmLineP != NULL\nFILE: Src/PDCalendar"), std::wstring::npos);
    EXPECT_FALSE(calendarP->RemoveCalendarLine(foreignP, false)) << "not in this calendar's list";
    EXPECT_EQ(calendarP->GetCalendarLinePV().size(), 1u);
    PDCalendarLines* ownP = calendarP->GetCalendarLinePV().front();
    // Removing a listed line returns true but only takes it out of the list; the line stays
    // active.
    EXPECT_TRUE(calendarP->RemoveCalendarLine(ownP, false));
    EXPECT_EQ(ownP->GetObjectStatus(), PD_ACTIVE) << "a single removal only takes the line out of the list";
    // The line is no longer listed, so a second removal returns false.
    EXPECT_FALSE(calendarP->RemoveCalendarLine(ownP, false));

    // With all set on an active calendar every member leaves the database; their own unlinking
    // finds the list emptied already.
    PDCalendar* otherP = db->FindCalendar(L"OTHER");
    // With all set, a null line is accepted and every member is removed from the database, its
    // calendar pointer cleared.
    EXPECT_TRUE(otherP->RemoveCalendarLine(nullptr, true));
    EXPECT_TRUE(otherP->GetCalendarLinePV().empty());
    EXPECT_EQ(foreignP->GetObjectStatus(), PD_REMOVED);
    EXPECT_EQ(foreignP->GetCalendarP(), nullptr);
}

TEST(PDRelation, SetterRule)
{
    TestPlant plant;
    plant.Item(L"A").SalesOrder(L"SO1", 1).SalesOrder(L"SO2", 1);
    plant.SupplierKanban(L"K1", 1, L"A", L"S").Order(L"SO1", 1);
    auto db = plant.Load();
    auto* kanbanP = static_cast<PDSupplierKanban*>(db->FindKanban(L"K1", 1));
    PDSalesOrder* so1P = db->FindSalesOrder(L"SO1", 1);
    PDSalesOrder* so2P = db->FindSalesOrder(L"SO2", 1);

    // Setting the current partner returns false and leaves SO1's list at one kanban.
    EXPECT_FALSE(kanbanP->SetSalesOrderP(so1P)) << "the same partner again";
    EXPECT_EQ(so1P->GetSupplierKanbanPV().size(), 1u);

    // A new partner moves the kanban out of the old partner's list and into the new one's.
    EXPECT_TRUE(kanbanP->SetSalesOrderP(so2P));
    EXPECT_TRUE(so1P->GetSupplierKanbanPV().empty());
    ASSERT_EQ(so2P->GetSupplierKanbanPV().size(), 1u);
    EXPECT_EQ(kanbanP->GetSalesOrderP(), so2P);

    // Null unlinks the kanban from its partner, leaving SO2's list empty.
    EXPECT_TRUE(kanbanP->SetSalesOrderP(nullptr));
    EXPECT_TRUE(so2P->GetSupplierKanbanPV().empty());

    // A partner that is no longer active keeps its list: a removed calendar still lists its cell,
    // and moving the cell to another calendar leaves that list alone.
    TestPlant cells;
    // The same variable takes a second database; the first one is released when it is reassigned.
    cells.Calendar(L"OLD").Calendar(L"NEW").MixedCell(L"C1", L"OLD");
    db = cells.Load();
    PDCalendar* oldP = db->FindCalendar(L"OLD");
    PDCalendar* newP = db->FindCalendar(L"NEW");
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    db->RemoveObject(oldP);
    EXPECT_TRUE(cellP->SetCalendarP(newP));
    EXPECT_EQ(oldP->GetProductionCellPV().size(), 1u);
    EXPECT_EQ(newP->GetProductionCellPV().size(), 1u);
    EXPECT_EQ(cellP->GetCalendarP(), newP);
}

TEST(PDCascade, RemovingAnItemRemovesItsKanbans)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").SupplierKanban(L"K2", 1, L"A", L"S");
    plant.SupplierKanban(L"K3", 1, L"B", L"S");
    auto db = plant.Load();
    PDItem* itemP = db->FindItem(L"A");
    PDKanban* k1P = db->FindKanban(L"K1", 1);
    PDKanban* k2P = db->FindKanban(L"K2", 1);
    // Unindexing first makes FindKanban return null for the removed kanbans once the item goes.
    db->UnindexItem(L"A");
    // Both kinds of kanban for A are removed with it; B's kanban K3 is untouched.
    db->RemoveObject(itemP);
    EXPECT_TRUE(itemP->GetKanbanPV().empty());
    EXPECT_EQ(k1P->GetObjectStatus(), PD_REMOVED);
    EXPECT_EQ(k2P->GetObjectStatus(), PD_REMOVED);
    EXPECT_EQ(db->FindKanban(L"K1", 1), nullptr);
    EXPECT_EQ(db->FindKanban(L"K2", 1), nullptr);
    EXPECT_NE(db->FindKanban(L"K3", 1), nullptr);
    // The counts match what was loaded (one production, two supplier kanbans) even though two of
    // those kanbans are now removed.
    EXPECT_EQ(db->GetObjectCount(PD_CLASS_PRODUCTION_KANBAN), 1);
    EXPECT_EQ(db->GetObjectCount(PD_CLASS_SUPPLIER_KANBAN), 2);
}

TEST(PDCascade, RemovingASalesOrderLineLeavesItsKanbans)
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").SalesOrder(L"SO1", 10);
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Order(L"SO1", 10);
    plant.SupplierKanban(L"K2", 1, L"A", L"S").Order(L"SO1", 10);
    auto db = plant.Load();
    PDSalesOrder* salesOrderP = db->FindSalesOrder(L"SO1", 10);
    auto* productionP = static_cast<PDProductionKanban*>(db->FindKanban(L"K1", 1));
    auto* supplierP = static_cast<PDSupplierKanban*>(db->FindKanban(L"K2", 1));
    ASSERT_EQ(productionP->GetSalesOrderP(), salesOrderP);
    db->UnindexSalesOrder(L"SO1", 10);
    // Removing a sales order line only unlinks its kanbans: their order pointers become null and
    // they stay active.
    db->RemoveObject(salesOrderP);
    EXPECT_EQ(productionP->GetSalesOrderP(), nullptr);
    EXPECT_EQ(supplierP->GetSalesOrderP(), nullptr);
    EXPECT_EQ(productionP->GetObjectStatus(), PD_ACTIVE);
    EXPECT_EQ(supplierP->GetObjectStatus(), PD_ACTIVE);
    EXPECT_TRUE(salesOrderP->GetProductionKanbanPV().empty());
    EXPECT_TRUE(salesOrderP->GetSupplierKanbanPV().empty());
    EXPECT_EQ(db->FindSalesOrder(L"SO1", 10), nullptr);

    // A production kanban that goes leaves its line's list.
    plant.SalesOrder(L"SO2", 1);
    // Loading the same plant again gives a new database with every object active and linked again.
    db = plant.Load();
    salesOrderP = db->FindSalesOrder(L"SO1", 10);
    // Only the production kanban goes, so the line keeps its one supplier kanban.
    db->RemoveObject(db->FindKanban(L"K1", 1));
    EXPECT_TRUE(salesOrderP->GetProductionKanbanPV().empty());
    EXPECT_EQ(salesOrderP->GetSupplierKanbanPV().size(), 1u);
}

TEST(PDCascade, RemovingACellRemovesItsParts)
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").MixedCell(L"C2", L"CAL");
    plant.Resource(L"C1", 1, 2, 4).Adjustment(L"C1", L"2024/03/04", 1).CellAssignment(L"C1", 1, L"A");
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Resource(L"C2", 1, 1, 1);
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    PDResources* resourceP = cellP->GetResourcePV().front();
    PDAdjustments* adjustmentP = cellP->GetAdjustmentPV().front();
    PDCellAssignments* assignmentP = cellP->GetCellAssignmentPV().front();
    EXPECT_EQ(assignmentP->GetItemP(), db->FindItem(L"A"));
    // Unindexing first makes FindKanban return null for K1 once the cell goes.
    db->UnindexProductionCell(L"C1");
    db->RemoveObject(cellP);
    // K1 can no longer be found by code, so it is taken from the removed list of the
    // production-kanban class.
    for (const PDObj* objP : std::initializer_list<const PDObj*>{
             resourceP, adjustmentP, assignmentP,
             db->GetTestClassP(PD_CLASS_PRODUCTION_KANBAN)->GetRemovedPV().front()})
        EXPECT_EQ(objP->GetObjectStatus(), PD_REMOVED);
    EXPECT_TRUE(cellP->GetResourcePV().empty());
    EXPECT_TRUE(cellP->GetProductionKanbanPV().empty());
    EXPECT_EQ(db->FindKanban(L"K1", 1), nullptr);
    // C2's resource stays active; the removal reaches only C1's objects.
    EXPECT_EQ(db->FindProductionCell(L"C2")->GetResourcePV().front()->GetObjectStatus(), PD_ACTIVE);
}

TEST(PDRelation, ListsThatKeepRemovedObjects)
{
    // A removed adjustment stays in its cell's list (it has nothing to unlink): readers pass it
    // over, and an insert of the same day makes it active again instead of listing a second one.
    TestPlant plant;
    plant.Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.Adjustment(L"C1", L"2024/03/04", 1).Adjustment(L"C1", L"2024/03/05", 2);
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    // Builds a predicate that matches an adjustment by its date, so one helper serves each day
    // asked for.
    auto onDay = [](const wchar_t* prmDay)
    {
        return [day = TestDate(prmDay)](const PDAdjustments* prmAdjustmentP)
        { return prmAdjustmentP->GetDate() == day; };
    };
    PDAdjustments* adjustmentP = PDRelation::FindActive(cellP->GetAdjustmentPV(), onDay(L"2024/03/04"));
    ASSERT_NE(adjustmentP, nullptr);
    db->RemoveObject(adjustmentP);
    // The removed adjustment is still one of the two listed.
    EXPECT_EQ(cellP->GetAdjustmentPV().size(), 2u);
    EXPECT_EQ(PDRelation::FindActive(cellP->GetAdjustmentPV(), onDay(L"2024/03/04")), nullptr);
    int active = 0;
    // Only the 2024/03/05 adjustment is counted; the removed one is passed over.
    PDRelation::ForEachActive(cellP->GetAdjustmentPV(), [&](const PDAdjustments*) { ++active; });
    EXPECT_EQ(active, 1);

    // No listed adjustment has this date, so nothing is made active and null comes back.
    EXPECT_EQ(PDRelation::Reactivate(cellP, cellP->GetAdjustmentPV(), onDay(L"2024/03/06")), nullptr);
    // The matching removed adjustment is returned and made active again, leaving the class's
    // removed list empty and the count at two.
    EXPECT_EQ(PDRelation::Reactivate(cellP, cellP->GetAdjustmentPV(), onDay(L"2024/03/04")), adjustmentP);
    EXPECT_EQ(adjustmentP->GetObjectStatus(), PD_ACTIVE);
    EXPECT_TRUE(db->GetTestClassP(PD_CLASS_ADJUSTMENT)->GetRemovedPV().empty());
    EXPECT_EQ(db->GetObjectCount(PD_CLASS_ADJUSTMENT), 2);
    EXPECT_EQ(PDRelation::FindActive(cellP->GetAdjustmentPV(), onDay(L"2024/03/04")), adjustmentP);
}

TEST(PDItem, OpeningElementOfTheLineBalanceDocument)
{
    TestPlant plant;
    plant.Item(L"A&B", L"Bolt <M8> \"zinc\"");
    auto db = plant.Load();
    // Ampersands, angle brackets and quotes are escaped inside the attribute values; the element
    // opens with a tab, ends with CRLF and is left open.
    EXPECT_EQ(db->FindItem(L"A&B")->GetXML(),
              L"\t<Item ItemCode=\"A&amp;B\" ItemDesc=\"Bolt &lt;M8&gt; &quot;zinc&quot;\">\r\n");
}

TEST(PDItem, SettersAnswerWhetherTheValueChanged)
{
    PDItem item;
    // A new item is PD_MANUFACTURED by default.
    EXPECT_EQ(item.GetItemType(), PD_MANUFACTURED);
    // Setters return true only when the value changes; setting the same value again returns false.
    EXPECT_TRUE(item.SetCode(L"A"));
    EXPECT_FALSE(item.SetCode(L"A"));
    EXPECT_TRUE(item.SetLeadTime(2.5));
    EXPECT_FALSE(item.SetLeadTime(2.5));
    PDCellAssignments assignment;
    EXPECT_EQ(assignment.GetTimeUnit(), PD_MINUTES);
    // A new cell assignment has no date limits: it runs from the minimum date to the maximum.
    EXPECT_EQ(assignment.GetEffectiveDate(), HCDateEx::minimum);
    EXPECT_EQ(assignment.GetExpiryDate(), HCDateEx::maximum);
}
