/*
 * Loads the resources of production cells from the ERP and follows their change list. Each loaded
 * record becomes a PDResources linked to its cell, with sequence number, effective and expiry
 * dates, flow lines, operators and percentage. A notification is matched within its cell's
 * resource list by sequence number, updated field by field, and the list is re-sorted through
 * SortResources.
 */
#include "boi/PDBOIResource.h"

#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDRelation.h"
#include "model/PDResources.h"

#include "erp/dispids/Resources.h"

namespace D = ErpDispid;

// Source text passed with __LINE__ to FindNotifiedCell and ApplyCellListChange.
#define PD_SOURCE L"BOIClasses/Src/PDBOIResource"

PDBOIResource::PDBOIResource(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdResources.ResourcesManager", D::Resources::BusComponent,
                 D::Resources::Load, D::Resources::End)
{
}

PDObj* PDBOIResource::NewObject(const bool& prmReuse)
{
    return MakeObject<PDResources>(prmReuse);
}

std::vector<Variant> PDBOIResource::QueryArguments() const
{
    // The text width 9 matches the cell key range TextRange(L"cell", 9) in the net-list plan.
    return {Variant(L""), Variant(Zs(9)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOIResource::LoadRecord(IDispatch* prmRecordP)
{
    // The cell and every field are read before the resource object exists. A resource is therefore
    // never half-filled by these reads.
    PDProductionCell* cellP = RequireProductionCell(PDBOIDispatch::Text(prmRecordP, D::Resources::cell));
    const int32_t sequenceNumber = PDBOIDispatch::Long(prmRecordP, D::Resources::seqn);
    const HCDateEx effective = ReadEffectiveDate(prmRecordP, D::Resources::efdt);
    const HCDateEx expiry = ReadExpiryDate(prmRecordP, D::Resources::exdt);
    const int32_t flowLines = PDBOIDispatch::Long(prmRecordP, D::Resources::nofl);
    const int32_t operators = PDBOIDispatch::Long(prmRecordP, D::Resources::noop);
    const HCDouble percentage(PDBOIDispatch::Real(prmRecordP, D::Resources::perc));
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

const PDBOIClass::NetListPlan* PDBOIResource::GetNetListPlan() const
{
    // The key is the cell text plus the sequence number. The two dates are optional, so a record
    // may lack either.
    static const NetListPlan plan{
        L"kvpcd002",
        D::Resources::ChangeList,
        D::Resources::RowAction,
        D::Resources::RowCompanion,
        {TextRange(L"cell", 9), {L"seqn", L"", L"9999999999"}},
        {{L"cell", D::Resources::cell}, {L"seqn", D::Resources::seqn, ColumnType::Long}},
        {{L"efdt", D::Resources::efdt, ColumnType::OptionalDate},
         {L"exdt", D::Resources::exdt, ColumnType::OptionalDate},
         {L"nofl", D::Resources::nofl, ColumnType::Long},
         {L"noop", D::Resources::noop, ColumnType::Long},
         {L"perc", D::Resources::perc, ColumnType::Real}}};
    return &plan;
}

void PDBOIResource::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const auto sequenceNumber = static_cast<uint32_t>(FieldLong(keys, L"seqn"));
    PDProductionCell* cellP = FindNotifiedCell(*prmNotificationP, PD_SOURCE, __LINE__);
    // With no cell found, the notification changes nothing here.
    if (cellP == nullptr)
        return;
    // Resources are told apart by sequence number alone, since the search runs only over this
    // cell's list.
    const auto ofKey = [&](const PDResources* prmResourceP)
    { return prmResourceP->GetSequenceNumber() == sequenceNumber; };
    ApplyCellListChange<PDResources>(
        *prmNotificationP, cellP, cellP->GetResourcePV(), ofKey,
        [&](PDResources& prmResource) { prmResource.SetSequenceNumber(sequenceNumber); },
        [&](PDResources& prmResource)
        {
            // Reports whether any present field actually changed. For example, a notification
            // carrying only nofl=3 leaves operators and percentage untouched, and returns true
            // only if SetNumberOfFlowlines reports a change.
            bool changed = false;
            // The |= operator does not short-circuit, so every field the notification carries is
            // applied even after an earlier one has already changed.
            if (prmNotificationP->HasValueField(L"nofl"))
                changed |=
                    prmResource.SetNumberOfFlowlines(static_cast<uint32_t>(FieldLong(values, L"nofl")));
            if (prmNotificationP->HasValueField(L"noop"))
                changed |=
                    prmResource.SetNumberOfOperators(static_cast<uint32_t>(FieldLong(values, L"noop")));
            if (prmNotificationP->HasValueField(L"perc"))
            {
                const HCDouble percentage(FieldReal(values, L"perc"));
                // The difference is taken before the set, because SetPercentage's result is not
                // used to report a change.
                changed |= Differs(prmResource.GetPercentage(), percentage);
                prmResource.SetPercentage(percentage);
            }
            return changed;
        },
        [&]() { cellP->SortResources(); }, PD_SOURCE, __LINE__);
}
