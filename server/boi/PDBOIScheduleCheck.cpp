// The re-checks before a write-back: the model's schedule against its ERP record.
#include "boi/PDBOISchedule.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIIterator.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOIScheduleShared.h"
#include "model/PDDailyBucket.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanbanChange.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"

#include "erp/dispids/Answers.h"
#include "erp/dispids/Schedules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace D = ErpDispid;

#define PD_SOURCE PDBOIScheduleShared::theSource

using PDBOIScheduleShared::RefuseUnplaced;

namespace
{
void Differed(int& prmResult)
{
    if (prmResult == 0)
        prmResult = 1;
}

// Less completed than scheduled, as the ERP counts an open schedule.
bool IsOpenRecord(IDispatch* prmRecordP)
{
    return PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua) <
           PDBOIDispatch::Real(prmRecordP, D::Schedules::squa);
}
} // namespace

void PDBOISchedule::LoadScheduleRecord(PDSchedule* prmScheduleP, ComPtr<IDispatch>& prmRecordP)
{
    PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    prmRecordP = FetchOpenRecord(*prmScheduleP);
    if (prmRecordP)
        return;
    KanbanLoader().Recheck(kanbanP);
    // The ERP agrees on the kanban and has no such schedule: another ERP user deleted it. The model
    // lets it go as the change list's pass would, a kanban left without open schedule included, so
    // that the board reloads onto what the ERP holds instead of meeting the same refusal until the
    // pass; the boards that show its kanban see it go.
    PDProductionCell* shownCellP = prmScheduleP->GetProductionCellP();
    GetDatabaseP()->RemoveObject(prmScheduleP);
    PDKanbanChange change = PDKanbanChange::Learned(GetDatabaseP());
    PDBOIProductionKanban::StampShown(change, *kanbanP, shownCellP);
    throw PDException(PD_E_TRV_DIFFERS, kanbanP->GetKeyText());
}

PDBOIProductionKanban& PDBOISchedule::KanbanLoader() const
{
    auto* kanbansP = dynamic_cast<PDBOIProductionKanban*>(GetMetaP()->GetClassP(PD_CLASS_PRODUCTION_KANBAN));
    if (kanbansP == nullptr)
        throw PDException(E_POINTER, L"The business-object loader of the write-back is missing");
    return *kanbansP;
}

void PDBOISchedule::StampLearned(PDSchedule& prmSchedule, PDProductionCell* prmShownCellP)
{
    PDKanbanChange change = PDKanbanChange::Learned(GetDatabaseP());
    if (PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP())
        PDBOIProductionKanban::StampShown(change, *kanbanP, prmShownCellP);
    else
    {
        change.Cell(prmShownCellP);
        change.Stamp();
    }
}

namespace
{
// What a board shows of a schedule that only another ERP user changes outside the write-back at
// hand: its day, flow line, cell and quantities (its line balance, duration and order number are the
// write-backs' own).
auto OthersFields(const PDSchedule& prmSchedule)
{
    return std::make_tuple(prmSchedule.GetDate(), prmSchedule.GetFlowline(), prmSchedule.GetProductionCellP(),
                           prmSchedule.GetScheduledQty().Value(), prmSchedule.GetCompletedQty().Value());
}
} // namespace

bool PDBOISchedule::CopyChangedByOthers(PDSchedule* prmScheduleP, IDispatch* prmRecordP)
{
    const auto shown = OthersFields(*prmScheduleP);
    CopyFromTRV(prmScheduleP, prmRecordP);
    return OthersFields(*prmScheduleP) != shown;
}

bool PDBOISchedule::HeldByAnother(const PDSchedule& prmSchedule, IDispatch* prmRecordP)
{
    if (!IsOpenRecord(prmRecordP))
        return false;
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq);
    const PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    for (const PDSchedule* otherP : kanbanP->GetSchedulePV())
    {
        if (otherP != &prmSchedule && !otherP->IsRemoved() && otherP->IsOpen() && otherP->GetSeqNo() == seqNo)
            return true;
    }
    return false;
}

