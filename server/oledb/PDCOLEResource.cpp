/*
 * Builds one PDResources per row, keyed by cell and sequence number, for a cell that must already
 * be loaded. It reads optional effective and expiry dates, counts of flow lines and operators, and
 * a percentage. The cell is set on the object directly, with no separate link step.
 */
#include "oledb/PDCOLEResource.h"

#include "model/PDProductionCell.h"
#include "model/PDResources.h"

PDCOLEResource::PDCOLEResource(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"Resource", L"TODO")
{
    SetKeyColumns({L"cell", L"seqn"});
    SetMessagePrefix(L"Error loading Resource Info, ");
}

PDObj* PDCOLEResource::NewObject(const bool& prmReuse)
{
    return MakeObject<PDResources>(prmReuse);
}

PDCOLEClass::RowResult PDCOLEResource::LoadRow()
{
    std::unique_ptr<PDResources> resourceP = NewRowObject<PDResources>();
    const HCString cellCode = ReadText(L"cell");
    // The cell code is also kept to name the row in the date conversion messages below.
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    resourceP->SetSequenceNumber(static_cast<uint32_t>(ReadInteger(L"seqn")));
    ReadOptionalDate(L"efdt", false, *resourceP, &PDResources::SetEffectiveDate,
                     L"Unable to convert Start Date:", cellCode, true);
    ReadOptionalDate(L"exdt", true, *resourceP, &PDResources::SetExpiryDate, L"Unable to convert End Date :",
                     cellCode, false);
    resourceP->SetNumberOfFlowlines(static_cast<uint32_t>(ReadInteger(L"nofl")));
    resourceP->SetNumberOfOperators(static_cast<uint32_t>(ReadInteger(L"noop")));
    resourceP->SetPercentage(ReadSingleReal(L"perc"));
    resourceP->SetProductionCellP(cellP);
    AddRowObject(std::move(resourceP));
    return PD_COLE_NEXT_ROW;
}
