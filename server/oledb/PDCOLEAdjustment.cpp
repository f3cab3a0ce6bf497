/*
 * Loads the capacity adjustments of the cells, one object per row. Each row must name a loaded
 * production cell and hold a date, and its type, duration and time unit are read as they stand.
 */
#include "oledb/PDCOLEAdjustment.h"

#include "model/PDAdjustments.h"
#include "model/PDProductionCell.h"

PDCOLEAdjustment::PDCOLEAdjustment(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"Adjustment", L"TODO")
{
    SetKeyColumns({L"cell", L"date"});
    SetMessagePrefix(L"Error loading Adjustment Info, ");
}

PDObj* PDCOLEAdjustment::NewObject(const bool& prmReuse)
{
    return MakeObject<PDAdjustments>(prmReuse);
}

PDCOLEClass::RowResult PDCOLEAdjustment::LoadRow()
{
    std::unique_ptr<PDAdjustments> adjustmentP = NewRowObject<PDAdjustments>();
    const HCString cellCode = ReadText(L"cell");
    // An unknown cell throws and ends the load, so the cells must be loaded before this class.
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    // A NULL date is refused, and the message names the row's cell.
    adjustmentP->SetDate(
        ReadRequiredDate(L"date", PD_COLE_NULL_REFUSED, L"Unable to convert Date:", cellCode, false));
    adjustmentP->SetAdjustmentType(ReadInteger(L"adty"));
    adjustmentP->SetDuration(ReadReal(L"dutn"));
    adjustmentP->SetTimeUnit(ReadInteger(L"tunt"));
    adjustmentP->SetProductionCellP(cellP);
    AddRowObject(std::move(adjustmentP));
    return PD_COLE_NEXT_ROW;
}
