#pragma once
// Loads the staffing of each cell over a date range.
#include "oledb/PDCOLEClass.h"

class PDCOLEResource : public PDCOLEClass
{
public:
    PDCOLEResource(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
};
