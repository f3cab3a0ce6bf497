#pragma once
// A cell with line balances per item.
#include "PDProductionCell.h"

class PDMultiModelCell : public PDProductionCell
{
public:
    PDMultiModelCell() = default;
    int32_t GetProductionCellType() const override { return PD_MULTI_MODEL_CELL; }
};
