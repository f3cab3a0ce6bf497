/*
 * Uses the shared cell loader with PD_MIXED_MODEL_CELL and makes PDMixedModelCell objects on
 * request.
 */
#include "oledb/PDCOLEMixedModelCell.h"

#include "model/PDMixedModelCell.h"

PDCOLEMixedModelCell::PDCOLEMixedModelCell(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLECellLoader(prmMetaP, prmClsId, PD_MIXED_MODEL_CELL)
{
}

PDObj* PDCOLEMixedModelCell::NewObject(const bool& prmReuse)
{
    return MakeObject<PDMixedModelCell>(prmReuse);
}
