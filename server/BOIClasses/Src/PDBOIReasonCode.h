#pragma once
// Loads every ERP remark as a reason code and builds the reason-code index; follows the remarks'
// change list.
#include "PDBOIClass.h"

class PDBOIReasonCode : public PDBOIClass
{
public:
    PDBOIReasonCode(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
    const NetListPlan* GetNetListPlan() const override;
};
