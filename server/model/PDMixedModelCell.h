#pragma once
// A cell that makes any item with one set of line balances.
#include "model/PDProductionCell.h"

class PDMixedModelCell : public PDProductionCell
{
public:
    PDMixedModelCell() = default;

    // The first line balance with that id; the item code takes no part.
    PDLineBalanceInfo* FindLineBalanceInfo(const HCString& prmId, const HCString& prmItemCode) const override;
    // The item takes no part.
    PDLineBalanceInfo* GetEffectiveLineBalanceInfo(const HCDateEx& prmDate, PDItem* prmItemP) const override;
    int32_t GetProductionCellType() const override { return PD_MIXED_MODEL_CELL; }
};
