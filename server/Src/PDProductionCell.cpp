#include "PDProductionCell.h"

#include "PDAdjustments.h"
#include "PDCalendar.h"
#include "PDCellAssignments.h"
#include "PDLog.h"
#include "PDProductionKanban.h"
#include "PDRelation.h"
#include "PDResources.h"

#define PD_SOURCE L"Src/PDProductionCell"

void PDProductionCell::Unlink()
{
    RemoveAdjustment(nullptr, true);
    RemoveCellAssignment(nullptr, true);
    RemoveResource(nullptr, true);
    RemoveProductionKanban(nullptr, true);
}

bool PDProductionCell::SetCalendarP(PDCalendar* prmCalendarP)
{
    return PDRelation::Set(this, calendarP_, prmCalendarP, &PDCalendar::GetProductionCellPV,
                           &PDCalendar::RemoveProductionCell);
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

bool PDProductionCell::RemoveProductionKanban(PDProductionKanban* prmKbP, const bool& all)
{
    if (!all && !PD_ASSERT(prmKbP != NULL))
        return false;
    return PDRelation::Remove(this, productionKanbanPV_, prmKbP, all);
}
