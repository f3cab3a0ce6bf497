/*
 * Links a cell assignment to its production cell through PDRelation::Set, with the cell's
 * assignment list and removal method.
 */
#include "PDCellAssignments.h"

#include "PDProductionCell.h"
#include "PDRelation.h"

bool PDCellAssignments::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetCellAssignmentPV,
                           &PDProductionCell::RemoveCellAssignment);
}
