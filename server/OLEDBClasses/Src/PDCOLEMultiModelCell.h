/*
 * A cell class for multi-model cells; it overrides only object creation.
 */
#pragma once
// Loads the multi-model cells.
#include "PDCOLECellClass.h"

class PDCOLEMultiModelCell : public PDCOLECellClass
{
public:
    PDCOLEMultiModelCell(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
};
