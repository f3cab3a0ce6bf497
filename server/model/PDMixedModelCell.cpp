/*
 * Finds and chooses a cell's line balances by id and date, and ignores the item in both.
 */
#include "model/PDMixedModelCell.h"

#include "model/PDLineBalanceInfo.h"
#include "model/PDRelation.h"

// The predicate compares only the id, so every item code finds the same line balance.
PDLineBalanceInfo* PDMixedModelCell::FindLineBalanceInfo(const HCString& prmId, const HCString&) const
{
    return PDRelation::FindActive(GetLineBalancePV(), [&](const PDLineBalanceInfo* prmLineBalanceP)
                                  { return prmLineBalanceP->GetLineBalanceId() == prmId; });
}

// Passes a null item, so the date alone chooses among all of the cell's line balances.
PDLineBalanceInfo* PDMixedModelCell::GetEffectiveLineBalanceInfo(const HCDateEx& prmDate, PDItem*) const
{
    return ChooseLineBalance(prmDate, nullptr);
}
