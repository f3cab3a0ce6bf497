#pragma once
// Loads the items and builds the item index.
#include "oledb/PDCOLEClass.h"

class PDCOLEItem : public PDCOLEClass
{
public:
    PDCOLEItem(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void EndLoad() override;
};
