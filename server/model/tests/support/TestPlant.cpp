/*
 * Fills the tables of a TestPlant through chained builder calls. Each table method appends one row
 * with its most used fields and returns the plant, and the other fields keep the defaults of their
 * row type. Dates are given as text and parsed by TestDate, which throws on text that does not
 * parse. The kanban modifiers change the kanban row added last, production or supplier, chosen by
 * a flag that ProductionKanban and SupplierKanban set, so a modifier must follow the kanban it
 * changes.
 */
#include "model/tests/support/TestPlant.h"

#include <stdexcept>

namespace
{
// Builds the row both kanban tables share. Origin gets the cell or the supplier, and every other
// field keeps its default, such as quantity 1, released status and replenishment policy.
TestKanbanRow KanbanRow(const HCString& prmKanbanId, uint32_t prmSequenceNumber, const HCString& prmItem,
                        const HCString& prmOrigin)
{
    return {
        .kanbanId = prmKanbanId, .sequenceNumber = prmSequenceNumber, .item = prmItem, .origin = prmOrigin};
}
} // namespace

// A text that FromString cannot parse throws std::invalid_argument. The test then stops at the
// builder call that named the bad date, and no row is kept with an unset day.
HCDateEx TestDate(const wchar_t* prmText)
{
    HCDateEx date;
    if (!date.FromString(HCString(prmText)))
        throw std::invalid_argument("not a date");
    return date;
}

TestPlant& TestPlant::Item(const HCString& prmCode, const HCString& prmDescription)
{
    items.push_back({.code = prmCode, .description = prmDescription});
    return *this;
}

TestPlant& TestPlant::Calendar(const HCString& prmCode)
{
    calendars.push_back({.code = prmCode});
    return *this;
}

TestPlant& TestPlant::CalendarLine(const HCString& prmCalendar, const wchar_t* prmDate,
                                   double prmWorkingHours)
{
    // The date text is parsed here, at build time, so a bad date throws before the plant is ever
    // loaded.
    calendarLines.push_back(
        {.calendar = prmCalendar, .date = TestDate(prmDate), .workingHours = prmWorkingHours});
    return *this;
}

TestPlant& TestPlant::MixedCell(const HCString& prmCode, const HCString& prmCalendar)
{
    // Both cell types go into the one cells table, differing only in cellType. Each cell loader
    // later keeps just the rows of its own type.
    cells.push_back({.code = prmCode, .calendar = prmCalendar, .cellType = PD_MIXED_MODEL_CELL});
    return *this;
}

TestPlant& TestPlant::MultiCell(const HCString& prmCode, const HCString& prmCalendar)
{
    cells.push_back({.code = prmCode, .calendar = prmCalendar, .cellType = PD_MULTI_MODEL_CELL});
    return *this;
}

TestPlant& TestPlant::CellAssignment(const HCString& prmCell, uint32_t prmSequenceNumber,
                                     const HCString& prmItem)
{
    cellAssignments.push_back({.cell = prmCell, .sequenceNumber = prmSequenceNumber, .item = prmItem});
    return *this;
}

TestPlant& TestPlant::Resource(const HCString& prmCell, uint32_t prmSequenceNumber, uint32_t prmFlowLines,
                               uint32_t prmOperators)
{
    resources.push_back({.cell = prmCell,
                         .sequenceNumber = prmSequenceNumber,
                         .flowLines = prmFlowLines,
                         .operators = prmOperators});
    return *this;
}

TestPlant& TestPlant::Staffing(const HCString& prmCell, uint32_t prmFlowLines, uint32_t prmOperators,
                               const wchar_t* prmFrom, const wchar_t* prmTo, double prmPercentage)
{
    // The sequence number is the count of resource rows already present. Rows added only by
    // Staffing are numbered 0, 1, 2 in the order they are added.
    Resource(prmCell, static_cast<uint32_t>(resources.size()), prmFlowLines, prmOperators);
    // Resource has just appended the row, so back() is that row and the staffing fields are set on
    // it.
    resources.back().percentage = prmPercentage;
    resources.back().effectiveDate = TestDate(prmFrom);
    // A null prmTo leaves the row in force up to HCDateEx::maximum, with no end day.
    resources.back().expiryDate = prmTo != nullptr ? TestDate(prmTo) : HCDateEx::maximum;
    return *this;
}

TestPlant& TestPlant::Adjustment(const HCString& prmCell, const wchar_t* prmDate, double prmHours)
{
    adjustments.push_back({.cell = prmCell, .date = TestDate(prmDate), .duration = prmHours});
    return *this;
}

