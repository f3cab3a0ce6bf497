/*
 * Loads capacity adjustments from the ERP manager and turns each record it returns into a
 * PDAdjustments object. BeginLoad fixes the time window, QueryArguments sends both ends of that
 * window as dates, and LoadRecord builds each object. BeginLoad must run before QueryArguments,
 * because the query reads the window that BeginLoad sets.
 */
#include "PDBOIAdjustment.h"

#include "PDAdjustments.h"
#include "PDProductionCell.h"

PDBOIAdjustment::PDBOIAdjustment(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdAdjustments.AdjustmentsManager", 115, 101, 121)
{
}

PDObj* PDBOIAdjustment::NewObject(const bool& prmReuse)
{
    return MakeObject<PDAdjustments>(prmReuse);
}

void PDBOIAdjustment::BeginLoad()
{
    // Fills both window fields that QueryArguments later formats.
    GetTimeWindow(windowStart_, windowEnd_);
}

std::vector<Variant> PDBOIAdjustment::QueryArguments() const
{
    // The ERP's answer to the bounds decides: the records are not compared with the window.
    return {Variant(L""), Variant(Zs(9)), Variant(windowStart_.AsString(L"%Y-%m-%d").str()),
            Variant(windowEnd_.AsString(L"%Y-%m-%d").str())};
}

void PDBOIAdjustment::LoadRecord(IDispatch* prmRecordP)
{
    // The cell is resolved before the other fields are read, so a record whose cell cannot be
    // resolved goes no further.
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, 132));
    const HCDateEx date = ReadDate(prmRecordP, 114);
    const int32_t type = PDBOIDispatch::Long(prmRecordP, 125);
    const HCDouble duration(PDBOIDispatch::Real(prmRecordP, 124));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, 117);
    // The new object takes each field as read; ownership passes to AddRecordObject at the end.
    std::unique_ptr<PDAdjustments> adjustmentP = NewRecordObject<PDAdjustments>();
    adjustmentP->SetProductionCellP(cellP);
    adjustmentP->SetDate(date);
    adjustmentP->SetAdjustmentType(type);
    adjustmentP->SetDuration(duration);
    adjustmentP->SetTimeUnit(timeUnit);
    AddRecordObject(std::move(adjustmentP));
}
