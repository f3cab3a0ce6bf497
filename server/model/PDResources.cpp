/*
 * Links a staffing record to its production cell through the shared relation setter, and writes
 * the record as one dump line: cell id, sequence number, both dates, flow lines, operators and
 * percentage.
 */
#include "model/PDResources.h"

#include "model/PDDumpLine.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#define PD_SOURCE L"Src/PDResources"

bool PDResources::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetResourcePV,
                           &PDProductionCell::RemoveResource);
}

void PDResources::WriteDumpLine(std::wostream& prmStream) const
{
    // When the cell assertion fails, an empty quoted id is written in place of the cell id.
    PDDumpLine(prmStream)
        .Quoted(PD_ASSERT(productionCellP_ != NULL) ? productionCellP_->GetCellId() : HCString())
        .Whole(sequenceNumber_)
        .Date(effectiveDate_)
        .Date(expiryDate_)
        .Whole(numberOfFlowlines_)
        .Whole(numberOfOperators_)
        .SingleReal(percentage_);
}
