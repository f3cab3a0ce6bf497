/*
 * Tests of the kanban model. They cover the checks that refuse a scheduling, hold, booking or
 * completion against a board's stamp and the kanban's state, category masks and type codes, and
 * which schedule of a production kanban is in force and which may move. They also cover removal of
 * schedules and of whole kanbans through the database's cascade, the XML detail line of both
 * kinds, and the due date worked out from a start date over a cell's calendar. Most tests build a
 * TestPlant, load it and look kanbans up by id and sequence number; the refusal tests build
 * kanbans directly.
 */
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
// Always asks for sequence number 1 and casts without a check; every id passed in this file was
// loaded as a production kanban.
PDProductionKanban* ProductionKanban(TestDatabase& prmDb, const wchar_t* prmKanbanId)
{
    return static_cast<PDProductionKanban*>(prmDb.FindKanban(prmKanbanId, 1));
}

// Dates are compared as text in the year/month/day form, such as L"2024/03/04", so a failure
// prints a readable date.
std::wstring Day(const HCDateEx& prmDate)
{
    return prmDate.AsString().str();
}

// The code CheckCanSchedule throws; none when it passes.
std::optional<HRESULT> CheckCode(const PDKanban& prmKanban, const HCDateTimeEx& prmStamp)
{
    try
    {
        prmKanban.CheckCanSchedule(prmStamp);
        return std::nullopt;
    }
    catch (const PDException& e)
    {
        // Every refusal of CheckCanSchedule must carry the kanban's key text, the id, a colon and
        // the sequence number, so the text is checked here once for all cases.
        EXPECT_EQ(e.GetText(), prmKanban.GetKeyText());
        return e.GetCode();
    }
}
} // namespace

// Each row holds several reasons to refuse at once and expects the first in the check's order. A
// stale stamp comes first, then a supplier kanban, then a completed one, then one being scheduled.
// A last update equal to the stamp is not stale: the board read the kanban at the moment it
// changed.
TEST(PDKanban, CheckCanScheduleRefusesInOrder)
{
    const HCDateTimeEx stamp(TestDate(L"2024/03/04"), 9, 0, 0, HCTimeZone::GetUTC());
    // One second past the stamp, so a kanban updated at this time changed after the board read it.
    const HCDateTimeEx later = HCDateTimeEx::FromUnixSeconds(stamp.GetUnixSeconds() + 1);
    struct Case
    {
        bool production;
        HCDateTimeEx lastUpdate;
        int32_t status;
        bool beingScheduled;
        std::optional<HRESULT> code;
    } cases[] = {
        {true, HCDateTimeEx::minimum, PD_KANBAN_RELEASED, false, std::nullopt},
        {true, stamp, PD_KANBAN_RELEASED, false, std::nullopt}, // read at the moment it changed
        {true, later, PD_KANBAN_COMPLETED, true, PD_E_KANBAN_CHANGED},
        {false, later, PD_KANBAN_COMPLETED, true, PD_E_KANBAN_CHANGED},
        {false, stamp, PD_KANBAN_COMPLETED, true, PD_E_NOT_PRODUCTION_KANBAN}, // before completed
        {true, stamp, PD_KANBAN_COMPLETED, true, PD_E_KANBAN_COMPLETED},
        {true, stamp, PD_KANBAN_IN_PROCESS, true, PD_E_BEING_SCHEDULED},
    };
    for (const Case& c : cases)
    {
        PDProductionKanban production;
        PDSupplierKanban supplier;
        // Both kinds share PDKanban, so the same setters and the same check run on either kind
        // through one reference.
        PDKanban& kanban = c.production ? static_cast<PDKanban&>(production) : supplier;
        kanban.SetKanbanId(L"K1");
        kanban.SetSeqNo(7);
        kanban.SetLastUpdate(c.lastUpdate);
        kanban.SetStatus(c.status);
        kanban.SetBeingScheduled(c.beingScheduled);
        // &c - cases is the row's index, printed to tell which row failed.
        EXPECT_EQ(CheckCode(kanban, stamp), c.code) << &c - cases;
    }
    // Even a stamp of the minimum date-time passes a kanban that never changed.
    PDProductionKanban fresh;
    EXPECT_EQ(CheckCode(fresh, HCDateTimeEx::minimum), std::nullopt);
    // A default kanban has an empty id and sequence number 0, giving the key text ":0".
    EXPECT_EQ(fresh.GetKeyText(), L":0");
}

