#pragma once
// Loads the line balances of the cells; on a multi-model cell each belongs to an item.
#include "oledb/PDCOLEClass.h"

class PDCOLELineBalanceInfo : public PDCOLEClass
{
public:
    PDCOLELineBalanceInfo(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks) override;
};
