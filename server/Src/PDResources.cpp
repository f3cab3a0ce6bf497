/*
 * Links a resources record to its production cell through PDRelation and writes it as one dump
 * line: cell id, sequence number, date range, flow lines, operators and percentage.
 */
#include "PDResources.h"

#include "PDDumpLine.h"
#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDRelation.h"

#define PD_SOURCE L"Src/PDResources"

bool PDResources::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetResourcePV,
                           &PDProductionCell::RemoveResource);
}

void PDResources::WriteDumpLine(std::wostream& prmStream) const
{
    PDDumpLine(prmStream)
        .Quoted(PD_ASSERT(productionCellP_ != NULL) ? productionCellP_->GetCellId() : HCString())
        .Whole(sequenceNumber_)
        .Date(effectiveDate_)
        .Date(expiryDate_)
        .Whole(numberOfFlowlines_)
        .Whole(numberOfOperators_)
        .Real(percentage_);
}
