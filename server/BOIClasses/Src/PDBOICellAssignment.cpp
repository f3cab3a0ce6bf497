/*
 * Loads the cell-assignment records from the ERP manager. Each record names a production cell, a
 * sequence number, an item, an effective and expiry window, an extra time and its unit. LoadRecord
 * finds the cell and the item first, so a record that names an unknown partner raises before any
 * object exists.
 */
#include "PDBOICellAssignment.h"

#include "PDCellAssignments.h"
#include "PDProductionCell.h"

PDBOICellAssignment::PDBOICellAssignment(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdCellAssignments.CellAssignmentsManager", 115, 101, 121)
{
}

PDObj* PDBOICellAssignment::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCellAssignments>(prmReuse);
}

std::vector<Variant> PDBOICellAssignment::QueryArguments() const
{
    // The query bounds come in from/to pairs: each empty text with its run of z's spans every
    // code, and 0 to 32767 spans every sequence number.
    return {Variant(L""),    Variant(Zs(9)),      Variant(L""),
            Variant(Zs(47)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOICellAssignment::LoadRecord(IDispatch* prmRecordP)
{
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, 139));
    const int32_t sequenceNumber = PDBOIDispatch::Long(prmRecordP, 111);
    PDItem* itemP = RequireItem(PDBOIDispatch::Text(prmRecordP, 119));
    // A missing or unparsable date becomes the open start here; the expiry on the next line
    // becomes the open end the same way.
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, 124);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, 121);
    const HCDouble extraTime(PDBOIDispatch::Real(prmRecordP, 138));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, 122);
    std::unique_ptr<PDCellAssignments> assignmentP = NewRecordObject<PDCellAssignments>();
    assignmentP->SetProductionCellP(cellP);
    assignmentP->SetSequenceNumber(static_cast<uint32_t>(sequenceNumber));
    assignmentP->SetItemP(itemP);
    assignmentP->SetEffectiveDate(effective);
    assignmentP->SetExpiryDate(expiry);
    assignmentP->SetExtraTime(extraTime);
    assignmentP->SetTimeUnit(timeUnit);
    AddRecordObject(std::move(assignmentP));
}
