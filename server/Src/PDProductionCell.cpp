/*
 * A production cell holds lists of schedules, adjustments, cell assignments, resources, line
 * balances and production kanbans, each linked through PDRelation, and sorts them when resolved.
 * It answers date questions: which resources and cell assignments are in force, which daily bucket
 * holds a day, and which line balance a kanban or a day runs at. ChooseLineBalance first prefers a
 * line balance already used by that day's schedules. Next it takes one whose operator count
 * matches the staffing of the resources in force, and last the cell's default.
 */
#include "PDProductionCell.h"

#include "PDAdjustments.h"
#include "PDCalendar.h"
#include "PDCellAssignments.h"
#include "PDItem.h"
#include "PDLineBalanceInfo.h"
#include "PDLog.h"
#include "PDProductionKanban.h"
#include "PDRelation.h"
#include "PDResources.h"
#include "PDSchedule.h"
#include "PDScheduleLess.h"

#include <algorithm>
#include <cmath>

#define PD_SOURCE L"Src/PDProductionCell"

namespace
{
// Whether the schedule's kanban is of an item with the code; false without kanban or item.
bool KanbanItemHasCode(const PDSchedule* prmScheduleP, const HCString& prmItemCode)
{
    const PDProductionKanban* kanbanP = prmScheduleP->GetProductionKanbanP();
    const PDItem* itemP = kanbanP != nullptr ? kanbanP->GetItemP() : nullptr;
    return itemP != nullptr && itemP->GetCode() == prmItemCode;
}
} // namespace

void PDProductionCell::Resolve()
{
    // The stable sorts keep records with equal keys in the order they were linked.
    SortSchedules();
    SortAdjustments();
    SortResources();
    SortLineBalances();
}

void PDProductionCell::Unlink()
{
    // Null with all set drops every link of each kind; each Remove method below skips its null
    // assertion in that case and passes the flag to PDRelation::Remove.
    RemoveSchedule(nullptr, true);
    RemoveAdjustment(nullptr, true);
    RemoveCellAssignment(nullptr, true);
    RemoveResource(nullptr, true);
    RemoveLineBalanceInfo(nullptr, true);
    RemoveProductionKanban(nullptr, true);
}

void PDProductionCell::SortSchedules()
{
    std::stable_sort(schedulePV_.begin(), schedulePV_.end(), PDScheduleLess());
}

void PDProductionCell::SortAdjustments()
{
    std::stable_sort(adjustmentPV_.begin(), adjustmentPV_.end(),
                     [](const PDAdjustments* a, const PDAdjustments* b)
                     { return a->GetDate() < b->GetDate(); });
}

void PDProductionCell::SortResources()
{
    std::stable_sort(resourcePV_.begin(), resourcePV_.end(),
                     [](const PDResources* a, const PDResources* b)
                     { return a->GetEffectiveDate() < b->GetEffectiveDate(); });
}

// Finds the day's bucket and returns the line balance of the first schedule whose production
// kanban has the given id and sequence number; returns null when there is no bucket or no match.
PDLineBalanceInfo* PDProductionCell::GetKanbanLineBalanceInfo(const HCDateEx& prmDate,
                                                              const HCString& prmKanbanId, uint32_t prmSeqNo,
                                                              PDItem*) const
{
    const PDDailyBucket* bucketP = FindDailyBucket(prmDate);
    if (bucketP == nullptr)
        return nullptr;
    for (const PDSchedule* scheduleP : bucketP->GetSchedulePV())
    {
        const PDProductionKanban* kanbanP =
            scheduleP != nullptr ? scheduleP->GetProductionKanbanP() : nullptr;
        if (kanbanP != nullptr && kanbanP->GetSeqNo() == prmSeqNo && kanbanP->GetKanbanId() == prmKanbanId)
            return scheduleP->GetLineBalanceInfoP();
    }
    return nullptr;
}

bool PDProductionCell::SetCalendarP(PDCalendar* prmCalendarP)
{
    return PDRelation::Set(this, calendarP_, prmCalendarP, &PDCalendar::GetProductionCellPV,
                           &PDCalendar::RemoveProductionCell);
}

bool PDProductionCell::RemoveSchedule(PDSchedule* prmScheduleP, const bool& all)
{
    if (!all && !PD_ASSERT(prmScheduleP != NULL))
        return false;
    return PDRelation::Remove(this, schedulePV_, prmScheduleP, all);
}

bool PDProductionCell::RemoveAdjustment(PDAdjustments* prmAdjustmentP, const bool& all)
{
    if (!all && !PD_ASSERT(prmAdjustmentP != NULL))
        return false;
    return PDRelation::Remove(this, adjustmentPV_, prmAdjustmentP, all);
}

bool PDProductionCell::RemoveCellAssignment(PDCellAssignments* prmAssignmentP, const bool& all)
{
    if (!all && !PD_ASSERT(prmAssignmentP != NULL))
        return false;
    return PDRelation::Remove(this, cellAssignmentPV_, prmAssignmentP, all);
}

bool PDProductionCell::RemoveResource(PDResources* prmResourceP, const bool& all)
{
    if (!all && !PD_ASSERT(prmResourceP != NULL))
        return false;
    return PDRelation::Remove(this, resourcePV_, prmResourceP, all);
}

bool PDProductionCell::RemoveLineBalanceInfo(PDLineBalanceInfo* prmLBP, const bool& all)
{
    if (!all && !PD_ASSERT(prmLBP != NULL))
        return false;
    return PDRelation::Remove(this, lineBalancePV_, prmLBP, all);
}

