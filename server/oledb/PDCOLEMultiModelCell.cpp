/*
 * Uses the shared cell loader with PD_MULTI_MODEL_CELL and makes PDMultiModelCell objects on
 * request.
 */
#include "oledb/PDCOLEMultiModelCell.h"

#include "model/PDMultiModelCell.h"

PDCOLEMultiModelCell::PDCOLEMultiModelCell(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLECellLoader(prmMetaP, prmClsId, PD_MULTI_MODEL_CELL)
{
}

PDObj* PDCOLEMultiModelCell::NewObject(const bool& prmReuse)
{
    return MakeObject<PDMultiModelCell>(prmReuse);
}
