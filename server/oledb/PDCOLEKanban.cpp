#include "oledb/PDCOLEKanban.h"

PDCOLEKanban::PDCOLEKanban(PDMeta* prmMetaP, int32_t prmClsId)
    // Log readers find the check of a request for an object by this file and line.
    : PDCompositeKanban(prmMetaP, prmClsId, L"OLEDBClasses/Src/PDCOLEKanban", __LINE__)
{
}
