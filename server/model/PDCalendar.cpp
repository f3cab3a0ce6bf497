/*
 * Orders a calendar's lines and cells, finds the working day nearest a date in either direction,
 * looks up one day's line and drops lines or cells from its lists. The nearest-day searches skip
 * lines marked PD_REMOVED but otherwise take every line in list order.
 */
#include "model/PDCalendar.h"

#include "model/PDCalendarLines.h"
#include "model/PDDumpLine.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDCalendar"

void PDCalendar::Resolve()
{
    // A stable sort keeps lines sharing a date in the order they already had.
    std::stable_sort(linePV_.begin(), linePV_.end(),
                     [](const PDCalendarLines* a, const PDCalendarLines* b)
                     { return a->GetDate() < b->GetDate(); });
    std::stable_sort(productionCellPV_.begin(), productionCellPV_.end(),
                     [](const PDProductionCell* a, const PDProductionCell* b)
                     { return a->GetCellId().Compare(b->GetCellId()) < 0; });
}

void PDCalendar::Unlink()
{
    RemoveCalendarLine(nullptr, true);
}

HCDateEx PDCalendar::GetForwardClosestDate(const HCDateEx& prmDate) const
{
    const PDCalendarLines* lastP = nullptr;
    for (const PDCalendarLines* lineP : linePV_)
    {
        if (lineP->GetObjectStatus() == PD_REMOVED)
            continue;
        if (lineP->IsWorkingDay() && lineP->GetDate() >= prmDate)
            return lineP->GetDate();
        lastP = lineP;
    }
    return lastP != nullptr ? lastP->GetDate() : prmDate;
}

HCDateEx PDCalendar::GetBackwardClosestDate(const HCDateEx& prmDate) const
{
    const PDCalendarLines* firstP = nullptr;
    for (auto pos = linePV_.rbegin(); pos != linePV_.rend(); ++pos)
    {
        const PDCalendarLines* lineP = *pos;
        if (lineP->GetObjectStatus() == PD_REMOVED)
            continue;
        if (lineP->IsWorkingDay() && lineP->GetDate() <= prmDate)
            return lineP->GetDate();
        firstP = lineP;
    }
    return firstP != nullptr ? firstP->GetDate() : prmDate;
}

PDCalendarLines* PDCalendar::FindCalendarLine(const HCDateEx& prmDate) const
{
    return PDRelation::FindActive(linePV_,
                                  [&](const PDCalendarLines* lineP) { return lineP->GetDate() == prmDate; });
}

bool PDCalendar::RemoveCalendarLine(PDCalendarLines* prmLineP, const bool& all)
{
    // The line may be null only with all set, which is how Unlink calls it.
    if (!all && !PD_ASSERT(prmLineP != NULL))
        return false;
    return PDRelation::Remove(this, linePV_, prmLineP, all);
}

bool PDCalendar::RemoveProductionCell(PDProductionCell* prmCellP)
{
    return PDRelation::Erase(productionCellPV_, prmCellP);
}

void PDCalendar::WriteDumpLine(std::wostream& prmStream) const
{
    PDDumpLine(prmStream).Quoted(code_);
}
