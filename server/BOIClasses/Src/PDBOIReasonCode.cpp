#include "PDBOIReasonCode.h"

#include "PDDatabase.h"
#include "PDReasonCode.h"

PDBOIReasonCode::PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvcomRemarks.RemarksManager", 118, 101, 124)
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
    const HCString code = PDBOIDispatch::Text(prmRecordP, 123, DISPATCH_PROPERTYGET);
    const HCString description = PDBOIDispatch::Text(prmRecordP, 105, DISPATCH_PROPERTYGET);
    std::unique_ptr<PDReasonCode> reasonCodeP = NewRecordObject<PDReasonCode>();
    reasonCodeP->SetCode(code);
    reasonCodeP->SetDescription(description);
    AddRecordObject(std::move(reasonCodeP));
}

void PDBOIReasonCode::EndLoad()
{
    GetDatabaseP()->BuildReasonCodeIndex(this);
}
