/*
 * Links an adjustment to its production cell through PDRelation and writes it as one dump line.
 */
#include "model/PDAdjustments.h"

#include "model/PDDumpLine.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#define PD_SOURCE L"Src/PDAdjustments"

bool PDAdjustments::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetAdjustmentPV,
                           &PDProductionCell::RemoveAdjustment);
}

void PDAdjustments::WriteDumpLine(std::wostream& prmStream) const
{
    // Fields go out as date, type, duration, unit, then the cell id bare; if PD_ASSERT finds no
    // cell, an empty string takes the id's place.
    PDDumpLine(prmStream)
        .Date(date_)
        .Whole(adjustmentType_)
        .Real(duration_)
        .Whole(timeUnit_)
        .Bare(PD_ASSERT(productionCellP_ != NULL) ? productionCellP_->GetCellId() : HCString());
}
