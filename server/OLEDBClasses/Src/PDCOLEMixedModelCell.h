/*
 * A cell class for mixed-model cells; it overrides only object creation.
 */
#pragma once
// Loads the mixed-model cells.
#include "PDCOLECellClass.h"

class PDCOLEMixedModelCell : public PDCOLECellClass
{
public:
    PDCOLEMixedModelCell(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
};
