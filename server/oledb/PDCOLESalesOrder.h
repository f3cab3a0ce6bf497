#pragma once
// Loads the sales order lines and builds the sales-order index.
#include "oledb/PDCOLEClass.h"

class PDCOLESalesOrder : public PDCOLEClass
{
public:
    PDCOLESalesOrder(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    void EndLoad() override;
};