TestPlant& TestPlant::SalesOrder(const HCString& prmOrderNumber, int32_t prmPosition)
{
    salesOrders.push_back({.orderNumber = prmOrderNumber, .positionNumber = prmPosition});
    return *this;
}

TestPlant& TestPlant::ProductionKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber,
                                       const HCString& prmItem, const HCString& prmCell)
{
    productionKanbans.push_back(KanbanRow(prmKanbanId, prmSequenceNumber, prmItem, prmCell));
    // Records which table LastKanban must use, so the modifiers that follow change this production
    // row.
    lastKanbanIsProduction_ = true;
    return *this;
}

TestPlant& TestPlant::SupplierKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber,
                                     const HCString& prmItem, const HCString& prmSupplier)
{
    supplierKanbans.push_back(KanbanRow(prmKanbanId, prmSequenceNumber, prmItem, prmSupplier));
    // Any modifier called after this changes the supplier row just added, not the last production
    // kanban.
    lastKanbanIsProduction_ = false;
    return *this;
}

TestPlant& TestPlant::ReasonCode(const HCString& prmCode, const HCString& prmDescription)
{
    reasonCodes.push_back({.code = prmCode, .description = prmDescription});
    return *this;
}

TestPlant& TestPlant::LineBalance(const HCString& prmCell, const HCString& prmId, uint32_t prmOperators,
                                  double prmTaktTime, double prmCycleTime, const HCString& prmItem)
{
    lineBalances.push_back({.cell = prmCell,
                            .id = prmId,
                            .item = prmItem,
                            .operators = prmOperators,
                            .taktTime = prmTaktTime,
                            .cycleTime = prmCycleTime});
    return *this;
}

TestPlant& TestPlant::Schedule(const HCString& prmKanbanId, uint32_t prmKanbanSeqNo, const wchar_t* prmDate,
                               double prmScheduledQuantity, const HCString& prmLineBalance)
{
    // The kanban is named by id and sequence number only. The line balance is named by its id, to
    // be found among the balances of the schedule's cell.
    schedules.push_back({.kanbanId = prmKanbanId,
                         .kanbanSeqNo = prmKanbanSeqNo,
                         .date = TestDate(prmDate),
                         .scheduledQuantity = prmScheduledQuantity,
                         .lineBalance = prmLineBalance});
    return *this;
}

TestKanbanRow& TestPlant::LastKanban()
{
    // The flag starts true, so with no kanban added at all the production table is picked and
    // found empty.
    std::vector<TestKanbanRow>& rows = lastKanbanIsProduction_ ? productionKanbans : supplierKanbans;
    if (rows.empty())
        throw std::logic_error("no kanban to modify");
    return rows.back();
}

TestPlant& TestPlant::Order(const HCString& prmOrderNumber, int32_t prmPosition)
{
    // Each field calls LastKanban again. Nothing is appended in between, so both calls reach the
    // same row.
    LastKanban().salesOrder = prmOrderNumber;
    LastKanban().salesOrderPosition = prmPosition;
    return *this;
}

TestPlant& TestPlant::Warehouse(const HCString& prmWarehouse)
{
    LastKanban().warehouse = prmWarehouse;
    return *this;
}

TestPlant& TestPlant::Category(int32_t prmCategory)
{
    LastKanban().category = prmCategory;
    return *this;
}

TestPlant& TestPlant::Quantity(double prmQuantity, double prmCompletedQuantity)
{
    LastKanban().quantity = prmQuantity;
    LastKanban().completedQuantity = prmCompletedQuantity;
    return *this;
}

TestPlant& TestPlant::Status(int32_t prmStatus)
{
    LastKanban().status = prmStatus;
    return *this;
}

TestPlant& TestPlant::OneTime()
{
    // Replaces the default replenishment policy on that row.
    LastKanban().policy = PD_ONE_TIME;
    return *this;
}

TestPlant& TestPlant::OnHold(const HCString& prmReasonCode)
{
    // The reason code may be left empty. The row is still put on hold.
    LastKanban().onHold = true;
    LastKanban().reasonCode = prmReasonCode;
    return *this;
}

TestPlant& TestPlant::Parent(const HCString& prmKanbanId, uint32_t prmSeqNo)
{
    // Only the parent's key is stored, so the parent may be a kanban added later in the plant. The
    // link is made once the database has loaded every kanban.
    LastKanban().parentKanbanId = prmKanbanId;
    LastKanban().parentSeqNo = prmSeqNo;
    return *this;
}
