#pragma once
// The cells of both types together: builds the production-cell index over them.
#include "PDCOLECompositeClass.h"

class PDCOLEProductionCell : public PDCOLECompositeClass
{
public:
    PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId);
    void LoadAllObjects() override;
};