// Hold, booking and completion each test their conditions in their own order. Hold refuses a
// completed kanban, then a reserved one, then a stale stamp. Booking refuses a completed kanban,
// then a stale stamp, and lets a reserved one through. Completion refuses a reserved kanban, then
// a stale stamp, and never looks at the status. Their refusal text is the id alone, "K1", not
// "K1:7".
TEST(PDKanban, TheOtherChangesRefuseInTheirOwnOrderNamingTheKanbansId)
{
    const HCDateTimeEx stamp(TestDate(L"2024/03/04"), 9, 0, 0, HCTimeZone::GetUTC());
    const HCDateTimeEx later = HCDateTimeEx::FromUnixSeconds(stamp.GetUnixSeconds() + 1);
    using Check = void (PDKanban::*)(const HCDateTimeEx&) const;
    // Pointers to the const check members let one table drive all three checks, each called as
    // (kanban.*check)(stamp).
    const Check hold = &PDKanban::CheckCanHold;
    const Check book = &PDKanban::CheckCanBookQuantity;
    const Check complete = &PDKanban::CheckCanComplete;
    struct Case
    {
        const char* what;
        Check check;
        HCDateTimeEx lastUpdate;
        int32_t status;
        bool reserved;
        std::optional<HRESULT> code;
        const wchar_t* detail;
    } cases[] = {
        {"hold: completed first", hold, later, PD_KANBAN_COMPLETED, true, PD_E_KANBAN_COMPLETED, L"K1"},
        {"hold: then reserved", hold, later, PD_KANBAN_RELEASED, true, PD_E_BEING_SCHEDULED, L"K1"},
        {"hold: then a stale stamp", hold, later, PD_KANBAN_RELEASED, false, PD_E_KANBAN_CHANGED, L"K1"},
        {"hold: read at the moment it changed", hold, stamp, PD_KANBAN_RELEASED, false, std::nullopt, L""},
        {"booking: completed first", book, later, PD_KANBAN_COMPLETED, true, PD_E_KANBAN_COMPLETED, L"K1"},
        {"booking: a reserved kanban may be booked", book, stamp, PD_KANBAN_IN_PROCESS, true, std::nullopt,
         L""},
        {"booking: a stale stamp", book, later, PD_KANBAN_IN_PROCESS, true, PD_E_KANBAN_CHANGED, L"K1"},
        {"completion: reserved first", complete, later, PD_KANBAN_COMPLETED, true, PD_E_BEING_SCHEDULED,
         L"K1"},
        {"completion: a stale stamp", complete, later, PD_KANBAN_RELEASED, false, PD_E_KANBAN_CHANGED, L"K1"},
        {"completion: the status is not asked", complete, stamp, PD_KANBAN_COMPLETED, false, std::nullopt,
         L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PDProductionKanban kanban;
        kanban.SetKanbanId(L"K1");
        kanban.SetSeqNo(7);
        kanban.SetLastUpdate(c.lastUpdate);
        kanban.SetStatus(c.status);
        kanban.SetBeingScheduled(c.reserved);
        try
        {
            (kanban.*c.check)(stamp);
            // A check that returns must have been expected to pass: an empty optional stands for
            // no refusal.
            EXPECT_EQ(std::optional<HRESULT>(), c.code);
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetText(), HCString(c.detail));
        }
    }

    // A supplier kanban is refused by its key text, whatever its state.
    PDSupplierKanban supplier;
    supplier.SetKanbanId(L"S1");
    supplier.SetSeqNo(2);
    supplier.SetStatus(PD_KANBAN_COMPLETED);
    try
    {
        supplier.CheckIsProduction();
        ADD_FAILURE() << "no refusal";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_NOT_PRODUCTION_KANBAN);
        // Here the text is the key text with the sequence number, unlike the id-only text of the
        // checks above.
        EXPECT_EQ(e.GetText(), HCString(L"S1:2"));
    }
    PDProductionKanban production;
    EXPECT_NO_THROW(production.CheckIsProduction());
}

