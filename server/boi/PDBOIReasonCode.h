#pragma once
// Loads every ERP remark as a reason code and builds the reason-code index; follows the remarks'
// change list.
#include "boi/PDBOIIndexedLoader.h"
#include "model/PDReasonCode.h"

class PDBOIReasonCode : public PDBOIIndexedLoader<PDReasonCode>
{
public:
    PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId);

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
