#pragma once
// Loads the production kanbans with their items, sales order lines and cells.
#include "oledb/PDCOLEKanbanLoader.h"

class PDCOLEProductionKanban : public PDCOLEKanbanLoader
{
public:
    PDCOLEProductionKanban(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks) override;
};
