#include "PDBOISchedule.h"

#include "PDBOIDatabase.h"
#include "PDBOIProductionKanban.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDItem.h"
#include "PDLineBalanceInfo.h"
#include "PDLog.h"
#include "PDMeta.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"
#include "PDSchedule.h"
#include "PDTimer.h"

#include <algorithm>

#define PD_SOURCE L"BOIClasses/Src/PDBOISchedule"

PDBOISchedule::PDBOISchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdSchedules.SchedulesManager", 116, 101, 123)
{
}

PDObj* PDBOISchedule::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSchedule>(prmReuse);
}

std::vector<Variant> PDBOISchedule::QueryArguments() const
{
    return {Variant(L""),        Variant(Zs(12)),        Variant(int32_t{0}), Variant(int32_t{32767}),
            Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOISchedule::BeginLoad()
{
    GetCurrentDate(boardDate_);
}

void PDBOISchedule::LoadRecord(IDispatch* prmRecordP)
{
    const double completed = PDBOIDispatch::Real(prmRecordP, 164);
    if (completed == 0.0)
    {
        std::unique_ptr<PDSchedule> scheduleP = NewRecordObject<PDSchedule>();
        CopyFromTRV(scheduleP.get(), prmRecordP);
        AddRecordObject(std::move(scheduleP));
        return;
    }
    // Completed in part or in full: only today's minutes count, booked on the cell's day.
    if (ReadDate(prmRecordP, 138) != boardDate_)
        return;
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, 162));
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 107);
    const int32_t kanbanSeqNo = PDBOIDispatch::Long(prmRecordP, 122);
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(
        GetDatabaseP()->FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    if (kanbanP == nullptr)
    {
        PDTimer().LogElapsed(L"Unknown Kanban Error from LoadAllObjects Function in PDBOISchedule", 2, true);
        return;
    }
    const HCDouble minutes(PDBOIDispatch::Real(prmRecordP, 157) * 60.0);
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, 117);
    cellP->AddComplDurationInMinutes(boardDate_, minutes, kanbanP->GetPolicy(),
                                     static_cast<unsigned>(flowLine), false);
}

bool PDBOISchedule::CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 107);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, 162);
    const HCString lineBalanceId = PDBOIDispatch::Text(prmRecordP, 112);
    const int32_t kanbanSeqNo = PDBOIDispatch::Long(prmRecordP, 122);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, 106);
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    const HCDateEx date = ReadDate(prmRecordP, 138);
    auto* kanbanP = dynamic_cast<PDProductionKanban*>(
        GetDatabaseP()->FindKanban(kanbanId, static_cast<uint32_t>(kanbanSeqNo)));
    if (kanbanP == nullptr)
    {
        PDTimer().LogElapsed(L"Unknown Kanban Error from CopyFromTRV Function in PDBOISChecule", 2, true);
        throw PDException(PD_E_KANBAN_NOT_FOUND, KeyText(kanbanId, kanbanSeqNo));
    }
    PDLineBalanceInfo* lineBalanceP = FindLineBalance(cellP, lineBalanceId, kanbanP);
    if (lineBalanceP == nullptr)
        throw PDException(PD_E_ERP_LINE_BALANCE_NOT_FOUND,
                          HCString::Formatted(L"%s||%s||%s||%d||%d", cellCode.c_str(), lineBalanceId.c_str(),
                                              kanbanId.c_str(), static_cast<int>(kanbanSeqNo),
                                              static_cast<int>(seqNo)));
    const HCDouble duration(PDBOIDispatch::Real(prmRecordP, 157));
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, 117);
    const HCDouble productionOrder(PDBOIDispatch::Real(prmRecordP, 105));
    const HCDouble scheduled(PDBOIDispatch::Real(prmRecordP, 158));
    const HCDouble completed(PDBOIDispatch::Real(prmRecordP, 164));

    prmScheduleP->SetSeqNo(static_cast<int16_t>(seqNo));
    prmScheduleP->SetProductionCellP(cellP);
    prmScheduleP->SetDate(date);
    prmScheduleP->SetProductionKanbanP(kanbanP);
    prmScheduleP->SetLineBalanceInfoP(lineBalanceP);
    prmScheduleP->SetDuration(duration);
    // The ERP keeps durations in hours.
    prmScheduleP->SetTimeUnit(10);
    prmScheduleP->SetFlowline(flowLine);
    prmScheduleP->SetProductionOrderNumber(productionOrder);
    prmScheduleP->SetScheduledQty(scheduled);
    prmScheduleP->SetCompletedQty(completed);
    return true;
}

