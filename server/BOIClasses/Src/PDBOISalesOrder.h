#pragma once
// Loads the sales order lines and builds the sales-order index; follows their change list.
#include "PDBOIClass.h"

class PDBOISalesOrder : public PDBOIClass
{
public:
    PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
    const NetListPlan* GetNetListPlan() const override;
};
