/*
 * The test back end's database fills the model from a TestPlant's rows instead of a server.
 * Connect creates the object tables, CreateClasses registers one TestClass per class id, each
 * pairing a builder of its object type with a loader method, and Load runs every loader through
 * the meta and then resolves all objects. Loaders look references up with the Find functions, so a
 * referenced class must already be loaded and indexed, and Require ends the load on any miss. The
 * write hooks and ApplyNetList call functions a test may set, and ApplyNetList also counts passes
 * under a mutex so a test can wait for them.
 */
#include "model/tests/support/TestDatabase.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDCellAssignments.h"
#include "model/PDFunctions.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDMixedModelCell.h"
#include "model/PDMultiModelCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDReasonCode.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"

namespace
{
// A reference the table names but the model lacks ends the load, as it does in the real back ends.
template <class T> T* Require(T* prmFoundP, const wchar_t* prmWhat, const HCString& prmCode)
{
    // Returns the pointer unchanged when found; on null it throws a PDException with E_FAIL whose
    // text names the kind and code, e.g. "Unable to find Item: " followed by the code.
    if (prmFoundP == nullptr)
        throw PDException(E_FAIL, HCString::Formatted(L"Unable to find %s: %s", prmWhat, prmCode.c_str()));
    return prmFoundP;
}
} // namespace

TestDatabase::~TestDatabase()
{
    // Runs in the body, so the pass mutex, condition variable and hooks are still alive while the
    // refresh stops.
    StopRefresh();
}

void TestDatabase::Connect(const HCString&, const HCString&, const HCString&, const HCString&,
                           const HCString&)
{
    // All five connection strings are ignored; only the object tables are created.
    CreateObjectTables();
}

void TestDatabase::CreateClasses()
{
    using Loader = TestClass::Loader;
    // Turns a pointer to a loader method into a Loader closure bound to this database.
    auto load = [this](void (TestDatabase::*prmFn)(TestClass&)) -> Loader
    { return [this, prmFn](TestClass& prmClass) { (this->*prmFn)(prmClass); }; };
    PDMeta* metaP = GetMetaP();
    auto add = [&](int32_t prmClsId, TestClass::Builder prmBuilder, Loader prmLoader,
                   std::vector<int32_t> prmSubClassIds = {})
    {
        auto* classP = new TestClass(metaP, prmClsId, std::move(prmBuilder), std::move(prmLoader),
                                     std::move(prmSubClassIds));
        // Initialize looks each sub-class id up in the meta, so a composite must be added after
        // the classes it gathers, as production cell follows both cell kinds and kanban follows
        // both kanban kinds.
        classP->Initialize();
        metaP->GetClassPV().push_back(classP);
    };
    add(PD_CLASS_ITEM, TestClass::BuilderOf<PDItem>(), load(&TestDatabase::LoadItems));
    add(PD_CLASS_CALENDAR, TestClass::BuilderOf<PDCalendar>(), load(&TestDatabase::LoadCalendars));
    add(PD_CLASS_CALENDAR_LINE, TestClass::BuilderOf<PDCalendarLines>(),
        load(&TestDatabase::LoadCalendarLines));
    // Both cell kinds share one loader over the same rows, each keeping only rows of its cell
    // type.
    add(PD_CLASS_MULTI_MODEL_CELL, TestClass::BuilderOf<PDMultiModelCell>(),
        [this](TestClass& prmClass) { LoadCells(prmClass, PD_MULTI_MODEL_CELL); });
    add(PD_CLASS_MIXED_MODEL_CELL, TestClass::BuilderOf<PDMixedModelCell>(),
        [this](TestClass& prmClass) { LoadCells(prmClass, PD_MIXED_MODEL_CELL); });
    // A composite with no builder: its loader only indexes the cells the two cell classes already
    // added.
    add(PD_CLASS_PRODUCTION_CELL, nullptr,
        [this](TestClass& prmClass) { BuildProductionCellIndex(&prmClass); },
        {PD_CLASS_MULTI_MODEL_CELL, PD_CLASS_MIXED_MODEL_CELL});
    add(PD_CLASS_CELL_ASSIGNMENT, TestClass::BuilderOf<PDCellAssignments>(),
        load(&TestDatabase::LoadCellAssignments));
    add(PD_CLASS_LINE_BALANCE_INFO, TestClass::BuilderOf<PDLineBalanceInfo>(),
        load(&TestDatabase::LoadLineBalances));
    add(PD_CLASS_RESOURCE, TestClass::BuilderOf<PDResources>(), load(&TestDatabase::LoadResources));
    add(PD_CLASS_ADJUSTMENT, TestClass::BuilderOf<PDAdjustments>(), load(&TestDatabase::LoadAdjustments));
    add(PD_CLASS_SALES_ORDER, TestClass::BuilderOf<PDSalesOrder>(), load(&TestDatabase::LoadSalesOrders));
    add(PD_CLASS_PRODUCTION_KANBAN, TestClass::BuilderOf<PDProductionKanban>(),
        load(&TestDatabase::LoadProductionKanbans));
    add(PD_CLASS_SUPPLIER_KANBAN, TestClass::BuilderOf<PDSupplierKanban>(),
        load(&TestDatabase::LoadSupplierKanbans));
    // The kanban composite's loader builds the kanban indexes over both kinds and then links
    // parents.
    add(PD_CLASS_KANBAN, nullptr, load(&TestDatabase::LoadKanbans),
        {PD_CLASS_PRODUCTION_KANBAN, PD_CLASS_SUPPLIER_KANBAN});
    add(PD_CLASS_SCHEDULE, TestClass::BuilderOf<PDSchedule>(), load(&TestDatabase::LoadSchedules));
    // With neither builder nor loader, NewObject logs an assertion and returns null, and loading
    // adds nothing.
    add(PD_CLASS_COMPLETE_SCHEDULE, nullptr, nullptr);
    add(PD_CLASS_REASON_CODE, TestClass::BuilderOf<PDReasonCode>(), load(&TestDatabase::LoadReasonCodes));
}

