/*
 * Gathers everything one kanban change touches and gives all of it a single stamp. Each Kanban,
 * Day or Cell call first pushes stamp_ past the noted object's current stamp through After, then
 * keeps a pointer to the object. Stamp reads the stamp once and writes it into every noted kanban,
 * cell day and cell, so all notes must come before it.
 */
#include "model/PDKanbanChange.h"

#include "model/PDFunctions.h"
#include "model/PDKanban.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"

#include <algorithm>

PDKanbanChange::PDKanbanChange(PDDatabase* prmDatabaseP) : stamp_(prmDatabaseP) {}

PDKanbanChange::PDKanbanChange(PDDatabase* prmDatabaseP, const PDProductionCell* prmBoardCellP,
                               const HCDateTimeEx& prmReceived)
    : stamp_(prmDatabaseP, prmBoardCellP, prmReceived)
{
}

PDKanbanChange::PDKanbanChange(const PDChangeStamp& prmStamp) : stamp_(prmStamp) {}

PDKanbanChange PDKanbanChange::Learned(PDDatabase* prmDatabaseP)
{
    return PDKanbanChange(PDChangeStamp::Learned(prmDatabaseP));
}

void PDKanbanChange::Shown(PDProductionKanban& prmKanban)
{
    Kanban(prmKanban);
    HCDateEx today;
    GetCurrentDate(today);
    for (const PDSchedule* scheduleP : prmKanban.GetSchedulePV())
    {
        // Removed or closed schedules mark no day; an open schedule dated before today marks
        // today's day instead.
        if (!scheduleP->IsRemoved() && scheduleP->IsOpen())
            Day(scheduleP->GetProductionCellP(), std::max(scheduleP->GetDate(), today));
    }
    if (prmKanban.IsOnHold())
        Cell(prmKanban.GetProductionCellP());
}

void PDKanbanChange::Kanban(PDKanban& prmKanban)
{
    stamp_.After(prmKanban.GetLastUpdate());
    kanbans_.push_back(&prmKanban);
}

void PDKanbanChange::Day(PDProductionCell* prmCellP, const HCDateEx& prmDate)
{
    if (prmCellP == nullptr || prmDate == HCDateEx::minimum)
        return;
    stamp_.After(prmCellP->GetDayTimeStamp(prmDate));
    days_.emplace_back(prmCellP, prmDate);
}

void PDKanbanChange::Cell(PDProductionCell* prmCellP)
{
    if (prmCellP == nullptr)
        return;
    stamp_.After(prmCellP->GetCellTimeStamp());
    cells_.push_back(prmCellP);
}

const HCDateTimeEx& PDKanbanChange::Stamp()
{
    const HCDateTimeEx& now = stamp_.Get();
    for (PDKanban* kanbanP : kanbans_)
        kanbanP->SetLastUpdate(now);
    for (const auto& [cellP, date] : days_)
        cellP->SetDayTimeStamp(date, now);
    for (PDProductionCell* cellP : cells_)
        cellP->SetCellTimeStamp(now);
    return now;
}

HCDateTimeEx PDKanbanChange::StampForBoard()
{
    // Stamp still runs for its writes, but its answer is replaced by what HandBack gives.
    Stamp();
    return stamp_.HandBack();
}
