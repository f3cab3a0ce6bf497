#pragma once
// The production-cell composite of the business-object back end.
#include "model/PDCompositeProductionCell.h"

class PDBOIProductionCell : public PDCompositeProductionCell
{
public:
    PDBOIProductionCell(PDMeta* prmMetaP, int32_t prmClsId);
};