// Categories 10, 20, 30 and 40 map to the masks 1, 2, 4 and 8. Category 0 fits none of them,
// leaves an assertion in the log and answers 10.
TEST(PDKanban, CodesAndCategoryMask)
{
    LogCapture log(1);
    const std::pair<int32_t, int32_t> masks[] = {{10, 1}, {20, 2}, {30, 4}, {40, 8}, {0, 10}};
    for (auto [category, mask] : masks)
    {
        PDSupplierKanban kanban;
        kanban.SetCategory(category);
        EXPECT_EQ(kanban.GetCategoryMask(), mask) << category;
    }
    // Only the message and the start of the source file's name are matched, not the whole log
    // line.
    EXPECT_NE(log.Text().find(L"ERROR: (\"Default assertion failed\", 0)\nFILE: Src/PDKanban"),
              std::wstring::npos);

    PDProductionKanban production;
    PDSupplierKanban supplier;
    // A new production kanban starts with status -1 and category 10 before anything is set.
    EXPECT_EQ(production.GetStatus(), -1);
    EXPECT_EQ(production.GetCategory(), 10);
    production.SetPolicy(PD_ONE_TIME);
    supplier.SetPolicy(PD_ONE_TIME);
    // The type joins the kind with the policy, so each policy gives one code for production
    // kanbans and another for supplier kanbans.
    EXPECT_EQ(production.GetKanbanType(), PD_PRODUCTION_ONE_TIME_KANBAN);
    EXPECT_EQ(supplier.GetKanbanType(), PD_SUPPLIER_ONE_TIME_KANBAN);
    production.SetPolicy(PD_REPLENISHMENT);
    supplier.SetPolicy(PD_REPLENISHMENT);
    EXPECT_EQ(production.GetKanbanType(), PD_PRODUCTION_REPLENISHMENT_KANBAN);
    EXPECT_EQ(supplier.GetKanbanType(), PD_SUPPLIER_REPLENISHMENT_KANBAN);
    EXPECT_TRUE(production.GetIsReplenishment());
    EXPECT_FALSE(production.GetIsOneTime());
    // The dates the other kind has stand for "none".
    EXPECT_EQ(production.GetReceiptDate().GetUnixSeconds(), 0);
    EXPECT_EQ(supplier.GetCompleteDate().GetUnixSeconds(), 0);
    // A never-set complete date reads as null and a never-set shipped date as the minimum date,
    // each a different "none" from Unix time 0.
    EXPECT_TRUE(production.GetCompleteDate().IsNull());
    EXPECT_EQ(production.GetShippedDate(), HCDateEx::minimum);
    // SetOldDueDate answers whether the value changed: true for a new date, false when the same
    // date is set again.
    EXPECT_TRUE(production.SetOldDueDate(TestDate(L"2024/03/04")));
    EXPECT_FALSE(production.SetOldDueDate(TestDate(L"2024/03/04")));
}

