/*
 * Builds one resource object from each resource record, holding the staffing of a production cell:
 * its cell, a sequence number, effective and expiry dates, flow-line and operator counts and a
 * percentage. No index is built and no change list is followed, so these objects change only
 * through a new load.
 */
#include "PDBOIResource.h"

#include "PDProductionCell.h"
#include "PDResources.h"

PDBOIResource::PDBOIResource(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdResources.ResourcesManager", 115, 101, 121)
{
}

PDObj* PDBOIResource::NewObject(const bool& prmReuse)
{
    return MakeObject<PDResources>(prmReuse);
}

std::vector<Variant> PDBOIResource::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(9)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOIResource::LoadRecord(IDispatch* prmRecordP)
{
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, 143));
    const int32_t sequenceNumber = PDBOIDispatch::Long(prmRecordP, 113);
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, 128);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, 127);
    const int32_t flowLines = PDBOIDispatch::Long(prmRecordP, 145);
    const int32_t operators = PDBOIDispatch::Long(prmRecordP, 146);
    const HCDouble percentage(PDBOIDispatch::Real(prmRecordP, 114));
    // Every field is read and the cell resolved before the object is created, so a read that
    // throws adds nothing to the model.
    std::unique_ptr<PDResources> resourceP = NewRecordObject<PDResources>();
    resourceP->SetProductionCellP(cellP);
    resourceP->SetSequenceNumber(static_cast<uint32_t>(sequenceNumber));
    resourceP->SetEffectiveDate(effective);
    resourceP->SetExpiryDate(expiry);
    resourceP->SetNumberOfFlowlines(static_cast<uint32_t>(flowLines));
    resourceP->SetNumberOfOperators(static_cast<uint32_t>(operators));
    resourceP->SetPercentage(percentage);
    AddRecordObject(std::move(resourceP));
}
