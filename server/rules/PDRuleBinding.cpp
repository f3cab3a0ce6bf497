// Registers the rule model with the rule engine: native types get holders, model classes get their
// bound methods, and the extra functions and external predicates are added. Each bound routine
// carries a guard from PDGuards that says whether it needs the run's lock, checks its object and
// arguments against the current hold, and records what it returns. RegisterCppMeta runs the whole
// registration at most once per process, and it must finish before the parser loads a knowledge
// base that uses these names.
#define PD_SOURCE L"Src/PDRuleBinding"
#include "rules/PDRuleBinding.h"

#include "model/PDCalendar.h"
#include "model/PDCellAssignments.h"
#include "model/PDDatabase.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDReasonCode.h"
#include "model/PDResources.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "rules/DXCPPHCStringFormat.h"
#include "rules/PDBoundRoutine.h"
#include "rules/PDDBLockManager.h"
#include "rules/PDKanbanPV.h"
#include "rules/PDObjectHolder.h"
#include "rules/PDPredicateCallbacks.h"
#include "rules/PDTRVDatabase.h"

#include "deducta/DXCPPClass.h"
#include "deducta/DXErrorBoundary.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"

#include <iostream>
#include <mutex>

namespace
{
using namespace PDGuards;

// Accessors whose engine signature is not the model's own.
unsigned long KanbanSeqNo(PDKanban* prmKanbanP)
{
    return prmKanbanP->GetSeqNo();
}

// No element past the end is read: the rules get an engine error instead of a null kanban.
PDKanban* KanbanChild(PDKanban* prmKanbanP, unsigned int prmIth)
{
    // A kanban with 3 children accepts indices 0 to 2. An index of 3 or more is logged and then
    // thrown as an engine Index error, and GetChild is never called with it.
    if (prmIth >= prmKanbanP->GetNbChildren())
    {
        // The assertion reaches the server log as well, because the rules may catch the engine
        // error and the log line would then be the only trace of it.
        LogAssertion(L"prmIth < childrenPV_.size()", PD_SOURCE, __LINE__);
        throw DXEngineError(
            DXEngineErrorKind::Index,
            HCString::Formatted(L"PDKanban.GetChild: the kanban %ls has %u children, no child %u",
                                prmKanbanP->GetKeyText().c_str(), prmKanbanP->GetNbChildren(), prmIth));
    }
    return prmKanbanP->GetChild(prmIth);
}

// Of the production kanban only: a supplier kanban is refused it.
bool ProductionIsOneTime(PDProductionKanban* prmKanbanP)
{
    return prmKanbanP->GetIsOneTime();
}

// Makes PDObjectHolder<T> the engine's holder for values of type T. Without it, the engine cannot
// hold a value of that type.
template <class T> void Holder()
{
    DXObjectType::Of<T>().template SetHolder<PDObjectHolder<T>>();
}

// Covers every native type the bound routines take or return, including plain values such as bool,
// unsigned int, HCString and the enums, alongside the model classes.
void SetUpHolders()
{
    Holder<PDDBLockManager>();
    Holder<PDDatabase>();
    Holder<HCString>();
    Holder<bool>();
    Holder<PDProductionCell>();
    Holder<PDKanban>();
    Holder<PDKanbanPV>();
    Holder<PDItem>();
    Holder<PD_KANBAN_TYPE>();
    Holder<PDProductionKanban>();
    Holder<PDSchedule>();
    Holder<PDCalendar>();
    Holder<PDProductionCellType>();
    Holder<unsigned int>();
    Holder<HCDouble>();
    Holder<HCDateEx>();
    Holder<PDResources>();
    Holder<PDCellAssignments>();
    Holder<PDLineBalanceInfo>();
    Holder<PDSalesOrder>();
    // The rules create and drop their vectors: a vector's value owns it.
    DXObjectType::Of<PDKanbanPV>().SetOwnedByValue(true);
    // Gives PDDatabase an explicit engine type name.
    DXObjectType::Of<PDDatabase>().SetName(L"PDDatabase");
}

void AddClass(DXCPPClass* prmClassP)
{
    DXParser::AddCppClass(prmClassP);
}

// The guards decide the checks. With none, nothing is checked. With model, the run must hold the
// lock, and the object and its object arguments must come from the current hold; returned objects
// then join that hold. This lets a chain such as GetKanban, then GetProductionCellP, then
// GetCalendarP work within one hold.
void RegisterClasses()
{
    auto* lockManager = new DXCPPClass(L"PDDBLockManager");
    // Lock and Unlock have no guard because Lock is called before any hold exists.
    lockManager->AddMethod(PDBindMethod(L"Lock", &PDDBLockManager::Lock, none));
    lockManager->AddMethod(PDBindMethod(L"Unlock", &PDDBLockManager::Unlock, none));
    AddClass(lockManager);

    auto* trv = new DXCPPClass(L"PDTRVDatabase");
    // The finders need the lock but check no arguments, since the database they receive is never
    // issued by a routine. Their results are the first objects of each hold.
    trv->AddStaticMethod(PDBindFunction(L"GetProductionCell", &PDTRVDatabase::GetProductionCell, finder));
    trv->AddStaticMethod(PDBindFunction(L"GetKanban", &PDTRVDatabase::GetKanban, finder));
    // These three run without a lock or issue check.
    trv->AddStaticMethod(PDBindFunction(L"SetBeingScheduled", &PDTRVDatabase::SetBeingScheduled, none));
    trv->AddStaticMethod(PDBindFunction(L"UpdateTRV", &PDTRVDatabase::UpdateTRV, none));
    trv->AddStaticMethod(PDBindFunction(L"SetTimeStamp", &PDTRVDatabase::SetTimeStamp, none));
    AddClass(trv);

    auto* vector = new DXCPPClass(L"PDKanbanPV");
    // CreatePDKanbanPV and ClearPDKanbanPV are free functions registered with the parser. They are
    // not methods of the vector class.
    DXParser::AddCppFunction(PDBindFunction(L"CreatePDKanbanPV", &CreatePDKanbanPV, none));
    DXParser::AddCppFunction(PDBindFunction(L"ClearPDKanbanPV", &ClearPDKanbanPV, none));
    // For PushBack, the kanban argument must be current. The vector itself is not checked, and
    // nothing PushBack returns is recorded.
    vector->AddMethod(PDBindMethod(L"PushBack", &PDKanbanPV::PushBack, PDGuards::vector));
    AddClass(vector);

    auto* cell = new DXCPPClass(L"PDProductionCell");
    cell->AddMethod(PDBindMethod(L"GetCalendarP", &PDProductionCell::GetCalendarP, model));
    cell->AddMethod(PDBindMethod(L"GenerateDailyBucket", &PDProductionCell::GenerateDailyBucket, model));
    cell->AddMethod(PDBindMethod(L"GetProductionCellType", &PDProductionCell::GetProductionCellType, model));
    cell->AddMethod(PDBindMethod(L"GetCellId", &PDProductionCell::GetCellId, model));
    cell->AddMethod(PDBindMethod(L"GetNbCSchedule", &PDProductionCell::GetNbCSchedule, model));
    cell->AddMethod(
        PDBindMethod(L"GetOneTimeAvailableCapacity", &PDProductionCell::GetOneTimeAvailableCapacity, model));
    cell->AddMethod(
        PDBindMethod(L"GetRepAvailableCapacity", &PDProductionCell::GetRepAvailableCapacity, model));
    cell->AddMethod(PDBindMethod(L"GetAllowDueDateChange", &PDProductionCell::GetAllowDueDateChange, model));
    cell->AddMethod(PDBindMethod(L"GetForwardClosestDate", &PDProductionCell::GetForwardClosestDate, model));
    cell->AddMethod(
        PDBindMethod(L"GetBackwardClosestDate", &PDProductionCell::GetBackwardClosestDate, model));
    // In the rules, SortVectorMembers runs PDProductionCell::Resolve.
    cell->AddMethod(PDBindMethod(L"SortVectorMembers", &PDProductionCell::Resolve, model));
    cell->AddMethod(PDBindMethod(L"GetEffectiveResources", &PDProductionCell::GetEffectiveResources, model));
    cell->AddMethod(PDBindMethod(L"GetCellAssignments", &PDProductionCell::GetCellAssignments, model));
    cell->AddMethod(
        PDBindMethod(L"GetEffectiveLineBalanceInfo", &PDProductionCell::GetEffectiveLineBalanceInfo, model));
    AddClass(cell);

    auto* kanban = new DXCPPClass(L"PDKanban");
    kanban->AddMethod(PDBindMethod(L"GetKanbanType", &PDKanban::GetKanbanType, model));
    kanban->AddMethod(PDBindMethod(L"GetIsProduction", &PDKanban::GetIsProduction, model));
    kanban->AddMethod(PDBindMethod(L"GetKanbanId", &PDKanban::GetKanbanId, model));
    // GetSeqNo and GetChild go through the local wrappers above, not through PDKanban's own
    // methods.
    kanban->AddMethod(PDBindObjectFunction(L"GetSeqNo", &KanbanSeqNo, model));
    kanban->AddMethod(PDBindMethod(L"GetItemP", &PDKanban::GetItemP, model));
    kanban->AddMethod(PDBindMethod(L"GetStartDate", &PDKanban::GetStartDate, model));
    kanban->AddMethod(PDBindMethod(L"SetStartDate", &PDKanban::SetStartDate, model));
    kanban->AddMethod(PDBindMethod(L"GetDueDate", &PDKanban::GetDueDate, model));
    kanban->AddMethod(PDBindMethod(L"SetDueDate", &PDKanban::SetDueDate, model));
    kanban->AddMethod(PDBindMethod(L"GetStatus", &PDKanban::GetStatus, model));
    kanban->AddMethod(PDBindMethod(L"GetNbChildren", &PDKanban::GetNbChildren, model));
    kanban->AddMethod(PDBindObjectFunction(L"GetChild", &KanbanChild, model));
    kanban->AddMethod(PDBindMethod(L"GetParentP", &PDKanban::GetParentP, model));
    AddClass(kanban);

    auto* production = new DXCPPClass(L"PDProductionKanban");
    production->AddMethod(
        PDBindMethod(L"GetProductionCellP", &PDProductionKanban::GetProductionCellP, model));
    production->AddMethod(
        PDBindMethod(L"GetEffectivePDSchedule", &PDProductionKanban::GetEffectivePDSchedule, model));
    production->AddMethod(PDBindMethod(L"GetRemainingQty", &PDProductionKanban::GetRemainingQty, model));
    // The wrapper is bound only on PDProductionKanban, so only production kanbans expose
    // GetIsOneTime to the rules.
    production->AddMethod(PDBindObjectFunction(L"GetIsOneTime", &ProductionIsOneTime, model));
    production->AddMethod(PDBindMethod(L"ComputeStartDate", &PDProductionKanban::ComputeStartDate, model));
    production->AddMethod(PDBindMethod(L"GetOldDueDate", &PDProductionKanban::GetOldDueDate, model));
    production->AddMethod(PDBindMethod(L"SetOldDueDate", &PDProductionKanban::SetOldDueDate, model));
    production->AddMethod(PDBindMethod(L"IsOnHold", &PDProductionKanban::IsOnHold, model));
    production->AddMethod(PDBindMethod(L"GetSalesOrderP", &PDProductionKanban::GetSalesOrderP, model));
    AddClass(production);

    auto* schedule = new DXCPPClass(L"PDSchedule");
    schedule->AddMethod(PDBindMethod(L"SetScheduledDate", &PDSchedule::SetScheduledDate, model));
    schedule->AddMethod(PDBindMethod(L"GetProductionKanbanP", &PDSchedule::GetProductionKanbanP, model));
    schedule->AddMethod(PDBindMethod(L"GetRemainingQty", &PDSchedule::GetRemainingQty, model));
    schedule->AddMethod(PDBindMethod(L"SetDateMixed", &PDSchedule::SetDateMixed, model));
    schedule->AddMethod(PDBindMethod(L"SetDateMulti", &PDSchedule::SetDateMulti, model));
    schedule->AddMethod(PDBindMethod(L"GetDate", &PDSchedule::GetDate, model));
    schedule->AddMethod(PDBindMethod(L"GetFlowline", &PDSchedule::GetFlowline, model));
    schedule->AddMethod(PDBindMethod(L"GetDuration", &PDSchedule::GetDuration, model));
    schedule->AddMethod(PDBindMethod(L"CopyValues", &PDSchedule::CopyValues, model));
    schedule->AddMethod(PDBindMethod(L"CopyOldValues", &PDSchedule::CopyOldValues, model));
    AddClass(schedule);

    auto* assignments = new DXCPPClass(L"PDCellAssignments");
    assignments->AddMethod(PDBindMethod(L"GetEffectiveDate", &PDCellAssignments::GetEffectiveDate, model));
    assignments->AddMethod(PDBindMethod(L"GetExpiryDate", &PDCellAssignments::GetExpiryDate, model));
    AddClass(assignments);

    auto* supplier = new DXCPPClass(L"PDSupplierKanban");
    // The supplier kanban's old start and due dates are exposed under the same method names as the
    // production kanban's GetOldDueDate and SetOldDueDate.
    supplier->AddMethod(PDBindMethod(L"GetOldStartDate", &PDSupplierKanban::GetOldStartDate, model));
    supplier->AddMethod(PDBindMethod(L"GetOldDueDate", &PDSupplierKanban::GetOldDueDate, model));
    supplier->AddMethod(PDBindMethod(L"SetOldStartDate", &PDSupplierKanban::SetOldStartDate, model));
    supplier->AddMethod(PDBindMethod(L"SetOldDueDate", &PDSupplierKanban::SetOldDueDate, model));
    AddClass(supplier);

    auto* item = new DXCPPClass(L"PDItem");
    item->AddMethod(PDBindMethod(L"GetCode", &PDItem::GetCode, model));
    AddClass(item);

    auto* reasonCode = new DXCPPClass(L"PDReasonCode");
    reasonCode->AddMethod(PDBindMethod(L"GetCode", &PDReasonCode::GetCode, model));
    AddClass(reasonCode);

    auto* calendar = new DXCPPClass(L"PDCalendar");
    calendar->AddMethod(PDBindMethod(L"GetForwardClosestDate", &PDCalendar::GetForwardClosestDate, model));
    calendar->AddMethod(PDBindMethod(L"GetBackwardClosestDate", &PDCalendar::GetBackwardClosestDate, model));
    AddClass(calendar);

    auto* salesOrder = new DXCPPClass(L"PDSalesOrder");
    salesOrder->AddMethod(PDBindMethod(L"GetOrderNumber", &PDSalesOrder::GetOrderNumber, model));
    salesOrder->AddMethod(PDBindMethod(L"GetPositionNumber", &PDSalesOrder::GetPositionNumber, model));
    salesOrder->AddMethod(PDBindMethod(L"GetDeliveryDate", &PDSalesOrder::GetDeliveryDate, model));
    AddClass(salesOrder);
}

// A failed registration only prints a warning to standard output. The remaining predicates are
// still registered, and a knowledge base using the missing one would fail at its use.
void RegisterPredicate(const wchar_t* prmName, const DXExtPredicateCallback& prmCallback)
{
    if (!DXParser::RegisterExternalPredicate(prmName, prmCallback))
        std::wcout << L"\n WARNING: Failed to register " << prmName << L" init callback!" << std::endl;
}

void RegisterOnce()
{
    // The translator rethrows the exception in flight to learn its type. A PDException becomes its
    // own text and counts as translated.
    DXErrorBoundary::AddExceptionTranslator(
        [](HCString& prmText)
        {
            try
            {
                throw;
            }
            catch (const PDException& e)
            {
                prmText = e.ToString();
                return true;
            }
            catch (...)
            {
                // Any other exception is left untranslated by this translator.
                return false;
            }
        });
    // Every engine log entry goes to the server log at level 1.
    DXSetLogSink([](const DXLogEntry& prmEntry) { LogMessage(prmEntry.line, 1); });
    // Holders are set up before the classes, so the types the bound methods use are known when the
    // methods are added.
    SetUpHolders();
    RegisterClasses();
    DXParser::AddCppFunction(new DXCPPHCStringFormat);
    // The cast selects the GetCurrentDate overload that fills an HCDateEx reference.
    DXParser::AddCppFunction(
        PDBindFunction(L"GetCurrentDate", static_cast<void (*)(HCDateEx&)>(&GetCurrentDate), none));
    // The names registered here are the ones a knowledge base uses. Each use is checked by the
    // creation callbacks.
    RegisterPredicate(L"InvokeWindow", theInvokeWindowCallback);
    RegisterPredicate(L"AddAssistantMessage", theAddAssistantMessageCallback);
    RegisterPredicate(L"IsThereAnyWarning", theIsThereAnyWarningCallback);
}
} // namespace

void RegisterCppMeta()
{
    // std::call_once blocks concurrent callers, such as two assistant threads each starting
    // ResolveGoals, until the first registration has finished. If RegisterOnce throws, a later
    // call tries again.
    static std::once_flag once;
    std::call_once(once, RegisterOnce);
}
