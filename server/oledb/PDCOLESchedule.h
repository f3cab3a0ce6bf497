#pragma once
// Loads the schedules of the production kanbans, each with the line balance it names on its cell,
// and sums each kanban's completed quantity over its schedules.
#include "oledb/PDCOLEClass.h"

class PDCOLESchedule : public PDCOLEClass
{
public:
    PDCOLESchedule(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks) override;
};
