#include "boi/PDBOIKanban.h"

PDBOIKanban::PDBOIKanban(PDMeta* prmMetaP, int32_t prmClsId)
    // Log readers find the check of a request for an object by this file and line.
    : PDCompositeKanban(prmMetaP, prmClsId, L"BOIClasses/Src/PDBOIKanban", 65)
{
}
