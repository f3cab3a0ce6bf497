/*
 * Reads a cell's kanbans the way both board documents need them. OfBucket pairs a bucket's
 * schedules with their kanbans, OnHold collects the held kanbans that still have work, and
 * StoredHours turns a schedule's stored duration into hours.
 */
#include "program/OstrelBoardKanbans.h"

#include "model/PDDailyBucket.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDSchedule.h"

#define PD_SOURCE L"OstrelBoardKanbans"

std::vector<OstrelBoardKanbans::Scheduled> OstrelBoardKanbans::OfBucket(const PDDailyBucket& prmBucket,
                                                                        const wchar_t* prmFailedCheck)
{
    std::vector<Scheduled> scheduledPV;
    // Room is reserved for every schedule, though a schedule without a kanban is not added.
    scheduledPV.reserve(prmBucket.GetSchedulePV().size());
    for (const PDSchedule* scheduleP : prmBucket.GetSchedulePV())
    {
        const PDProductionKanban* kanbanP = scheduleP->GetProductionKanbanP();
        if (kanbanP == nullptr)
        {
            // The log names the caller's check text, so each document reports the assertion in its
            // own wording.
            LogAssertion(prmFailedCheck, PD_SOURCE, __LINE__);
            continue;
        }
        scheduledPV.push_back({scheduleP, kanbanP});
    }
    return scheduledPV;
}

std::vector<const PDProductionKanban*> OstrelBoardKanbans::OnHold(const PDProductionCell& prmCell)
{
    std::vector<const PDProductionKanban*> kanbanPV;
    PDRelation::ForEachActive(prmCell.GetProductionKanbanPV(),
                              [&](const PDProductionKanban* prmKanbanP)
                              {
                                  if (prmKanbanP->IsOnHold() &&
                                      prmKanbanP->GetRemainingQty().Value() >= HCDouble::thePrecision)
                                  {
                                      kanbanPV.push_back(prmKanbanP);
                                  }
                              });
    return kanbanPV;
}

HCDouble OstrelBoardKanbans::StoredHours(const PDSchedule& prmSchedule)
{
    // Hours (and any other unit, which the capacity arithmetic takes as hours) pass unchanged.
    if (prmSchedule.GetTimeUnit() == PD_MINUTES)
    {
        // For example, 90 minutes gives 1.5 hours.
        return prmSchedule.GetDurationInUnit() / HCDouble(60.0);
    }
    return prmSchedule.GetDurationInUnit();
}