PDLineBalanceInfo* PDBOISchedule::FindLineBalance(PDProductionCell* prmCellP,
                                                  const HCString& prmLineBalanceId,
                                                  const PDProductionKanban* prmKanbanP) const
{
    const int32_t cellType = prmCellP->GetProductionCellType();
    const PDItem* itemP = nullptr;
    if (cellType != PD_MIXED_MODEL_CELL)
    {
        if (cellType != PD_MULTI_MODEL_CELL)
            LogAssertion(L"productionCellP->GetProductionCellType() == PD_MULTI_MODEL_CELL", PD_SOURCE,
                         __LINE__);
        itemP = prmKanbanP->GetItemP();
        if (itemP == nullptr)
        {
            LogAssertion(L"prmScheduleP->GetProductionKanbanP() != NULL && "
                         L"prmScheduleP->GetProductionKanbanP()->GetItemP() != NULL",
                         PD_SOURCE, __LINE__);
            return nullptr;
        }
    }
    for (PDLineBalanceInfo* lineBalanceP : prmCellP->GetLineBalancePV())
    {
        if (lineBalanceP == nullptr)
        {
            LogAssertion(L"*iterLineBalance != 0", PD_SOURCE, __LINE__);
            continue;
        }
        if (lineBalanceP->GetLineBalanceId() == prmLineBalanceId &&
            (cellType == PD_MIXED_MODEL_CELL || lineBalanceP->GetItemP() == itemP))
            return lineBalanceP;
    }
    return nullptr;
}

ComPtr<IDispatch> PDBOISchedule::FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo)
{
    return FetchRecord(138, {Variant(prmKanbanId.str()), Variant(prmKanbanSeqNo)});
}

// ---- Re-checks before a write-back

namespace
{
HCString ScheduleKeyText(const PDSchedule& prmSchedule)
{
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    return HCString::Formatted(L"%s:%d:%d", kanbanP != nullptr ? kanbanP->GetKanbanId().c_str() : L"",
                               kanbanP != nullptr ? static_cast<int>(kanbanP->GetSeqNo()) : 0,
                               static_cast<int>(prmSchedule.GetSeqNo()));
}

// A schedule the re-checks cannot place is refused once its check is logged; it is never used.
[[noreturn]] void RefuseUnplaced(const PDSchedule& prmSchedule, const wchar_t* prmExpression, int prmLine)
{
    LogAssertion(prmExpression, PD_SOURCE, prmLine);
    throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, ScheduleKeyText(prmSchedule));
}

void Differed(int& prmResult)
{
    if (prmResult == 0)
        prmResult = 1;
}
} // namespace

void PDBOISchedule::LoadScheduleRecord(PDSchedule* prmScheduleP, ComPtr<IDispatch>& prmRecordP)
{
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    prmRecordP = FetchScheduleRecord(kanbanP->GetKanbanId(), static_cast<int32_t>(kanbanP->GetSeqNo()));
    if (prmRecordP)
        return;
    prmScheduleP->TouchCellDay();
    auto* kanbansP = dynamic_cast<PDBOIProductionKanban*>(GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_KANBAN));
    if (kanbansP == nullptr)
        throw PDException(E_POINTER, L"The business-object loader of the write-back is missing");
    kanbansP->LoadKanban(kanbanP, prmRecordP);
    kanbansP->RefreshFromTRV(kanbanP, prmRecordP.get());
    // The ERP agrees on the kanban and has no schedule for it: right only when it needs none.
    if (!kanbanP->IsOnHold() && kanbanP->GetStatus() != PD_KANBAN_COMPLETED &&
        kanbanP->GetRemainingQty().Value() >= HCDouble::thePrecision)
        throw PDException(PD_E_QUANTITY_WITHOUT_SCHEDULE, kanbanP->GetKeyText());
    GetDatabaseP()->RemoveObject(prmScheduleP);
    throw PDException(PD_E_TRV_DIFFERS, HCString());
}

