#pragma once
// The two cell-type loaders run one statement over the table of every cell, and each keeps the rows
// of its own cell type: a row of any other type is loaded by neither.
#include "oledb/PDCOLEClass.h"

class PDCOLECellLoader : public PDCOLEClass
{
public:
    PDCOLECellLoader(PDMeta* prmMetaP, int32_t prmClsId, int32_t prmCellType);

protected:
    RowResult LoadRow() override;

private:
    int32_t cellType_;
};
