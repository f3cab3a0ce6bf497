#include "program/OstrelLineBalanceChanges.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDKanban.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDResources.h"
#include "model/PDSchedule.h"
#include "model/PDTimer.h"

#define PD_SOURCE L"OstrelLineBalanceChanges"

HRESULT OstrelLineBalanceChanges::SetLineBalance(PDDatabase& prmDatabase, const HCString& prmCellId,
                                                 const HCDateEx& prmDate, const HCString& prmLineBalanceId,
                                                 const HCDateTimeEx& prmStamp, const HCString& prmItemId)
{
    // The line-balance dialog knows these refusals by their code; their texts name what they refuse.
    PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
    {
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND,
                                       prmCellId.empty() ? HCString(L"(none)") : prmCellId);
    }
    PDLineBalanceInfo* lineBalanceP = cellP->FindLineBalanceInfo(prmLineBalanceId, prmItemId);
    if (lineBalanceP == nullptr)
    {
        return OstrelCallFrame::Refuse(
            PD_E_NO_LINE_BALANCE, prmItemId.empty() ? prmLineBalanceId : prmLineBalanceId + L" " + prmItemId);
    }
    // A planner may choose a line balance outside its range on purpose: noted, not refused.
    if (!lineBalanceP->IsInForce(prmDate))
    {
        LogAssertion(L"lineP->IsEffective(gbDate)", PD_SOURCE, __LINE__);
    }
    if (cellP->HasChangedSince(prmDate, 1, prmStamp))
    {
        return OstrelCallFrame::Refuse(PD_E_KANBAN_CHANGED, cellP->GetCellId() + L" " + prmDate.AsString());
    }
    // The buckets left by the last board built may be another client's, of other days: the choice
    // works on the day's own.
    cellP->GenerateDailyBucket(prmDate, prmDate);
    const HCString reserved = cellP->FindBeingScheduledKanban(prmDate, prmItemId);
    if (!reserved.empty())
    {
        throw PDException(PD_E_BEING_SCHEDULED, reserved);
    }
    if (!cellP->ApplyLineBalance(prmDate, lineBalanceP, prmItemId))
    {
        return OstrelCallFrame::Refuse(PD_E_NO_SCHEDULE_PRESENT, prmDate.AsString());
    }
    return S_OK;
}

HRESULT OstrelLineBalanceChanges::RescheduleFlowLine(PDDatabase& prmDatabase, const HCString& prmCellId,
                                                     const HCDateEx& prmDate, int32_t prmFlowLine)
{
    PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
    {
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    }
    // A flow line the day's staffing does not have holds nothing to renumber: refused, as a
    // schedule onto it is, so the board never takes a renumbering for made that was not.
    const PDResources* resourcesP = cellP->GetEffectiveResources(prmDate);
    if (resourcesP == nullptr || static_cast<uint32_t>(prmFlowLine) > resourcesP->GetNumberOfFlowlines())
    {
        return OstrelCallFrame::Refuse(PD_E_INVALID_FLOW_LINE, cellP->GetCellId());
    }
    const HRESULT refused = prmDatabase.RescheduleFlowLine(cellP, prmDate, prmFlowLine);
    if (refused != 0)
    {
        return OstrelCallFrame::Refuse(refused, L"TRV");
    }
    // Boards showing the day become stale.
    cellP->TouchDay(prmDate);
    return S_OK;
}

HRESULT OstrelLineBalanceChanges::GetNbFlowLine(PDDatabase& prmDatabase, const HCString& prmKanbanId,
                                                int32_t prmSeqNo, int32_t& prmNbFlowLine)
{
    PDTimer timer;
    PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    if (kanbanP == nullptr)
    {
        timer.LogElapsed(L"Unknown Kanban Error from GetNbFlowline Function in OstrelManager", 2, true);
        return OstrelCallFrame::Refuse(PD_E_KANBAN_NOT_FOUND,
                                       HCString::Formatted(L"%s:%d", prmKanbanId.c_str(), prmSeqNo));
    }
    // Only a production kanban on a cell has flow lines; anything else is refused rather than
    // answered with a count of nothing.
    PD_ASSERT(kanbanP->GetIsProduction());
    kanbanP->CheckIsProduction();
    const auto* productionP = static_cast<const PDProductionKanban*>(kanbanP);
    const PDProductionCell* cellP = productionP->GetProductionCellP();
    if (cellP == nullptr)
    {
        LogAssertion(L"pkP->GetProductionCellP() != NULL", PD_SOURCE, __LINE__);
        return OstrelCallFrame::Refuse(PD_E_KANBAN_CELL_NOT_FOUND, kanbanP->GetKeyText());
    }
    const PDSchedule* scheduleP = productionP->GetEffectivePDSchedule(true);
    if (scheduleP == nullptr)
    {
        throw PDException(PD_E_KANBAN_CHANGED, kanbanP->GetKeyText());
    }
    if (const PDResources* resourcesP = cellP->GetEffectiveResources(scheduleP->GetDate()))
    {
        prmNbFlowLine = static_cast<int32_t>(resourcesP->GetNumberOfFlowlines());
    }
    return S_OK;
}