int PDBOISchedule::RefreshFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"prmSchedule.GetProductionKanbanP() != NULL", __LINE__);
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    if (cellP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"productionCellP != NULL", __LINE__);
    // The whole record first: a call that fails leaves the schedule as it was.
    const double completed = PDBOIDispatch::Real(prmRecordP, 164);
    const double scheduled = PDBOIDispatch::Real(prmRecordP, 158);
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, 117);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, 162);
    const HCDateEx date = ReadDate(prmRecordP, 138);
    const double duration = PDBOIDispatch::Real(prmRecordP, 157);
    const HCString lineBalanceId = PDBOIDispatch::Text(prmRecordP, 112);

    int result = 0;
    if (Differs(completed, prmScheduleP->GetCompletedQty()))
        Differed(result);
    if (Differs(scheduled, prmScheduleP->GetScheduledQty()))
    {
        Differed(result);
        prmScheduleP->SetScheduledQty(scheduled);
    }
    if (flowLine != prmScheduleP->GetFlowline())
    {
        // Placed on a flow line in the ERP: the work has begun.
        if (prmScheduleP->GetFlowline() == 0)
            kanbanP->SetStatus(PD_KANBAN_IN_PROCESS);
        Differed(result);
        prmScheduleP->SetFlowline(flowLine);
    }
    const PDProductionCell* shownCellP = cellP;
    if (cellP->GetCellId() != cellCode)
    {
        Differed(result);
        HCString code = cellCode;
        code.RTrim();
        if (PDProductionCell* otherP = GetDatabaseP()->FindProductionCell(code))
        {
            prmScheduleP->SetProductionCellP(otherP);
            cellP = otherP;
        }
        else
            result = 2;
    }
    const PDItem* itemP = kanbanP->GetItemP();
    if (itemP == nullptr)
        LogAssertion(L"prmSchedule.GetProductionKanbanP()->GetItemP() != NULL", PD_SOURCE, __LINE__);
    const HCString itemCode = itemP != nullptr ? itemP->GetCode() : HCString();
    // The ERP's date, duration and line balance are what a pending move started from.
    const bool moving = kanbanP->IsBeingScheduled();
    const HCDateEx shownDate = moving ? prmScheduleP->GetOldDate() : prmScheduleP->GetDate();
    // Both in hours, the unit of the ERP's schedules.
    const HCDouble shownDuration =
        moving ? prmScheduleP->GetOldDuration() : prmScheduleP->GetDurationInUnit();
    PDLineBalanceInfo* shownP =
        moving ? prmScheduleP->GetOldLineBalanceInfoP() : prmScheduleP->GetLineBalanceInfoP();
    if (date != shownDate)
    {
        Differed(result);
        if (moving)
            prmScheduleP->SetOldDate(date);
        else
            prmScheduleP->ChangeDate(date);
    }
    if (Differs(duration, shownDuration))
    {
        Differed(result);
        if (moving)
            prmScheduleP->SetOldDuration(duration);
        else
        {
            prmScheduleP->SetDuration(duration);
            prmScheduleP->SetTimeUnit(PD_HOURS);
        }
    }
    if (!moving && shownP == nullptr)
        LogAssertion(L"prmSchedule.GetLineBalanceInfoP() != NULL", PD_SOURCE, __LINE__);
    // A line balance belongs to its cell: one of another cell is looked up again.
    if (shownP == nullptr || shownP->GetLineBalanceId() != lineBalanceId || cellP != shownCellP)
    {
        PDLineBalanceInfo* lineBalanceP = cellP->FindLineBalanceInfo(lineBalanceId, itemCode);
        if (lineBalanceP == nullptr)
            result = 2;
        else
        {
            Differed(result);
            if (moving)
                prmScheduleP->SetOldLineBalanceInfoP(lineBalanceP);
            else
                prmScheduleP->ChangeLineBalanceInfo(lineBalanceP);
        }
    }
    return result;
}

int PDBOISchedule::CheckSchedule(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    if (prmScheduleP->GetProductionKanbanP() == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    // Taken before the comparison, which already moves the schedule to the ERP's date.
    PDProductionCell* shownCellP = prmScheduleP->GetProductionCellP();
    const HCDateEx shownDate = prmScheduleP->GetDate();
    const HCString shownDateText = shownDate.AsString(L"%Y-%m-%d");
    const int result = RefreshFromTRV(prmScheduleP, prmRecordP);
    if (result == 0)
        return 0;
    PDDatabase* databaseP = GetDatabaseP();
    if (result == 2)
    {
        databaseP->RequestRefresh();
        prmScheduleP->TouchCellDay();
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, HCString());
    }
    try
    {
        CopyFromTRV(prmScheduleP, prmRecordP);
    }
    catch (const PDException& e)
    {
        databaseP->RequestRefresh();
        prmScheduleP->TouchCellDay();
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, e.GetText());
    }
    prmScheduleP->TouchCellDay();
    const bool dateMoved = shownDateText != PDBOIDispatch::Text(prmRecordP, 138);
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    if (dateMoved && cellP != nullptr)
        cellP->SortSchedules();
    // The boards of the day the schedule left see it go.
    if ((dateMoved || cellP != shownCellP) && shownCellP != nullptr)
    {
        HCDateEx today;
        GetCurrentDate(today);
        shownCellP->TouchDay(std::max(shownDate, today));
    }
    throw PDException(PD_E_TRV_DIFFERS, HCString());
}

void PDBOISchedule::CompletedQuantity(PDSchedule*, double, int32_t, double&)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}

void PDBOISchedule::SetLineBalance(PDProductionCell*, const HCDateEx&, PDLineBalanceInfo*, const HCString&)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}