bool PDProductionCell::RemoveProductionKanban(PDProductionKanban* prmKbP, const bool& all)
{
    if (!all && !PD_ASSERT(prmKbP != NULL))
        return false;
    return PDRelation::Remove(this, productionKanbanPV_, prmKbP, all);
}

PDResources* PDProductionCell::GetEffectiveResources(const HCDateEx& prmDate) const
{
    return PDRelation::FindActive(resourcePV_, [&](const PDResources* prmResourceP)
                                  { return prmResourceP->IsInForce(prmDate); });
}

PDCellAssignments* PDProductionCell::GetCellAssignments(const HCDateEx& prmDate, PDItem* prmItemP) const
{
    // A null item fails the assertion and yields null.
    if (!PD_ASSERT(prmItemP))
        return nullptr;
    return PDRelation::FindActive(cellAssignmentPV_,
                                  [&](const PDCellAssignments* prmAssignmentP)
                                  {
                                      // Items match by code: the change list may have built a new item
                                      // object.
                                      const PDItem* itemP = prmAssignmentP->GetItemP();
                                      return itemP != nullptr && itemP->GetCode() == prmItemP->GetCode() &&
                                             prmAssignmentP->IsInForce(prmDate);
                                  });
}

const PDDailyBucket* PDProductionCell::FindDailyBucket(const HCDateEx& prmDate) const
{
    // Requires dailyBuckets_ sorted by date, and only an exact day counts. With buckets for the
    // 1st and 3rd, asking for the 2nd lands on the 3rd, the dates differ, and the result is null.
    auto pos = std::lower_bound(dailyBuckets_.begin(), dailyBuckets_.end(), prmDate,
                                [](const PDDailyBucket& prmBucket, const HCDateEx& prmDay)
                                { return prmBucket.GetDate() < prmDay; });
    return pos != dailyBuckets_.end() && pos->GetDate() == prmDate ? &*pos : nullptr;
}

void PDProductionCell::SetDayTimeStamp(const HCDateEx&, const HCDateTimeEx&)
{
    // The day change times are kept with the capacity picture's refresh checks; nothing to note yet.
}

PDLineBalanceInfo* PDProductionCell::ChooseLineBalance(const HCDateEx& prmDate,
                                                       const HCString* prmItemCodeP) const
{
    // Without an item code every line balance qualifies. A line balance with no item is reported
    // as an assertion and rejected.
    auto ofItem = [&](const PDLineBalanceInfo* prmLineBalanceP)
    {
        if (prmItemCodeP == nullptr)
            return true;
        if (prmLineBalanceP->GetItemP() == nullptr)
        {
            LogAssertion(L"*iterLB != NULL && (*iterLB)->GetItemP() != NULL", PD_SOURCE, __LINE__);
            return false;
        }
        return prmLineBalanceP->GetItemP()->GetCode() == *prmItemCodeP;
    };

    // What the day's scheduled work runs at, once the day's capacity is built, holds over staffing.
    if (const PDDailyBucket* bucketP = FindDailyBucket(prmDate))
    {
        for (const PDSchedule* scheduleP : bucketP->GetSchedulePV())
        {
            // Only schedules dated exactly that day count.
            if (scheduleP == nullptr || scheduleP->GetDate() != prmDate)
                continue;
            PDLineBalanceInfo* lineBalanceP = scheduleP->GetLineBalanceInfoP();
            // Missing, removed or out-of-force line balances are skipped, and the next schedule is
            // tried.
            if (lineBalanceP == nullptr || lineBalanceP->IsRemoved() || !lineBalanceP->IsInForce(prmDate))
                continue;
            if (prmItemCodeP != nullptr && !KanbanItemHasCode(scheduleP, *prmItemCodeP))
                continue;
            return lineBalanceP;
        }
    }

    // Without resources in force on the date, no line balance is chosen, not even the default.
    const PDResources* resourcesP = GetEffectiveResources(prmDate);
    if (resourcesP == nullptr)
        return nullptr;
    // A record without flow lines staffs no line: the default stands in.
    if (resourcesP->GetNumberOfFlowlines() == 0)
        LogAssertion(L"GetNumberOfFlowlines() > 0", PD_SOURCE, __LINE__);
    else
    {
        // Operators are spread evenly over flow lines and rounded up. For example, 7 operators on
        // 2 lines gives ceil(3.5) = 4, so a line balance for 4 operators is sought.
        auto operatorsPerLine =
            static_cast<uint32_t>(std::ceil(static_cast<double>(resourcesP->GetNumberOfOperators()) /
                                            static_cast<double>(resourcesP->GetNumberOfFlowlines())));
        // Zero operators would give 0 per line; the minimum is one.
        if (operatorsPerLine == 0)
            operatorsPerLine = 1;
        if (PDLineBalanceInfo* staffedP =
                PDRelation::FindActive(lineBalancePV_,
                                       [&](const PDLineBalanceInfo* prmLineBalanceP)
                                       {
                                           return ofItem(prmLineBalanceP) &&
                                                  prmLineBalanceP->IsInForce(prmDate) &&
                                                  prmLineBalanceP->GetNumberOfOperators() == operatorsPerLine;
                                       }))
            return staffedP;
    }
    // The default is picked by item alone, with no date check.
    return PDRelation::FindActive(lineBalancePV_, [&](const PDLineBalanceInfo* prmLineBalanceP)
                                  { return ofItem(prmLineBalanceP) && prmLineBalanceP->IsDefault(); });
}
