#include "oledb/PDCOLEProductionCell.h"

PDCOLEProductionCell::PDCOLEProductionCell(PDMeta* prmMetaP, int32_t prmClsId)
    // Log readers find the check of a request for an object by this file and line.
    : PDCompositeProductionCell(prmMetaP, prmClsId, L"OLEDBClasses/Src/PDCOLEProductionCell", 60)
{
}