void TestDatabase::Load()
{
    GetMetaP()->LoadAll();
    // Resolving follows loading of all classes, so it sees every object the loaders added.
    ResolveAllObjects();
}

void TestDatabase::ApplyNetList()
{
    // The hook runs before the count rises, so a waiter that sees pass N knows the hook for pass N
    // has finished.
    if (applyNetList_)
        applyNetList_();
    {
        std::lock_guard<std::mutex> lock(passMutex_);
        ++passCount_;
    }
    // Notified after the lock is released, so woken waiters can take it at once.
    passEnded_.notify_all();
}

int TestDatabase::GetPassCount() const
{
    std::lock_guard<std::mutex> lock(passMutex_);
    return passCount_;
}

bool TestDatabase::WaitForPasses(int prmCount, std::chrono::milliseconds prmTimeout) const
{
    std::unique_lock<std::mutex> lock(passMutex_);
    // The predicate is checked before waiting, so a count already reached returns true at once
    // (prmCount 2 with passCount_ 2); false means the timeout passed first.
    return passEnded_.wait_for(lock, prmTimeout, [&] { return passCount_ >= prmCount; });
}

void TestDatabase::GetReasonCodesXML(HCString& prmText)
{
    // Appends to prmText rather than replacing it, one tab-indented, CRLF-ended element per plant
    // row, read from the rows and not from loaded objects; code and description are XML-escaped.
    for (const TestReasonCodeRow& row : plant_.reasonCodes)
        prmText += HCString::Formatted(L"\t<ReasonCode Code=\"%s\" Description=\"%s\"/>\r\n",
                                       XMLEscape(row.code).c_str(), XMLEscape(row.description).c_str());
}

