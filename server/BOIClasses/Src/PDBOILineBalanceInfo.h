#pragma once
// Loads the line balances of the production cells; on a multi-model cell every line balance
// belongs to an item.
#include "PDBOIClass.h"

class PDBOILineBalanceInfo : public PDBOIClass
{
public:
    PDBOILineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;
};
