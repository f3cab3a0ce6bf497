#pragma once
// The cells of both types together: builds the production-cell index over them. Each back end's
// composite names the place its check of a request for an object is logged at.
#include "model/PDCompositeClass.h"

class PDCompositeProductionCell : public PDCompositeClass
{
public:
    PDCompositeProductionCell(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource,
                              int prmAssertLine);
    void LoadAllObjects() override;
};
