#include "boi/PDBOIProductionCell.h"

PDBOIProductionCell::PDBOIProductionCell(PDMeta* prmMetaP, int32_t prmClsId)
    // Log readers find the check of a request for an object by this file and line.
    : PDCompositeProductionCell(prmMetaP, prmClsId, L"BOIClasses/Src/PDBOIProductionCell", 60)
{
}