void TestDatabase::WriteLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                    PDLineBalanceInfo* prmLineBalanceInfoP, const HCString& prmItemCode)
{
    // Without a hook set by the test, the write does nothing.
    if (writeLineBalance_)
        writeLineBalance_(prmCellP, prmDate, prmLineBalanceInfoP, prmItemCode);
}

void TestDatabase::WriteSchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    // Without a hook set by the test, the update does nothing.
    if (writeSchedulerAssistantUpdate_)
        writeSchedulerAssistantUpdate_(prmKanbanPV);
}

TestClass* TestDatabase::GetTestClassP(int32_t prmClsId) const
{
    // Null when the id is not registered or its class is not a TestClass.
    return dynamic_cast<TestClass*>(GetMetaP()->GetClassP(prmClsId));
}

void TestDatabase::LoadItems(TestClass& prmClass)
{
    for (const TestItemRow& row : plant_.items)
    {
        PDItem* itemP = prmClass.Make<PDItem>();
        itemP->SetCode(row.code);
        itemP->SetDescription(row.description);
        itemP->SetWarehouse(row.warehouse);
        itemP->SetItemType(row.itemType);
        itemP->SetLeadTime(row.leadTime);
        itemP->SetLeadTimeUnit(row.leadTimeUnit);
        AddObject(itemP);
    }
    // Indexed only after every item is added, so later loaders can find any item by code.
    BuildItemIndex(&prmClass);
}

void TestDatabase::LoadCalendars(TestClass& prmClass)
{
    for (const TestCalendarRow& row : plant_.calendars)
    {
        PDCalendar* calendarP = prmClass.Make<PDCalendar>();
        calendarP->SetCode(row.code);
        AddObject(calendarP);
    }
    BuildCalendarIndex(&prmClass);
}

void TestDatabase::LoadCalendarLines(TestClass& prmClass)
{
    for (const TestCalendarLineRow& row : plant_.calendarLines)
    {
        // The calendar is looked up before the line is made, so a missing calendar throws without
        // leaving a line behind.
        PDCalendar* calendarP = Require(FindCalendar(row.calendar), L"Calendar", row.calendar);
        PDCalendarLines* lineP = prmClass.Make<PDCalendarLines>();
        lineP->SetDate(row.date);
        lineP->SetWorkingHours(row.workingHours);
        lineP->SetCalendarP(calendarP);
        AddObject(lineP);
    }
}

void TestDatabase::LoadCells(TestClass& prmClass, int32_t prmCellType)
{
    for (const TestCellRow& row : plant_.cells)
    {
        // Rows of the other cell kind are left to the other cell class.
        if (row.cellType != prmCellType)
            continue;
        PDCalendar* calendarP = Require(FindCalendar(row.calendar), L"Calendar", row.calendar);
        // NewObject uses this class's builder, so the object is a multi- or mixed-model cell as
        // registered; both are handled through PDProductionCell.
        auto* cellP = static_cast<PDProductionCell*>(prmClass.NewObject(false));
        cellP->SetCellId(row.code);
        cellP->SetDescription(row.description);
        cellP->SetExtraTime(row.extraTime);
        cellP->SetAllowDueDateChange(row.allowDueDateChange);
        cellP->SetCalendarP(calendarP);
        AddObject(cellP);
    }
}

// Cell assignments, resources and adjustments: a cell's dated parts, each row naming its cell.
template <class T, class Row, class Fill>
void TestDatabase::LoadCellParts(TestClass& prmClass, const std::vector<Row>& prmRows, Fill prmFill)
{
    for (const Row& row : prmRows)
    {
        // The cell is found before the part is made, so a missing cell throws with no half-built
        // part; the fill runs before the cell is set.
        PDProductionCell* cellP = Require(FindProductionCell(row.cell), L"ProductionCell", row.cell);
        T* partP = prmClass.Make<T>();
        prmFill(*partP, row);
        partP->SetProductionCellP(cellP);
        AddObject(partP);
    }
}

