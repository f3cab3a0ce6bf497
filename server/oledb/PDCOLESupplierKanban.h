#pragma once
// Loads the supplier kanbans with their items. Their dates are not vital: one that is no date is
// logged and the field keeps its default.
#include "oledb/PDCOLEKanbanLoader.h"

class PDCOLESupplierKanban : public PDCOLEKanbanLoader
{
public:
    PDCOLESupplierKanban(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

protected:
    RowResult LoadRow() override;
    bool BuildsRowsInParallel() const override { return true; }
    void LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks) override;
};
