#pragma once
// A cell that makes any item with one set of line balances.
#include "PDProductionCell.h"

class PDMixedModelCell : public PDProductionCell
{
public:
    PDMixedModelCell() = default;
    int32_t GetProductionCellType() const override { return PD_MIXED_MODEL_CELL; }
};
