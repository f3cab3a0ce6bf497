#pragma once
// The cells of both types together: builds the production-cell index over them.
#include "PDCOLEProductionCell.h"

class PDBOIProductionCell : public PDCOLEProductionCell
{
public:
    PDBOIProductionCell(PDMeta* prmMetaP, int32_t prmClsId);
};
