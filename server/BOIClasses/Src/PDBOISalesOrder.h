#pragma once
// Loads the sales order lines and builds the sales-order index.
#include "PDBOIClass.h"

class PDBOISalesOrder : public PDBOIClass
{
public:
    PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
    void EndLoad() override;
};
