#pragma once
// A cell with line balances per item.
#include "model/PDProductionCell.h"

class PDMultiModelCell : public PDProductionCell
{
public:
    PDMultiModelCell() = default;

    // The first line balance with that id and item code.
    PDLineBalanceInfo* FindLineBalanceInfo(const HCString& prmId, const HCString& prmItemCode) const override;
    // Of the item's line balances; none, after a logged check, without an item.
    PDLineBalanceInfo* GetEffectiveLineBalanceInfo(const HCDateEx& prmDate, PDItem* prmItemP) const override;
    int32_t GetProductionCellType() const override { return PD_MULTI_MODEL_CELL; }
    // By item code; a line balance without item comes first.
    void SortLineBalances() override;
};