ComPtr<IDispatch> PDBOISchedule::FetchOpenRecord(PDSchedule& prmSchedule)
{
    PDProductionKanban* kanbanP = prmSchedule.GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(prmSchedule, L"pkP != NULL", __LINE__);
    const HCString& kanbanId = kanbanP->GetKanbanId();
    const auto kanbanSeqNo = static_cast<int32_t>(kanbanP->GetSeqNo());
    ComPtr<IDispatch> recordP = FetchScheduleRecord(kanbanId, kanbanSeqNo);
    if (!recordP || !HeldByAnother(prmSchedule, recordP.get()))
        return recordP;
    // The kanban has more than one open schedule, and the ERP answers another first.
    recordP = FetchRegistered(prmSchedule);
    if (recordP && IsOpenRecord(recordP.get()))
        return recordP;
    recordP.Reset();
    const ComPtr<IDispatch> recordsP =
        PDBOIDispatch::Object(GetManagerP(), D::Schedules::Load,
                              {Variant(kanbanId.str()), Variant(kanbanId.str()), Variant(kanbanSeqNo),
                               Variant(kanbanSeqNo), Variant(int32_t{0}), Variant(int32_t{32767})});
    ForEachElement(PDBOIDispatch::Required(recordsP),
                   [&](IDispatch* prmRecordP)
                   {
                       if (!recordP && IsOpenRecord(prmRecordP) && !HeldByAnother(prmSchedule, prmRecordP) &&
                           PDBOIDispatch::Long(prmRecordP, D::Schedules::sseq) != prmSchedule.GetSeqNo())
                           recordP = ComPtr<IDispatch>(prmRecordP);
                   });
    return recordP;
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
    const double completed = PDBOIDispatch::Real(prmRecordP, D::Schedules::cqua);
    const double scheduled = PDBOIDispatch::Real(prmRecordP, D::Schedules::squa);
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::Schedules::flln);
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, D::Schedules::cell);
    const HCDateEx date = ReadDate(prmRecordP, D::Schedules::sdat);
    const double duration = PDBOIScheduleShared::RecordHours(prmRecordP);
    const HCString lineBalanceId = PDBOIDispatch::Text(prmRecordP, D::Schedules::lbid);

    int result = 0;
    if (Differs(completed, prmScheduleP->GetCompletedQty()))
        Differed(result);
    if (Differs(scheduled, prmScheduleP->GetScheduledQty()))
    {
        Differed(result);
        prmScheduleP->SetScheduledQty(scheduled);
    }
    // The ERP's date, flow line, duration and line balance are what a pending move started from:
    // the move itself takes the schedule off its flow line, which the ERP learns only from its
    // write-back.
    const bool moving = kanbanP->IsBeingScheduled() && prmScheduleP->HasOldValues();
    const int32_t shownFlowLine = moving ? prmScheduleP->GetOldFlowline() : prmScheduleP->GetFlowline();
    if (flowLine != shownFlowLine)
    {
        // Placed on a flow line in the ERP: the work has begun.
        if (shownFlowLine == 0)
            kanbanP->SetStatus(PD_KANBAN_IN_PROCESS);
        Differed(result);
        if (moving)
            prmScheduleP->SetOldFlowline(flowLine);
        else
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
    if (DurationDiffers(duration, shownDuration))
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
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    if (kanbanP == nullptr)
        RefuseUnplaced(*prmScheduleP, L"pkP != NULL", __LINE__);
    // Taken before the comparison, which already moves the schedule to the ERP's date.
    PDProductionCell* shownCellP = prmScheduleP->GetProductionCellP();
    const HCDateEx shownDate = prmScheduleP->GetDate();
    const HCString shownDateText = shownDate.AsString(L"%Y-%m-%d");
    const int result = RefreshFromTRV(prmScheduleP, prmRecordP);
    if (result == 0)
        return 0;
    PDDatabase* databaseP = GetDatabaseP();
    // Whatever the model took of the record, every board of the kanban's cell, and of the cell the
    // schedule stood on, reloads: the day it left and the day it reached among them.
    if (result == 2)
    {
        databaseP->RequestRefresh();
        StampLearned(*prmScheduleP, shownCellP);
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, kanbanP->GetKeyText());
    }
    try
    {
        CopyFromTRV(prmScheduleP, prmRecordP);
    }
    catch (const PDException& e)
    {
        databaseP->RequestRefresh();
        StampLearned(*prmScheduleP, shownCellP);
        throw PDException(PD_E_SCHEDULE_NOT_SYNCHRONIZED, e.GetText());
    }
    const bool dateMoved = shownDateText != PDBOIDispatch::Text(prmRecordP, D::Schedules::sdat);
    PDProductionCell* cellP = prmScheduleP->GetProductionCellP();
    if (dateMoved && cellP != nullptr)
        cellP->SortSchedules();
    StampLearned(*prmScheduleP, shownCellP);
    throw PDException(PD_E_TRV_DIFFERS, kanbanP->GetKeyText());
}
