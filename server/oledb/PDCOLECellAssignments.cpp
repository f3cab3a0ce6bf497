/*
 * Loads the items assigned to each cell. Because this class builds rows in parallel, LoadRow may
 * run on a worker thread. The cell therefore travels as a link in RowLinks instead of being set on
 * the object, and LinkRowObject sets it when the row is committed, after the duplicate-key check.
 */
#include "oledb/PDCOLECellAssignments.h"

#include "model/PDCellAssignments.h"
#include "model/PDProductionCell.h"

PDCOLECellAssignments::PDCOLECellAssignments(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"CellAssignment", L"TODO")
{
    SetKeyColumns({L"cell", L"item", L"seqn"});
}

PDObj* PDCOLECellAssignments::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCellAssignments>(prmReuse);
}

PDCOLEClass::RowResult PDCOLECellAssignments::LoadRow()
{
    std::unique_ptr<PDCellAssignments> assignmentP = NewRowObject<PDCellAssignments>();
    const HCString cellCode = ReadText(L"cell");
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    assignmentP->SetSequenceNumber(static_cast<uint32_t>(ReadInteger(L"seqn")));
    PDItem* itemP = RequireItem(ReadText(L"item"));
    // The effective date is read with a closed end and the expiry date with an open end, as the
    // true argument of the second call gives.
    ReadOptionalDate(L"efdt", false, *assignmentP, &PDCellAssignments::SetEffectiveDate,
                     L"Unable to convert Start Date for cell assignment:", cellCode, false);
    ReadOptionalDate(L"exdt", true, *assignmentP, &PDCellAssignments::SetExpiryDate,
                     L"Unable to convert End Date for cell assignment:", cellCode, false);
    assignmentP->SetExtraTime(ReadReal(L"stme"));
    assignmentP->SetTimeUnit(ReadInteger(L"tunt"));
    assignmentP->SetItemP(itemP);
    AddRowObject(std::move(assignmentP), {cellP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLECellAssignments::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    // firstP is the cell that LoadRow passed to AddRowObject for this object.
    static_cast<PDCellAssignments&>(prmObj).SetProductionCellP(
        static_cast<PDProductionCell*>(prmLinks.firstP));
}