void TestDatabase::LoadCellAssignments(TestClass& prmClass)
{
    // Items first: a missing item must not leave a half-built assignment behind.
    for (const TestCellAssignmentRow& row : plant_.cellAssignments)
        Require(FindItem(row.item), L"Item", row.item);
    LoadCellParts<PDCellAssignments>(prmClass, plant_.cellAssignments,
                                     [this](PDCellAssignments& prmPart, const TestCellAssignmentRow& prmRow)
                                     {
                                         prmPart.SetSequenceNumber(prmRow.sequenceNumber);
                                         // Cannot be null here, since every row's item passed the
                                         // check above.
                                         prmPart.SetItemP(FindItem(prmRow.item));
                                         prmPart.SetEffectiveDate(prmRow.effectiveDate);
                                         prmPart.SetExpiryDate(prmRow.expiryDate);
                                         prmPart.SetExtraTime(prmRow.extraTime);
                                         prmPart.SetTimeUnit(prmRow.timeUnit);
                                     });
}

void TestDatabase::LoadResources(TestClass& prmClass)
{
    LoadCellParts<PDResources>(prmClass, plant_.resources,
                               [](PDResources& prmPart, const TestResourceRow& prmRow)
                               {
                                   prmPart.SetSequenceNumber(prmRow.sequenceNumber);
                                   prmPart.SetEffectiveDate(prmRow.effectiveDate);
                                   prmPart.SetExpiryDate(prmRow.expiryDate);
                                   prmPart.SetNumberOfFlowlines(prmRow.flowLines);
                                   prmPart.SetNumberOfOperators(prmRow.operators);
                                   prmPart.SetPercentage(prmRow.percentage);
                               });
}

void TestDatabase::LoadAdjustments(TestClass& prmClass)
{
    LoadCellParts<PDAdjustments>(prmClass, plant_.adjustments,
                                 [](PDAdjustments& prmPart, const TestAdjustmentRow& prmRow)
                                 {
                                     prmPart.SetDate(prmRow.date);
                                     prmPart.SetAdjustmentType(prmRow.adjustmentType);
                                     prmPart.SetDuration(prmRow.duration);
                                     prmPart.SetTimeUnit(prmRow.timeUnit);
                                 });
}

void TestDatabase::LoadSalesOrders(TestClass& prmClass)
{
    for (const TestSalesOrderRow& row : plant_.salesOrders)
    {
        PDSalesOrder* salesOrderP = prmClass.Make<PDSalesOrder>();
        salesOrderP->SetOrderNumber(row.orderNumber);
        salesOrderP->SetPositionNumber(row.positionNumber);
        salesOrderP->SetDeliveryDate(row.deliveryDate);
        AddObject(salesOrderP);
    }
    // Indexed so kanban rows can find their order by number and position.
    BuildSalesOrderIndex(&prmClass);
}

void TestDatabase::LoadProductionKanbans(TestClass& prmClass)
{
    for (const TestKanbanRow& row : plant_.productionKanbans)
    {
        PDItem* itemP = Require(FindItem(row.item), L"Item", row.item);
        // An empty origin leaves the kanban without a cell; a named one must exist.
        PDProductionCell* cellP =
            row.origin.empty() ? nullptr
                               : Require(FindProductionCell(row.origin), L"ProductionCell", row.origin);
        PDSalesOrder* salesOrderP = FindOrderOf(row);
        PDProductionKanban* kanbanP = prmClass.Make<PDProductionKanban>();
        FillKanban(*kanbanP, row, itemP);
        kanbanP->SetCompletedQuantity(row.completedQuantity);
        kanbanP->SetOnHold(row.onHold);
        kanbanP->SetProductionCellP(cellP);
        kanbanP->SetSalesOrderP(salesOrderP);
        AddObject(kanbanP);
    }
}

