#pragma once
// Loads the one-day capacity adjustments of the cells, all of them: no date window applies.
#include "oledb/PDCOLEClass.h"

class PDCOLEAdjustment : public PDCOLEClass
{
public:
    PDCOLEAdjustment(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
};