namespace
{
// R (replenishment) and O (one-time) each with four schedules: 2024/03/04 completed off any flow
// line, 2024/03/05 open, 2024/03/06 open on flow line 1, 2024/03/07 open. E is empty (status 10)
// with one open schedule; H on hold, N with quantity left, F fully completed and C completed
// (status 40) have no schedule.
TestPlant SchedulablePlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    plant.ProductionKanban(L"R", 1, L"A", L"C1").Quantity(8);
    plant.ProductionKanban(L"O", 1, L"A", L"C1").Quantity(8).OneTime();
    for (const wchar_t* kanbanId : {L"R", L"O"})
    {
        // Loaded out of order: the kanban puts them in date order.
        plant.Schedule(kanbanId, 1, L"2024/03/07", 2).Schedule(kanbanId, 1, L"2024/03/06", 2);
        // back() is the schedule added last, so the flow line goes to 2024/03/06 and, below, the
        // completed quantity goes to 2024/03/04.
        plant.schedules.back().flowLine = 1;
        plant.Schedule(kanbanId, 1, L"2024/03/05", 2).Schedule(kanbanId, 1, L"2024/03/04", 2);
        plant.schedules.back().completedQuantity = 2;
    }
    plant.ProductionKanban(L"E", 1, L"A", L"C1").Status(PD_KANBAN_EMPTY).Schedule(L"E", 1, L"2024/03/04", 1);
    plant.ProductionKanban(L"H", 1, L"A", L"C1").Quantity(5).OnHold(L"R1");
    plant.ProductionKanban(L"N", 1, L"A", L"C1").Quantity(5);
    // The second argument is the completed quantity, so F has 5 of 5 made and nothing left.
    plant.ProductionKanban(L"F", 1, L"A", L"C1").Quantity(5, 5);
    plant.ProductionKanban(L"C", 1, L"A", L"C1").Quantity(5).Status(PD_KANBAN_COMPLETED);
    return plant;
}
} // namespace

// For both policies the schedules come back in date order. The one in force is the first with
// nothing completed. A completed schedule off any flow line may not move, while open ones may, on
// a flow line or not.
TEST(PDProductionKanban, EffectiveScheduleAndWhatMayMove)
{
    auto db = SchedulablePlant().Load();
    for (const wchar_t* kanbanId : {L"R", L"O"})
    {
        const PDProductionKanban* kanbanP = ProductionKanban(*db, kanbanId);
        const HCPointerVector<PDSchedule>& schedulePV = kanbanP->GetSchedulePV();
        ASSERT_EQ(schedulePV.size(), 4u);
        EXPECT_EQ(Day(schedulePV.front()->GetDate()), L"2024/03/04");
        // Index 1 is 2024/03/05, because 2024/03/04 already has 2 of its 2 completed.
        EXPECT_EQ(kanbanP->GetEffectivePDSchedule(true), schedulePV[1]) << "the first with nothing completed";
        EXPECT_FALSE(kanbanP->IsSchedulable(schedulePV[0])) << kanbanId << ": completed off any flow line";
        EXPECT_TRUE(kanbanP->IsSchedulable(schedulePV[1])) << kanbanId;
        EXPECT_TRUE(kanbanP->IsSchedulable(schedulePV[2])) << kanbanId << ": on a flow line";
    }
    // Past the effective schedule only a one-time kanban moves a schedule off the flow lines.
    EXPECT_FALSE(ProductionKanban(*db, L"R")->IsSchedulable(ProductionKanban(*db, L"R")->GetSchedulePV()[3]));
    EXPECT_TRUE(ProductionKanban(*db, L"O")->IsSchedulable(ProductionKanban(*db, L"O")->GetSchedulePV()[3]));
    const PDProductionKanban* emptyP = ProductionKanban(*db, L"E");
    // E is empty, so even its one open schedule may not move.
    EXPECT_FALSE(emptyP->IsSchedulable(emptyP->GetSchedulePV().front()));

    // Kanbans without schedules: only one with quantity left, not on hold, is a fault.
    LogCapture log(2);
    // Asked with false, none of these kanbans without schedules throws or logs: one on hold, one
    // fully made and one completed.
    for (const wchar_t* kanbanId : {L"H", L"F", L"C"})
        EXPECT_EQ(ProductionKanban(*db, kanbanId)->GetEffectivePDSchedule(false), nullptr) << kanbanId;
    // Asked with true, the kanban on hold and the fully made one still answer null quietly; C,
    // completed with 5 left, throws below.
    for (const wchar_t* kanbanId : {L"H", L"F"})
        EXPECT_EQ(ProductionKanban(*db, kanbanId)->GetEffectivePDSchedule(true), nullptr) << kanbanId;
    EXPECT_EQ(log.Text(), L"") << "nothing to report";
    try
    {
        // N has 5 left, no hold and no schedule, so asking with true throws with its key text N:1.
        ProductionKanban(*db, L"N")->GetEffectivePDSchedule(true);
        ADD_FAILURE() << "no exception";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_QUANTITY_WITHOUT_SCHEDULE);
        EXPECT_EQ(e.GetText(), L"N:1");
    }
    EXPECT_THROW(ProductionKanban(*db, L"C")->GetEffectivePDSchedule(true), PDException);
    // Asked with false, N answers null but logs the fault, which the search of the log below
    // finds.
    EXPECT_EQ(ProductionKanban(*db, L"N")->GetEffectivePDSchedule(false), nullptr);
    EXPECT_NE(log.Text().find(L"Production Kanban with No Schedule In PD: N:1"), std::wstring::npos);
}

