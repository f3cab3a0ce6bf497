/*
 * Declares a cell loader whose only addition is making PDMultiModelCell objects.
 */
#pragma once
// Loads the multi-model cells.
#include "oledb/PDCOLECellLoader.h"

class PDCOLEMultiModelCell : public PDCOLECellLoader
{
public:
    PDCOLEMultiModelCell(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;
};
