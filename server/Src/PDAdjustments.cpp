/*
 * Links an adjustment to its production cell through PDRelation::Set, handing it the cell's
 * adjustment list and removal method, and returns its result.
 */
#include "PDAdjustments.h"

#include "PDProductionCell.h"
#include "PDRelation.h"

bool PDAdjustments::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetAdjustmentPV,
                           &PDProductionCell::RemoveAdjustment);
}
