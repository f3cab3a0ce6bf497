#pragma once
// Loads the sales order lines and builds the sales-order index; follows their change list.
#include "boi/PDBOIIndexedLoader.h"
#include "model/PDSalesOrder.h"

class PDBOISalesOrder : public PDBOIIndexedLoader<PDSalesOrder>
{
public:
    PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId);

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    const NetListPlan* GetNetListPlan() const override;
};
