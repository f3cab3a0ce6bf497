#include "PDBOISchedule.h"

#include "PDBOIDatabase.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDLineBalanceInfo.h"
#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"
#include "PDSchedule.h"
#include "PDTimer.h"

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

void PDBOISchedule::CompletedQuantity(PDSchedule*, double, int32_t, double&)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}

void PDBOISchedule::SetLineBalance(PDProductionCell*, const HCDateEx&, PDLineBalanceInfo*, const HCString&)
{
    throw PDException(E_NOTIMPL, PDBOIDatabase::theNotBuiltText);
}
