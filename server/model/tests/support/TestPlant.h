#pragma once
// The seventeen tables of a test plant, one row type per entity, and a builder that fills them in a
// line each. TestPlant::Load gives a database connected, with its classes created and loaded,
// exactly as a back end is driven at start-up.
//
//   TestPlant plant;
//   plant.Item(L"A").Calendar(L"CAL").CalendarLine(L"CAL", L"2024/03/04", 8)
//       .MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 2, 4).LineBalance(L"C1", L"LB2", 2, 3, 10)
//       .SalesOrder(L"SO1", 10)
//       .ProductionKanban(L"K1", 1, L"A", L"C1").Order(L"SO1", 10).Quantity(5)
//       .Schedule(L"K1", 1, L"2024/03/04", 5, L"LB2");
//   std::unique_ptr<TestDatabase> db = plant.Load();
//
// A row's less common fields are set on the last row of its table (plant.lineBalances.back())
// or through the small modifiers that follow a kanban row (Order, Category, Warehouse, Quantity,
// Status, OneTime, OnHold, Parent).
#include "model/PDAdjustments.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanban.h"
#include "model/PDProductionCell.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestDatabase;

// "2024/03/04" as a day; a text that is no date is a fault of the test.
HCDateEx TestDate(const wchar_t* prmText);

struct TestItemRow
{
    HCString code;
    HCString description;
    HCString warehouse;
    int32_t itemType = PD_MANUFACTURED;
    double leadTime = 0;
    int32_t leadTimeUnit = PD_HOURS;
};

struct TestCalendarRow
{
    HCString code;
};

struct TestCalendarLineRow
{
    HCString calendar;
    HCDateEx date;
    double workingHours = 0;
};

struct TestCellRow
{
    HCString code;
    HCString calendar;
    int32_t cellType = PD_MIXED_MODEL_CELL;
    HCString description;
    double extraTime = 0;
    bool allowDueDateChange = false;
};

struct TestCellAssignmentRow
{
    HCString cell;
    uint32_t sequenceNumber = 0;
    HCString item;
    HCDateEx effectiveDate = HCDateEx::minimum;
    HCDateEx expiryDate = HCDateEx::maximum;
    double extraTime = 0;
    int32_t timeUnit = PD_MINUTES;
};

struct TestResourceRow
{
    HCString cell;
    uint32_t sequenceNumber = 0;
    uint32_t flowLines = 1;
    uint32_t operators = 1;
    double percentage = 0;
    HCDateEx effectiveDate = HCDateEx::minimum;
    HCDateEx expiryDate = HCDateEx::maximum;
};

struct TestAdjustmentRow
{
    HCString cell;
    HCDateEx date;
    int32_t adjustmentType = PD_ADJUST_SUBTRACT;
    double duration = 0;
    int32_t timeUnit = PD_HOURS;
};

struct TestSalesOrderRow
{
    HCString orderNumber;
    int32_t positionNumber = 0;
    HCDateEx deliveryDate = HCDateEx::minimum;
};

struct TestKanbanRow
{
    HCString kanbanId;
    uint32_t sequenceNumber = 0;
    HCString item;
    // The cell of a production kanban, the supplier of a supplier kanban.
    HCString origin;
    HCString warehouse;
    HCString salesOrder;
    int32_t salesOrderPosition = 0;
    int32_t category = 10;
    double quantity = 1;
    // Production kanbans: the completed quantity; supplier kanbans: the available quantity.
    double completedQuantity = 0;
    int32_t status = PD_KANBAN_RELEASED;
    int32_t policy = PD_REPLENISHMENT;
    HCDateEx startDate = HCDateEx::minimum;
    HCDateEx dueDate = HCDateEx::minimum;
    HCString reasonCode;
    HCString salesOrderPriority;
    bool onHold = false; // production kanbans
    // The parent production kanban's key; linked once every kanban is loaded.
    HCString parentKanbanId;
    uint32_t parentSeqNo = 0;
};

// A line balance of a cell; the item is set on multi-model cells only.
struct TestLineBalanceRow
{
    HCString cell;
    HCString id;
    HCString item;
    uint32_t operators = 0;
    double taktTime = 0;
    double cycleTime = 0;
    int32_t timeUnit = PD_MINUTES;
    bool isDefault = false;
    HCDateEx effectiveDate = HCDateEx::minimum;
    HCDateEx expiryDate = HCDateEx::maximum;
};

