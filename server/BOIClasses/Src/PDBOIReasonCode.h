#pragma once
// Loads every ERP remark as a reason code and builds the reason-code index.
#include "PDBOIClass.h"

class PDBOIReasonCode : public PDBOIClass
{
public:
    PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
};