void TestDatabase::LoadSupplierKanbans(TestClass& prmClass)
{
    for (const TestKanbanRow& row : plant_.supplierKanbans)
    {
        PDItem* itemP = Require(FindItem(row.item), L"Item", row.item);
        PDSalesOrder* salesOrderP = FindOrderOf(row);
        PDSupplierKanban* kanbanP = prmClass.Make<PDSupplierKanban>();
        FillKanban(*kanbanP, row, itemP);
        // The row's completed quantity is the supplier kanban's available quantity, and its origin
        // is the supplier code, which is stored without any lookup.
        kanbanP->SetAvailableQuantity(row.completedQuantity);
        kanbanP->SetSupplierCode(row.origin);
        kanbanP->SetSalesOrderP(salesOrderP);
        AddObject(kanbanP);
    }
}

PDSalesOrder* TestDatabase::FindOrderOf(const TestKanbanRow& prmRow)
{
    // No order number means no order; otherwise number and position must match, though the error
    // text names only the number.
    if (prmRow.salesOrder.empty())
        return nullptr;
    return Require(FindSalesOrder(prmRow.salesOrder, prmRow.salesOrderPosition), L"SalesOrder",
                   prmRow.salesOrder);
}

void TestDatabase::FillKanban(PDKanban& prmKanban, const TestKanbanRow& prmRow, PDItem* prmItemP)
{
    prmKanban.SetKanbanId(prmRow.kanbanId);
    prmKanban.SetSeqNo(prmRow.sequenceNumber);
    prmKanban.SetWarehouse(prmRow.warehouse);
    prmKanban.SetCategory(prmRow.category);
    prmKanban.SetQuantity(prmRow.quantity);
    prmKanban.SetStatus(prmRow.status);
    prmKanban.SetPolicy(prmRow.policy);
    prmKanban.SetStartDate(prmRow.startDate);
    prmKanban.SetDueDate(prmRow.dueDate);
    prmKanban.SetReasonCode(prmRow.reasonCode);
    prmKanban.SetSalesOrderPriority(prmRow.salesOrderPriority);
    // The parent's id and sequence are kept as values here; the parent pointer itself is set later
    // in LinkParents, once all kanbans are indexed.
    prmKanban.SetParentKanbanId(prmRow.parentKanbanId);
    prmKanban.SetParentSeqNo(prmRow.parentSeqNo);
    prmKanban.SetItemP(prmItemP);
}

void TestDatabase::LoadKanbans(TestClass& prmClass)
{
    // Indexes come first, because LinkParents finds both parent and child through FindKanban.
    BuildKanbanIndexes(&prmClass);
    LinkParents(plant_.productionKanbans);
    LinkParents(plant_.supplierKanbans);
}

void TestDatabase::LinkParents(const std::vector<TestKanbanRow>& prmRows)
{
    for (const TestKanbanRow& row : prmRows)
    {
        if (row.parentKanbanId.empty())
            continue;
        // A parent that is a supplier kanban casts to null and so throws like a missing one.
        auto* parentP = dynamic_cast<PDProductionKanban*>(FindKanban(row.parentKanbanId, row.parentSeqNo));
        Require(parentP, L"ProductionKanban", row.parentKanbanId);
        // The child is found by its own id and sequence, as loaded by one of the two kanban
        // classes.
        FindKanban(row.kanbanId, row.sequenceNumber)->SetParentP(parentP);
    }
}

void TestDatabase::LoadReasonCodes(TestClass& prmClass)
{
    for (const TestReasonCodeRow& row : plant_.reasonCodes)
    {
        PDReasonCode* reasonCodeP = prmClass.Make<PDReasonCode>();
        reasonCodeP->SetCode(row.code);
        reasonCodeP->SetDescription(row.description);
        AddObject(reasonCodeP);
    }
    // Indexed after all codes are added.
    BuildReasonCodeIndex(&prmClass);
}

