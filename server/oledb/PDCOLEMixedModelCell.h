/*
 * Declares a cell loader whose only addition is making PDMixedModelCell objects.
 */
#pragma once
// Loads the mixed-model cells.
#include "oledb/PDCOLECellLoader.h"

class PDCOLEMixedModelCell : public PDCOLECellLoader
{
public:
    PDCOLEMixedModelCell(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
};