// Two open schedules of one day and one of the next, listed either way: the one in force is the
// same whatever the list's order (a load sorts it; the running model keeps a booking's rest where its
// schedule stood). The lower number of the day until something of the kanban is made, then the
// higher, which is the rest the last booking split off.
TEST(PDProductionKanban, TheScheduleInForceDependsOnTheSchedulesNotOnTheirOrder)
{
    for (const double completed : {0.0, 2.0})
    {
        SCOPED_TRACE(completed);
        TestPlant plant;
        plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
        plant.ProductionKanban(L"K", 1, L"A", L"C1").Quantity(8, completed);
        // The two 2024/03/05 schedules are listed with 3 before 2 and 2024/03/06 between them, so
        // only a choice by number, not by position, gives the expected one.
        for (const auto& [day, number] :
             {std::pair{L"2024/03/05", 3}, {L"2024/03/06", 1}, {L"2024/03/05", 2}})
        {
            plant.Schedule(L"K", 1, day, 2);
            plant.schedules.back().sequenceNumber = static_cast<int16_t>(number);
        }
        auto db = plant.Load();
        PDProductionKanban* kanbanP = ProductionKanban(*db, L"K");
        HCPointerVector<PDSchedule>& schedulePV = kanbanP->GetSchedulePV();
        for (const bool reversed : {false, true})
        {
            // Reversing the kanban's own vector in place puts 2 before 3; the schedule in force
            // must stay the same.
            if (reversed)
                std::reverse(schedulePV.begin(), schedulePV.end());
            const PDSchedule* inForceP = kanbanP->GetEffectivePDSchedule(true);
            ASSERT_NE(inForceP, nullptr);
            EXPECT_EQ(Day(inForceP->GetDate()), L"2024/03/05") << reversed;
            EXPECT_EQ(inForceP->GetSeqNo(), completed > 0 ? 3 : 2) << reversed;
        }
    }
}

// RemoveOpenSchedule takes the first open schedule, 2024/03/05, marks it removed and drops it from
// the kanban and from the cell. The cell's count falls from 9 (four of R, four of O, one of E) to
// 8.
TEST(PDProductionKanban, RemoveOpenScheduleTakesTheFirstOpenOne)
{
    auto db = SchedulablePlant().Load();
    PDProductionKanban* kanbanP = ProductionKanban(*db, L"R");
    PDSchedule* openP = kanbanP->GetSchedulePV()[1];
    ASSERT_TRUE(kanbanP->RemoveOpenSchedule());
    EXPECT_EQ(openP->GetObjectStatus(), PD_REMOVED);
    EXPECT_EQ(kanbanP->GetSchedulePV().size(), 3u);
    EXPECT_EQ(db->FindProductionCell(L"C1")->GetNbCSchedule(), 8u);
    // The next open schedule, 2024/03/06, is now the one in force.
    EXPECT_EQ(Day(kanbanP->GetEffectivePDSchedule(true)->GetDate()), L"2024/03/06");

    LogCapture log(1);
    // N has no schedule and is not on hold, so there is nothing to remove: the call answers false
    // and logs the failed assertion.
    EXPECT_FALSE(ProductionKanban(*db, L"N")->RemoveOpenSchedule());
    EXPECT_NE(log.Text().find(L"ERROR: !(schedulePV_.size() == 0 && !IsOnHold())"), std::wstring::npos);
}

