/*
 * Ties a cell assignment to its production cell and writes it as one dump line.
 */
#include "model/PDCellAssignments.h"

#include "model/PDDumpLine.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#define PD_SOURCE L"Src/PDCellAssignments"

bool PDCellAssignments::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetCellAssignmentPV,
                           &PDProductionCell::RemoveCellAssignment);
}

void PDCellAssignments::WriteDumpLine(std::wostream& prmStream) const
{
    // The cell id and item code lead as quoted strings and stand empty when PD_ASSERT finds either
    // missing; sequence, dates, extra time and unit follow.
    PDDumpLine(prmStream)
        .Quoted(PD_ASSERT(productionCellP_ != NULL) ? productionCellP_->GetCellId() : HCString())
        .Whole(sequenceNumber_)
        .Quoted(PD_ASSERT(itemP_ != NULL) ? itemP_->GetCode() : HCString())
        .Date(effectiveDate_)
        .Date(expiryDate_)
        .Real(extraTime_)
        .Whole(timeUnit_);
}
