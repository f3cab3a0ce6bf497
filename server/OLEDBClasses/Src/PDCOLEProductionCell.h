#pragma once
// The cells of both types together: builds the production-cell index over them.
#include "PDCOLECompositeClass.h"

class PDCOLEProductionCell : public PDCOLECompositeClass
{
public:
    PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId);
    void LoadAllObjects() override;

protected:
    // For the other back end's composite, whose check of a request for an object names its own place.
    PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource,
                         int prmAssertLine);
};
