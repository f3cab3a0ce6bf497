#pragma once
// The production-cell composite of the OLE DB back end.
#include "model/PDCompositeProductionCell.h"

class PDCOLEProductionCell : public PDCompositeProductionCell
{
public:
    PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId);
};
