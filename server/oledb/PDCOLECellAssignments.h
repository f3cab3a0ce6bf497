#pragma once
// Loads the items assigned to each cell over a date range.
#include "oledb/PDCOLEClass.h"

class PDCOLECellAssignments : public PDCOLEClass
{
public:
    PDCOLECellAssignments(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks) override;
};