void TestDatabase::LoadLineBalances(TestClass& prmClass)
{
    for (const TestLineBalanceRow& row : plant_.lineBalances)
    {
        // A line balance may have no item; a named item is checked for every row before any part
        // is made.
        if (!row.item.empty())
            Require(FindItem(row.item), L"Item", row.item);
    }
    LoadCellParts<PDLineBalanceInfo>(prmClass, plant_.lineBalances,
                                     [this](PDLineBalanceInfo& prmPart, const TestLineBalanceRow& prmRow)
                                     {
                                         prmPart.SetLineBalanceId(prmRow.id);
                                         prmPart.SetItemP(prmRow.item.empty() ? nullptr
                                                                              : FindItem(prmRow.item));
                                         prmPart.SetNumberOfOperators(prmRow.operators);
                                         prmPart.SetTaktTime(prmRow.taktTime);
                                         prmPart.SetCycleTime(prmRow.cycleTime);
                                         prmPart.SetTimeUnit(prmRow.timeUnit);
                                         prmPart.SetDefault(prmRow.isDefault);
                                         prmPart.SetEffectiveDate(prmRow.effectiveDate);
                                         prmPart.SetExpiryDate(prmRow.expiryDate);
                                     });
}

void TestDatabase::LoadSchedules(TestClass& prmClass)
{
    for (const TestScheduleRow& row : plant_.schedules)
    {
        // A schedule row must name a production kanban; a supplier kanban casts to null and
        // throws.
        auto* kanbanP = dynamic_cast<PDProductionKanban*>(FindKanban(row.kanbanId, row.kanbanSeqNo));
        Require(kanbanP, L"ProductionKanban", row.kanbanId);
        // An empty cell column falls back to the kanban's own cell, which is null when the kanban
        // had no origin.
        PDProductionCell* cellP = row.cell.empty()
                                      ? kanbanP->GetProductionCellP()
                                      : Require(FindProductionCell(row.cell), L"ProductionCell", row.cell);
        PDLineBalanceInfo* lineBalanceP = nullptr;
        if (!row.lineBalance.empty())
        {
            // A kanban without an item searches with an empty item code.
            const HCString itemCode =
                kanbanP->GetItemP() != nullptr ? kanbanP->GetItemP()->GetCode() : HCString();
            // With no cell there is nothing to search, so a named line balance throws; e.g. empty
            // cell column, a kanban with empty origin and a non-empty lineBalance end the load
            // with "Unable to find LineBalance".
            lineBalanceP =
                Require(cellP != nullptr ? cellP->FindLineBalanceInfo(row.lineBalance, itemCode) : nullptr,
                        L"LineBalance", row.lineBalance);
        }
        PDSchedule* scheduleP = prmClass.Make<PDSchedule>();
        scheduleP->SetDate(row.date);
        scheduleP->SetSeqNo(row.sequenceNumber);
        scheduleP->SetFlowline(row.flowLine);
        scheduleP->SetScheduledQty(row.scheduledQuantity);
        scheduleP->SetCompletedQty(row.completedQuantity);
        scheduleP->SetDuration(row.duration);
        scheduleP->SetTimeUnit(row.timeUnit);
        scheduleP->SetProductionOrderNumber(row.productionOrderNumber);
        scheduleP->SetLineBalanceInfoP(lineBalanceP);
        scheduleP->SetProductionCellP(cellP);
        scheduleP->SetProductionKanbanP(kanbanP);
        AddObject(scheduleP);
    }
}

// The plant only names the database it loads into; defined here, beside the database, so that the
// plant's unit needs nothing of the database and the two do not include each other.
std::unique_ptr<TestDatabase> TestPlant::Load() const
{
    auto databaseP = std::make_unique<TestDatabase>(*this);
    // The steps keep this order: tables before classes, classes before loading; a Require failure
    // throws out of Load, and the unique_ptr then destroys the part-filled database.
    databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    databaseP->CreateClasses();
    databaseP->Load();
    return databaseP;
}