// The detail line escapes &, <, >, ' and " in text attributes and keeps trailing spaces. It prints
// the completed, available, acknowledged and shipped quantities with 15 decimals and the others
// with 6. A sales-order priority with no matching reason code gets an empty description.
TEST(PDKanban, DetailLinesOfBothKinds)
{
    TestPlant plant;
    plant.Item(L"A<1>").Item(L"P").Calendar(L"CAL").MixedCell(L"C'1", L"CAL").SalesOrder(L"SO&1", 10);
    plant.salesOrders.back().deliveryDate = TestDate(L"2024/03/20");
    plant.ReasonCode(L"R1", L"Stop \"now\" ");
    plant.ProductionKanban(L"P", 1, L"P", L"C'1");
    plant.ProductionKanban(L"K&1 ", 1, L"A<1>", L"C'1").Order(L"SO&1", 10).Quantity(10, 2.5).OneTime();
    // Parent and OnHold apply to the kanban added last, K&1 , which the XML below shows as
    // ParentKanban="P/1" and ReasonCode="R1".
    plant.Parent(L"P", 1).OnHold(L"R1");
    plant.productionKanbans.back().salesOrderPriority = L"P9"; // no such reason code
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/04");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/08");
    // CH names K&1 as its parent, which gives K&1 NbChildren="1".
    plant.ProductionKanban(L"CH", 1, L"P", L"C'1").Parent(L"K&1 ", 1);
    plant.SupplierKanban(L"S1", 2, L"A<1>", L"SUP>").Order(L"SO&1", 10).Status(PD_KANBAN_AVAILABLE);
    auto db = plant.Load();
    auto* supplierP = static_cast<PDSupplierKanban*>(db->FindKanban(L"S1", 2));
    supplierP->SetAvailableQuantity(3);
    supplierP->SetAcknowledgedQuantity(4);
    supplierP->SetShippedQuantity(5.125);
    supplierP->SetPONumber(L"PO 7 ");
    supplierP->SetPOPosition(3);

    // RemainingQuantity is 10 - 2.5 = 7.5; the line opens with a tab and ends with CR LF.
    EXPECT_EQ(
        db->FindKanban(L"K&1 ", 1)->GetXML(),
        L"\t<Kanban KanbanId=\"K&amp;1 \" SeqNo=\"1\" StartDate=\"2024/03/04\" DueDate=\"2024/03/08\" "
        L"Quantity=\"10.000000\" CompletedQuantity=\"2.500000000000000\" Type=\"40\" Item=\"A&lt;1&gt;\" "
        L"Status=\"20\" OriginCode=\"C&apos;1\" ParentKanban=\"P/1\" NbChildren=\"1\" ReasonCode=\"R1\" "
        L"ReasonDescription=\"Stop &quot;now&quot; \" RemainingQuantity=\"7.500000\" SalesOrder=\"SO&amp;1\" "
        L"SalesOrderPriority=\"P9\" PriorityDescription=\"\" PositionNumber=\"10\" "
        L"DeliveryDate=\"2024/03/20\" "
        L"PONumber=\"\" POPosition=\"0\"/>\r\n");
    // The supplier's unset start and due dates print as 0001/01/01 and its delivery date as empty,
    // and its quantity reads 1 though none was set.
    EXPECT_EQ(supplierP->GetXML(),
              L"\t<Kanban KanbanId=\"S1\" SeqNo=\"2\" StartDate=\"0001/01/01\" DueDate=\"0001/01/01\" "
              L"Quantity=\"1.000000\" AvailableQuantity=\"3.000000000000000\" "
              L"AcknowledgedQuantity=\"4.000000000000000\" ShippedQuantity=\"5.125000000000000\" Type=\"10\" "
              L"Item=\"A&lt;1&gt;\" Status=\"50\" OriginCode=\"SUP&gt;\" ParentKanban=\"\" NbChildren=\"0\" "
              L"ReasonCode=\"\" ReasonDescription=\"\" RemainingQuantity=\"0.000000\" SalesOrder=\"\" "
              L"SalesOrderPriority=\"\" PriorityDescription=\"\" PositionNumber=\"0\" DeliveryDate=\"\" "
              L"PONumber=\"PO 7 \" POPosition=\"3\"/>\r\n");
}

