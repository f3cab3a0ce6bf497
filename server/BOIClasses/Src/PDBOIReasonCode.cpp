/*
 * Builds one reason code, holding its code and description, from each remark record the remarks
 * manager returns, then builds the database's reason-code index once the load ends. The
 * change-list plan names reco as the key column and dsca as the value column. Notifications of
 * that list reach ApplyNotification, which finds the reason code by its code and has ApplyChange
 * create, remove or update it. The index is kept in step without a rebuild: a created code is
 * indexed at once, and a removed one leaves the index before the database drops it.
 */
#include "PDBOIReasonCode.h"

#include "PDDatabase.h"
#include "PDReasonCode.h"

#include "erp/dispids/Remarks.h"

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOIReasonCode"

PDBOIReasonCode::PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomRemarks.RemarksManager", D::Remarks::BusComponent,
                 D::Remarks::Load, D::Remarks::End)
{
}

PDObj* PDBOIReasonCode::NewObject(const bool& prmReuse)
{
    return MakeObject<PDReasonCode>(prmReuse);
}

std::vector<Variant> PDBOIReasonCode::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(3))};
}

void PDBOIReasonCode::LoadRecord(IDispatch* prmRecordP)
{
    // Every remark is a reason code of the model, whatever its type.
    const HCString code = PDBOIDispatch::Text(prmRecordP, D::Remarks::reco, DISPATCH_PROPERTYGET);
    const HCString description = PDBOIDispatch::Text(prmRecordP, D::Remarks::dsca, DISPATCH_PROPERTYGET);
    std::unique_ptr<PDReasonCode> reasonCodeP = NewRecordObject<PDReasonCode>();
    reasonCodeP->SetCode(code);
    reasonCodeP->SetDescription(description);
    AddRecordObject(std::move(reasonCodeP));
}

// Indexes every reason code this loader added in one pass. After the load, ApplyNotification only
// adds single entries to this index or takes them away.
void PDBOIReasonCode::EndLoad()
{
    GetDatabaseP()->BuildReasonCodeIndex(this);
}

const PDBOIClass::NetListPlan* PDBOIReasonCode::GetNetListPlan() const
{
    // Static, so the returned pointer stays valid for as long as the program runs. Rows are
    // selected by a text range on reco, keyed by reco and carry dsca as their only value.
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

void PDBOIReasonCode::ApplyNotification(PDNotification* prmNotificationP)
{
    // The key field reco alone identifies a reason code, so every callback below works on this one
    // code.
    const HCString code = FieldText(prmNotificationP->GetKeyFields(), L"reco");
    PDDatabase* databaseP = GetDatabaseP();
    ApplyChange(*prmNotificationP, {.find = [&]() -> PDObj* { return databaseP->FindReasonCode(code); },
                                    .create = [&]() -> PDObj*
                                    {
                                        std::unique_ptr<PDReasonCode> newP = NewRecordObject<PDReasonCode>();
                                        PDReasonCode* reasonCodeP = newP.get();
                                        reasonCodeP->SetCode(code);
                                        AddRecordObject(std::move(newP));
                                        // IndexReasonCode answering false leads to a full build
                                        // over this loader's objects, which now include the new
                                        // one, but only when no index exists at all. An existing
                                        // index that refuses the code is left as it is.
                                        if (!databaseP->IndexReasonCode(reasonCodeP) &&
                                            databaseP->GetReasonCodeIndexP() == nullptr)
                                            databaseP->BuildReasonCodeIndex(this);
                                        return reasonCodeP;
                                    },
                                    .remove =
                                        [&](PDObj& prmObj)
                                    {
                                        // The index entry goes before the object, so the index
                                        // never names an object the database has already removed.
                                        databaseP->UnindexReasonCode(code);
                                        databaseP->RemoveObject(&prmObj);
                                    },
                                    .update =
                                        [&](PDObj& prmObj)
                                    {
                                        // Only a row that carries dsca touches the description; a
                                        // row without it leaves the stored text as it was.
                                        if (prmNotificationP->HasValueField(L"dsca"))
                                            static_cast<PDReasonCode&>(prmObj).SetDescription(
                                                FieldText(prmNotificationP->GetValueFields(), L"dsca"));
                                    },
                                    .followUp = nullptr,
                                    .source = PD_SOURCE,
                                    .missingLine = 180,
                                    .defaultLine = 195});
}
