#include "program/OstrelKanbanChanges.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDKanbanChange.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDResources.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"

#include <algorithm>

#define PD_SOURCE L"OstrelKanbanChanges"

namespace
{

// The production kanban a hold or a completion names. An unknown one is logged under the change's
// own label and refused with its id; a supplier kanban has nothing to hold or complete.
PDProductionKanban& FindProductionKanban(PDDatabase& prmDatabase, const HCString& prmKanbanId,
                                         int32_t prmSeqNo, const wchar_t* prmUnknownLabel)
{
    PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    if (kanbanP == nullptr)
    {
        PDTimer timer;
        timer.LogElapsed(prmUnknownLabel, 2, true);
        throw PDException(PD_E_KANBAN_NOT_FOUND, prmKanbanId);
    }
    PD_ASSERT(kanbanP->GetIsProduction());
    kanbanP->CheckIsProduction();
    return static_cast<PDProductionKanban&>(*kanbanP);
}

HCDateEx BoardDate()
{
    HCDateEx today;
    GetCurrentDate(today);
    return today;
}

} // namespace

HRESULT OstrelKanbanChanges::Schedule(PDDatabase& prmDatabase, const HCString& prmCellId,
                                      const HCDateEx& prmDate, const HCString& prmKanbanId, int32_t prmSeqNo,
                                      int32_t prmFlowLine, double prmProdSeq, HCDateTimeEx& prmStamp,
                                      int32_t& prmKanbanStatus)
{
    PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    if (cellP->HasChangedSince(prmDate, 1, prmStamp))
        return OstrelCallFrame::Refuse(PD_E_KANBAN_CHANGED, cellP->GetCellId() + L" " + prmDate.AsString());
    PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    // A production kanban of another cell is no kanban of this board: placing it by this cell's
    // staffing and stamps would leave its own cell's boards unaware of the move.
    const auto* productionKanbanP = dynamic_cast<const PDProductionKanban*>(kanbanP);
    if (kanbanP == nullptr ||
        (productionKanbanP != nullptr && productionKanbanP->GetProductionCellP() != cellP))
        return OstrelCallFrame::Refuse(
            PD_E_TRV_DIFFERS, HCString::Formatted(L"%s:%d", prmKanbanId.c_str(), static_cast<int>(prmSeqNo)));
    prmKanbanStatus = kanbanP->GetStatus();
    kanbanP->CheckCanSchedule(prmStamp);
    auto& kanban = static_cast<PDProductionKanban&>(*kanbanP);

    // A kanban whose start has come is placed on the board date or before, never later.
    const HCDateEx today = BoardDate();
    if (prmDate > today && kanban.GetStartDate() <= today)
        return OstrelCallFrame::Refuse(PD_E_START_DATE_COME, kanban.GetKeyText());
    // A day outside the cell's dated data has no capacity to place the kanban on: refused, so that
    // the client never takes a change for made that was not.
    cellP->GenerateDailyBucket(prmDate, prmDate);
    if (cellP->FindDailyBucket(prmDate) == nullptr)
        return OstrelCallFrame::Refuse(PD_E_NO_SCHEDULE_PRESENT, prmDate.AsString());
    PDSchedule* scheduleP = kanban.GetEffectivePDSchedule(true);
    if (scheduleP == nullptr)
        throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, kanban.GetKeyText());
    const PDResources* resourcesP = cellP->GetEffectiveResources(prmDate);
    if (resourcesP == nullptr)
        throw PDException(PD_E_NO_EFFECTIVE_RESOURCE, cellP->GetCellId());
    if (prmFlowLine < 0 || static_cast<uint32_t>(prmFlowLine) > resourcesP->GetNumberOfFlowlines())
        throw PDException(PD_E_INVALID_FLOW_LINE, cellP->GetCellId());

    // The back end's write comes first: its refusal leaves the model as it was.
    PDKanbanChange change(&prmDatabase, cellP, prmStamp);
    const HCDouble prodSeq(prmProdSeq);
    prmDatabase.WriteKanbanSchedule(scheduleP, prodSeq.Value(), prmDate, prmFlowLine);
    scheduleP->SetProductionOrderNumber(prodSeq);
    scheduleP->SetFlowline(prmFlowLine);
    // The boards of the day the schedule leaves see the move too.
    const HCDateEx leftDay = scheduleP->GetDate();
    scheduleP->ChangeDate(prmDate);
    if (prmFlowLine != 0)
        kanban.SetStatus(PD_KANBAN_IN_PROCESS);
    else if ((scheduleP->GetScheduledQty() - kanban.GetQuantity()).IsZero())
        kanban.SetStatus(PD_KANBAN_RELEASED);
    prmDatabase.TakeWrittenKanban(kanban);
    prmKanbanStatus = kanban.GetStatus();

    // Its status shows wherever the kanban does (a second open schedule on another day).
    change.Shown(kanban);
    change.Day(cellP, prmDate);
    change.Day(cellP, leftDay);
    prmStamp = change.StampForBoard();
    return S_OK;
}