// Removing a production kanban takes it from its cell, its sales order and its parent, leaves its
// children without a parent and removes each of its schedules. Removing an item does the same to
// each kanban of that item.
TEST(PDCascade, ARemovedProductionKanbanLeavesEveryList)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Calendar(L"CAL").MixedCell(L"C1", L"CAL").SalesOrder(L"SO1", 1);
    plant.ProductionKanban(L"P", 1, L"A", L"C1");
    plant.ProductionKanban(L"K", 1, L"B", L"C1").Order(L"SO1", 1).Parent(L"P", 1);
    plant.Schedule(L"K", 1, L"2024/03/04", 1).Schedule(L"K", 1, L"2024/03/05", 1);
    plant.schedules.back().completedQuantity = 1;
    plant.ProductionKanban(L"CH", 1, L"A", L"C1").Parent(L"K", 1).Schedule(L"CH", 1, L"2024/03/04", 1);
    plant.SupplierKanban(L"S", 1, L"B", L"SUP").Order(L"SO1", 1).Parent(L"P", 1);
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    PDProductionKanban* parentP = ProductionKanban(*db, L"P");
    PDProductionKanban* kanbanP = ProductionKanban(*db, L"K");
    PDProductionKanban* childP = ProductionKanban(*db, L"CH");
    PDSalesOrder* salesOrderP = db->FindSalesOrder(L"SO1", 1);
    // A copy of the pointer list, because removal empties the kanban's own list while the test
    // still checks each schedule afterwards.
    const HCPointerVector<PDSchedule> schedulePV = kanbanP->GetSchedulePV();
    ASSERT_EQ(schedulePV.size(), 2u);
    ASSERT_EQ(parentP->GetNbChildren(), 2u);
    // Three schedules on the cell: two of K and one of CH.
    ASSERT_EQ(cellP->GetNbCSchedule(), 3u);

    // K leaves the key index before RemoveObject runs the cascade.
    db->UnindexKanban(L"K", 1);
    db->RemoveObject(kanbanP);
    EXPECT_EQ(cellP->GetProductionKanbanPV().size(), 2u);
    EXPECT_EQ(
        std::count(cellP->GetProductionKanbanPV().begin(), cellP->GetProductionKanbanPV().end(), kanbanP), 0);
    EXPECT_EQ(salesOrderP->GetProductionKanbanPV().size(), 0u);
    EXPECT_EQ(parentP->GetNbChildren(), 1u);
    EXPECT_EQ(kanbanP->GetParentP(), nullptr);
    EXPECT_EQ(childP->GetParentP(), nullptr);
    EXPECT_EQ(kanbanP->GetNbChildren(), 0u);
    // Every schedule goes, the completed one too: no day of the cell shows the kanban any more.
    for (const PDSchedule* scheduleP : schedulePV)
        EXPECT_EQ(scheduleP->GetObjectStatus(), PD_REMOVED);
    // One schedule is left on the cell: CH's.
    EXPECT_EQ(cellP->GetNbCSchedule(), 1u);
    EXPECT_TRUE(kanbanP->GetSchedulePV().empty());

    // The item's cascade takes the same way; a supplier kanban leaves its line too.
    PDSupplierKanban* supplierP = static_cast<PDSupplierKanban*>(db->FindKanban(L"S", 1));
    // Item A carries P and CH, so both are removed, and CH's one schedule with it.
    db->RemoveObject(db->FindItem(L"A"));
    EXPECT_EQ(childP->GetObjectStatus(), PD_REMOVED);
    EXPECT_TRUE(cellP->GetProductionKanbanPV().empty());
    EXPECT_EQ(cellP->GetNbCSchedule(), 0u);
    EXPECT_EQ(supplierP->GetParentP(), nullptr) << "its parent went with the item";
    db->RemoveObject(supplierP);
    EXPECT_TRUE(salesOrderP->GetSupplierKanbanPV().empty());
    // Three removed schedules in all: K's two and CH's one.
    EXPECT_EQ(db->GetTestClassP(PD_CLASS_SCHEDULE)->GetRemovedPV().size(), 3u);
}