// A schedule of a production kanban, on the kanban's cell unless it names another.
struct TestScheduleRow
{
    HCString kanbanId;
    uint32_t kanbanSeqNo = 0;
    HCDateEx date;
    double scheduledQuantity = 0;
    // The id of a line balance of the schedule's cell (of the kanban's item on a multi-model cell).
    HCString lineBalance;
    HCString cell;
    int16_t sequenceNumber = 0;
    int32_t flowLine = 0;
    double completedQuantity = 0;
    double duration = 0;
    int32_t timeUnit = PD_MINUTES;
    double productionOrderNumber = 0;
};

struct TestReasonCodeRow
{
    HCString code;
    HCString description;
};

class TestPlant
{
public:
    TestPlant& Item(const HCString& prmCode, const HCString& prmDescription = HCString());
    TestPlant& Calendar(const HCString& prmCode);
    TestPlant& CalendarLine(const HCString& prmCalendar, const wchar_t* prmDate, double prmWorkingHours);
    TestPlant& MixedCell(const HCString& prmCode, const HCString& prmCalendar);
    TestPlant& MultiCell(const HCString& prmCode, const HCString& prmCalendar);
    TestPlant& CellAssignment(const HCString& prmCell, uint32_t prmSequenceNumber, const HCString& prmItem);
    TestPlant& Resource(const HCString& prmCell, uint32_t prmSequenceNumber, uint32_t prmFlowLines,
                        uint32_t prmOperators);
    // A resources row numbered in load order, in force from a day to a day (open without one).
    TestPlant& Staffing(const HCString& prmCell, uint32_t prmFlowLines, uint32_t prmOperators,
                        const wchar_t* prmFrom, const wchar_t* prmTo, double prmPercentage = 0);
    TestPlant& Adjustment(const HCString& prmCell, const wchar_t* prmDate, double prmHours);
    TestPlant& SalesOrder(const HCString& prmOrderNumber, int32_t prmPosition);
    TestPlant& ProductionKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber,
                                const HCString& prmItem, const HCString& prmCell);
    TestPlant& SupplierKanban(const HCString& prmKanbanId, uint32_t prmSequenceNumber,
                              const HCString& prmItem, const HCString& prmSupplier);
    TestPlant& ReasonCode(const HCString& prmCode, const HCString& prmDescription);
    TestPlant& LineBalance(const HCString& prmCell, const HCString& prmId, uint32_t prmOperators,
                           double prmTaktTime, double prmCycleTime, const HCString& prmItem = HCString());
    TestPlant& Schedule(const HCString& prmKanbanId, uint32_t prmKanbanSeqNo, const wchar_t* prmDate,
                        double prmScheduledQuantity, const HCString& prmLineBalance = HCString());

    // Modifiers of the kanban added last (production or supplier).
    TestPlant& Order(const HCString& prmOrderNumber, int32_t prmPosition);
    TestPlant& Warehouse(const HCString& prmWarehouse);
    TestPlant& Category(int32_t prmCategory);
    TestPlant& Quantity(double prmQuantity, double prmCompletedQuantity = 0);
    TestPlant& Status(int32_t prmStatus);
    TestPlant& OneTime();
    TestPlant& OnHold(const HCString& prmReasonCode = HCString());
    TestPlant& Parent(const HCString& prmKanbanId, uint32_t prmSeqNo);

    // Connect, CreateClasses and Load on a new database over a copy of these tables.
    std::unique_ptr<TestDatabase> Load() const;

    std::vector<TestItemRow> items;
    std::vector<TestCalendarRow> calendars;
    std::vector<TestCalendarLineRow> calendarLines;
    std::vector<TestCellRow> cells; // both cell types, told apart by cellType
    std::vector<TestCellAssignmentRow> cellAssignments;
    std::vector<TestResourceRow> resources;
    std::vector<TestAdjustmentRow> adjustments;
    std::vector<TestSalesOrderRow> salesOrders;
    std::vector<TestKanbanRow> productionKanbans;
    std::vector<TestKanbanRow> supplierKanbans;
    std::vector<TestReasonCodeRow> reasonCodes;
    std::vector<TestLineBalanceRow> lineBalances;
    std::vector<TestScheduleRow> schedules;

private:
    bool lastKanbanIsProduction_ = true;
    TestKanbanRow& LastKanban();
};