HRESULT OstrelKanbanChanges::Hold(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                                  const HCString& prmReasonCode, bool prmOnHold, HCDateTimeEx& prmStamp,
                                  double& prmDuration, int32_t& prmTimeUnit, int32_t& prmKanbanStatus)
{
    PDProductionKanban& kanban =
        FindProductionKanban(prmDatabase, prmKanbanId, prmSeqNo,
                             L"Unknown Kanban Error from HoldKanban Function in OstrelManager");
    prmKanbanStatus = kanban.GetStatus();
    kanban.CheckCanHold(prmStamp);

    const bool wasOnHold = kanban.IsOnHold();
    // A kanban that stays off hold needs its schedule, and one released must get it: without, it
    // would stand on no board. Refused here, before the back end writes anything.
    if (!wasOnHold && !prmOnHold)
        kanban.GetEffectivePDSchedule(true);
    if (wasOnHold && !prmOnHold)
        prmDatabase.CheckRelease(kanban);
    bool onHold = prmOnHold;
    PDKanbanChange change(&prmDatabase, kanban.GetProductionCellP(), prmStamp);
    prmDatabase.HoldKanban(&kanban, prmReasonCode, onHold);
    // Taken after the back end's write: a release may bring the kanban's schedule back.
    PDSchedule* scheduleP = onHold ? nullptr : kanban.GetEffectivePDSchedule(true);
    if (scheduleP != nullptr)
    {
        prmDuration = scheduleP->GetDurationInUnit().Value();
        prmTimeUnit = scheduleP->GetTimeUnit();
    }
    kanban.SetReasonCode(prmReasonCode);
    kanban.SetOnHold(onHold);
    prmDatabase.TakeWrittenKanban(kanban);
    prmKanbanStatus = kanban.GetStatus();

    // On or off hold shows on every day of the cell; a kanban that stays off hold shows on its days.
    change.Shown(kanban);
    if (!wasOnHold && !onHold && PD_ASSERT(scheduleP != NULL))
        change.Day(kanban.GetProductionCellP(), scheduleP->GetDate());
    if (wasOnHold || onHold)
        change.Cell(kanban.GetProductionCellP());
    prmStamp = change.StampForBoard();
    return S_OK;
}

HRESULT OstrelKanbanChanges::CompletedQuantity(PDDatabase& prmDatabase, const HCString& prmKanbanId,
                                               int32_t prmSeqNo, double prmQuantity, int32_t prmFlowLine,
                                               HCDateTimeEx& prmStamp, double& prmDuration,
                                               double& prmCompleteDuration)
{
    if (prmDatabase.GetDatabaseType() != PD_BOI_DATABASE)
        return OstrelCallFrame::Refuse(E_NOTIMPL, PDDatabase::theCompletionOnlyText);
    PDProductionKanban& kanban =
        FindProductionKanban(prmDatabase, prmKanbanId, prmSeqNo,
                             L"Unknown Kanban Error from CompleteQuantity Function in OstrelManager");
    kanban.CheckCanBookQuantity(prmStamp);
    PDSchedule* scheduleP = kanban.GetEffectivePDSchedule(true);
    if (scheduleP == nullptr)
        throw PDException(PD_E_NO_EFFECTIVE_SCHEDULE, prmKanbanId);
    PDProductionCell* cellP = kanban.GetProductionCellP();
    if (cellP == nullptr)
        throw PDException(PD_E_KANBAN_CELL_NOT_FOUND,
                          HCString::Formatted(L"%s||%s||%d", kanban.GetPointOfOriginCode().c_str(),
                                              prmKanbanId.c_str(), static_cast<int>(prmSeqNo)));
    const PDResources* resourcesP = cellP->GetEffectiveResources(scheduleP->GetDate());
    if (resourcesP == nullptr)
        throw PDException(PD_E_NO_EFFECTIVE_RESOURCE, scheduleP->GetDate().AsString());
    // Work is done on a flow line: 0 names none.
    if (prmFlowLine < 1 || static_cast<uint32_t>(prmFlowLine) > resourcesP->GetNumberOfFlowlines())
        throw PDException(PD_E_INVALID_FLOW_LINE, cellP->GetCellId());
    kanban.CheckCanBook(prmQuantity, *scheduleP);

    PDKanbanChange change(&prmDatabase, cellP, prmStamp);
    // The day the booked schedule stands on, which a booking of all of it leaves.
    change.Day(cellP, std::max(scheduleP->GetDate(), BoardDate()));
    prmDatabase.CompletedQuantity(scheduleP, prmQuantity, prmFlowLine, prmCompleteDuration);
    prmDatabase.TakeWrittenKanban(kanban);
    prmDuration = scheduleP->GetDurationInUnit().Value();
    // The work was done today, whatever day the schedule stands on; the kanban's quantities and
    // status show on each of its days, and on every day while it is held.
    change.Shown(kanban);
    change.Day(cellP, BoardDate());
    prmStamp = change.StampForBoard();
    return S_OK;
}

HRESULT OstrelKanbanChanges::Complete(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                                      double prmQuantity, HCDateTimeEx& prmStamp)
{
    if (prmDatabase.GetDatabaseType() != PD_BOI_DATABASE)
        return OstrelCallFrame::Refuse(E_NOTIMPL, PDDatabase::theCompletionOnlyText);
    PDProductionKanban& kanban =
        FindProductionKanban(prmDatabase, prmKanbanId, prmSeqNo,
                             L"Unknown Kanban Error from CompleteKanban Function in OstrelManager");
    kanban.CheckCanComplete(prmStamp);
    // The ERP adds the last pieces to what was completed before.
    kanban.CheckCanAddCompleted(prmQuantity);

    PDKanbanChange change(&prmDatabase, kanban.GetProductionCellP(), prmStamp);
    prmDatabase.CompleteKanban(&kanban, prmQuantity);
    prmDatabase.TakeWrittenKanban(kanban);
    // A completed kanban leaves every day of its cell, and its own boards see it completed.
    change.Kanban(kanban);
    change.Cell(kanban.GetProductionCellP());
    prmStamp = change.StampForBoard();
    return S_OK;
}