TEST(PDProductionKanban, DueDateFromTheStartDate)
{
    // The kanban's duration is its quantity less one in minutes (takt 1, no cycle or extra time).
    TestPlant plant;
    // The calendar gives 8 hours, 480 minutes, on 03/04, 03/05 and 03/07 and none on 03/06; the
    // calendar ends after 03/07.
    plant.Item(L"A").Item(L"UNASSIGNED").Calendar(L"CAL");
    plant.CalendarLine(L"CAL", L"2024/03/04", 8).CalendarLine(L"CAL", L"2024/03/05", 8);
    plant.CalendarLine(L"CAL", L"2024/03/06", 0).CalendarLine(L"CAL", L"2024/03/07", 8);
    plant.MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1).LineBalance(L"C1", L"LB", 1, 1, 0);
    plant.CellAssignment(L"C1", 1, L"A");
    auto db = plant.Load();
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    struct Case
    {
        const wchar_t* item;
        double quantity;
        const wchar_t* start;
        // Quantity 601 takes 600 minutes: 480 fill 2024/03/04 and the last 120 fall on 2024/03/05,
        // the due date.
        HCDateEx due;
    } cases[] = {
        {L"A", 481, L"2024/03/04", TestDate(L"2024/03/04")}, // the first day's 480 minutes
        {L"A", 601, L"2024/03/04", TestDate(L"2024/03/05")},
        {L"A", 1001, L"2024/03/04", TestDate(L"2024/03/07")}, // past the day off
        {L"A", 5001, L"2024/03/04", TestDate(L"2024/03/07")}, // the calendar ends first
        {L"A", 601, L"2024/03/06", TestDate(L"2024/03/07")},
        {L"A", 601, L"2024/03/08", HCDateEx::maximum},                // no calendar day to work on
        {L"UNASSIGNED", 601, L"2024/03/06", TestDate(L"2024/03/07")}, // no work: the first working day
        {L"UNASSIGNED", 601, L"2024/03/09", TestDate(L"2024/03/09")}, // ... or the start itself
        {L"A", 1, L"2024/03/05", TestDate(L"2024/03/05")},
    };
    for (const Case& c : cases)
    {
        PDProductionKanban kanban;
        kanban.SetItemP(db->FindItem(c.item));
        kanban.SetQuantity(c.quantity);
        kanban.SetOnHold(true); // a kanban without schedules, so no effective schedule is asked for
        kanban.SetProductionCellP(cellP);
        kanban.SetStartDate(TestDate(c.start));
        kanban.ComputeDueDate();
        EXPECT_EQ(Day(kanban.GetDueDate()), Day(c.due)) << c.item << L" " << c.quantity << L" " << c.start;
        kanban.SetProductionCellP(nullptr);
        kanban.SetItemP(nullptr);
    }

    // Without a cell the due date is open.
    LogCapture log(1);
    PDProductionKanban loose;
    loose.SetDueDate(TestDate(L"2024/03/04"));
    loose.ComputeDueDate();
    // Even a due date already set is replaced by the maximum date, and the missing cell leaves a
    // failed assertion in the log.
    EXPECT_EQ(loose.GetDueDate(), HCDateEx::maximum);
    EXPECT_NE(log.Text().find(L"ERROR: productionCellP_"), std::wstring::npos);
}
