/*
 * Loads the items assigned to each production cell, with sequence number, validity dates, extra
 * time and time unit, and applies change-list rows to them. A loaded record needs its cell and
 * item already in the model. A notification is keyed by cell, item code and sequence number: the
 * cell must exist, the assignment is looked up among the cell's active assignments, and an insert
 * first asks PDRelation::Reactivate for a matching one before resolving the item and making a new
 * assignment. Value fields are then written through the update step.
 */
#include "boi/PDBOICellAssignment.h"

#include "model/PDCellAssignments.h"
#include "model/PDDatabase.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"

#include "erp/dispids/CellAssignments.h"

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOICellAssignment"

PDBOICellAssignment::PDBOICellAssignment(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdCellAssignments.CellAssignmentsManager",
                 D::CellAssignments::BusComponent, D::CellAssignments::Load, D::CellAssignments::End)
{
}

PDObj* PDBOICellAssignment::NewObject(const bool& prmReuse)
{
    return MakeObject<PDCellAssignments>(prmReuse);
}

std::vector<Variant> PDBOICellAssignment::QueryArguments() const
{
    return {Variant(L""),    Variant(Zs(9)),      Variant(L""),
            Variant(Zs(47)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOICellAssignment::LoadRecord(IDispatch* prmRecordP)
{
    // During a load, cell and item lookups try the loader's remembered last cell and item before
    // the database, and an unknown cell or item throws PDException with its code.
    PDProductionCell* cellP =
        RequireProductionCell(PDBOIDispatch::Text(prmRecordP, D::CellAssignments::cell));
    const int32_t sequenceNumber = PDBOIDispatch::Long(prmRecordP, D::CellAssignments::seqn);
    PDItem* itemP = RequireItem(PDBOIDispatch::Text(prmRecordP, D::CellAssignments::item));
    // A date that does not convert is logged and the record kept with the earliest effective or
    // latest expiry date, and a date GivesNoDate rejects is replaced the same way, leaving the
    // assignment open at that end.
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, D::CellAssignments::efdt);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, D::CellAssignments::exdt);
    const HCDouble extraTime(PDBOIDispatch::Real(prmRecordP, D::CellAssignments::stme));
    const int32_t timeUnit = PDBOIDispatch::Long(prmRecordP, D::CellAssignments::tunt);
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

const PDBOIClass::NetListPlan* PDBOICellAssignment::GetNetListPlan() const
{
    // Keys are cell, item and sequence number; both dates are OptionalDate columns, so a bad date
    // in a change row is logged and not carried instead of passing the whole row over.
    static const NetListPlan plan{L"kvpcd004",
                                  D::CellAssignments::ChangeList,
                                  D::CellAssignments::RowAction,
                                  D::CellAssignments::RowCompanion,
                                  {TextRange(L"cell", 9), TextRange(L"item", 47), NumberRange(L"seqn")},
                                  {{L"cell", D::CellAssignments::cell},
                                   {L"item", D::CellAssignments::item},
                                   {L"seqn", D::CellAssignments::seqn, ColumnType::Long}},
                                  {{L"efdt", D::CellAssignments::efdt, ColumnType::OptionalDate},
                                   {L"exdt", D::CellAssignments::exdt, ColumnType::OptionalDate},
                                   {L"stme", D::CellAssignments::stme, ColumnType::Real},
                                   {L"tunt", D::CellAssignments::tunt, ColumnType::Long}}};
    return &plan;
}

void PDBOICellAssignment::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCString itemCode = FieldText(keys, L"item");
    // Made unsigned like the stored sequence numbers, so the key lambda compares like with like.
    const auto sequenceNumber = static_cast<uint32_t>(FieldLong(keys, L"seqn"));
    // An unknown cell is logged against this source and the notification dropped.
    PDProductionCell* cellP = FindNotifiedCell(*prmNotificationP, PD_SOURCE, __LINE__);
    if (cellP == nullptr)
        return;
    // An assignment without item matches no item code.
    const auto ofKey = [&](const PDCellAssignments* prmAssignmentP)
    {
        const PDItem* itemP = prmAssignmentP->GetItemP();
        return itemP != nullptr && itemP->GetCode() == itemCode &&
               prmAssignmentP->GetSequenceNumber() == sequenceNumber;
    };
    ApplyChange(
        *prmNotificationP,
        {.find = [&]() -> PDObj* { return PDRelation::FindActive(cellP->GetCellAssignmentPV(), ofKey); },
         .create = [&]() -> PDObj*
         {
             if (PDCellAssignments* reactivatedP =
                     PDRelation::Reactivate(cellP, cellP->GetCellAssignmentPV(), ofKey))
                 return reactivatedP;
             PDItem* itemP = FindOrLoadItem(itemCode);
             std::unique_ptr<PDCellAssignments> newP = NewRecordObject<PDCellAssignments>();
             PDCellAssignments* assignmentP = newP.get();
             assignmentP->SetProductionCellP(cellP);
             assignmentP->SetItemP(itemP);
             // Dates, extra time and unit are left to the update step, which ApplyChange runs
             // right after create and which writes only the fields the row carries.
             assignmentP->SetSequenceNumber(sequenceNumber);
             AddRecordObject(std::move(newP));
             return assignmentP;
         },
         .remove = nullptr,
         .update =
             [&](PDObj& prmObj)
         {
             auto& assignment = static_cast<PDCellAssignments&>(prmObj);
             if (prmNotificationP->HasValueField(L"efdt"))
                 assignment.SetEffectiveDate(FieldEffectiveDate(values, L"efdt"));
             if (prmNotificationP->HasValueField(L"exdt"))
                 assignment.SetExpiryDate(FieldExpiryDate(values, L"exdt"));
             if (prmNotificationP->HasValueField(L"stme"))
                 assignment.SetExtraTime(HCDouble(FieldReal(values, L"stme")));
             if (prmNotificationP->HasValueField(L"tunt"))
                 assignment.SetTimeUnit(FieldLong(values, L"tunt"));
         },
         .followUp = nullptr,
         .source = PD_SOURCE,
         .missingLine = __LINE__,
         .defaultLine = __LINE__});
}
