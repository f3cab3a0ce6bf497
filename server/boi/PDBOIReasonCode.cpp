/*
 * Loads each ERP remark as a reason code and applies the remarks' change list to the model's
 * reason codes. The index plan keys every lookup, key assignment and unindexing on the notified
 * "reco" text, and its update copies only the description. LoadRecord builds one reason code per
 * loaded record, and GetNetListPlan describes table "kvcom001" for the change list.
 */
#include "boi/PDBOIReasonCode.h"

#include "model/PDDatabase.h"
#include "model/PDReasonCode.h"

#include "erp/dispids/Remarks.h"

namespace D = ErpDispid;

namespace
{
// Each lambda reads the key through FieldText on the notification's key map. As a result, find,
// setKey and unindex agree on the same "reco" text for one notification.
constexpr PDBOIReasonCode::IndexPlan theIndexPlan{
    .find = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { return prmDatabase.FindReasonCode(PDBOIClass::FieldText(prmKeys, L"reco")); },
    .setKey = [](PDReasonCode& prmReasonCode, const PDNotification::FieldMap& prmKeys)
    { prmReasonCode.SetCode(PDBOIClass::FieldText(prmKeys, L"reco")); },
    .unindex = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { prmDatabase.UnindexReasonCode(PDBOIClass::FieldText(prmKeys, L"reco")); },
    .index = {&PDDatabase::IndexReasonCode, &PDDatabase::GetReasonCodeIndexP,
              &PDDatabase::BuildReasonCodeIndex},
    .update =
        [](PDReasonCode& prmReasonCode, const PDNotification& prmNotification)
    {
        // A notification that carries no "dsca" value leaves the description as it was. The field
        // is never blanked because it is absent.
        if (prmNotification.HasValueField(L"dsca"))
            prmReasonCode.SetDescription(PDBOIClass::FieldText(prmNotification.GetValueFields(), L"dsca"));
    },
    .checks = {L"BOIClasses/Src/PDBOIReasonCode", 180, 195}};
} // namespace

PDBOIReasonCode::PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIIndexedLoader(prmMetaP, prmClsId, L"Q77bkvcomRemarks.RemarksManager", D::Remarks::BusComponent,
                         D::Remarks::Load, D::Remarks::End, theIndexPlan)
{
}

std::vector<Variant> PDBOIReasonCode::QueryArguments() const
{
    // The width 3 here matches the TextRange(L"reco", 3) key range in the net-list plan below.
    return {Variant(L""), Variant(Zs(3))};
}

void PDBOIReasonCode::LoadRecord(IDispatch* prmRecordP)
{
    // Every remark is a reason code of the model, whatever its type.
    const HCString code = PDBOIDispatch::Text(prmRecordP, D::Remarks::reco, DISPATCH_PROPERTYGET);
    const HCString description = PDBOIDispatch::Text(prmRecordP, D::Remarks::dsca, DISPATCH_PROPERTYGET);
    // Both fields are read from the record before the object is made. The object is then filled
    // and handed to AddRecordObject, which takes ownership through the moved unique_ptr.
    std::unique_ptr<PDReasonCode> reasonCodeP = NewRecordObject<PDReasonCode>();
    reasonCodeP->SetCode(code);
    reasonCodeP->SetDescription(description);
    AddRecordObject(std::move(reasonCodeP));
}

const PDBOIClass::NetListPlan* PDBOIReasonCode::GetNetListPlan() const
{
    // The plan is a function-local static, built once on first call, so the returned pointer stays
    // valid for the rest of the program.
    static const NetListPlan plan{L"kvcom001",
                                  D::Remarks::ChangeList,
                                  D::Remarks::RowAction,
                                  D::Remarks::RowCompanion,
                                  {TextRange(L"reco", 3)},
                                  {{L"reco", D::Remarks::recoSecond}},
                                  {{L"dsca", D::Remarks::dscaSecond}},
                                  {},
                                  false,
                                  // A loaded record answers both by property get.
                                  {{L"reco", D::Remarks::reco, ColumnType::Text, DISPATCH_PROPERTYGET},
                                   {L"dsca", D::Remarks::dsca, ColumnType::Text, DISPATCH_PROPERTYGET}}};
    return &plan;
}
