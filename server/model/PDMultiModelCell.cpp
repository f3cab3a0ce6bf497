/*
 * Finds a cell's line balances by id together with item code, chooses one by date for a given
 * item, and orders the list by item code.
 */
#include "model/PDMultiModelCell.h"

#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDLog.h"
#include "model/PDRelation.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDMultiModelCell"

namespace
{
// Gives ItemCode a lasting object to return a reference to when a line balance has no item.
const HCString noItemCode;

// A line balance without item has the empty code.
const HCString& ItemCode(const PDLineBalanceInfo* prmLineBalanceP)
{
    const PDItem* itemP = prmLineBalanceP->GetItemP();
    return itemP != nullptr ? itemP->GetCode() : noItemCode;
}
} // namespace

PDLineBalanceInfo* PDMultiModelCell::FindLineBalanceInfo(const HCString& prmId,
                                                         const HCString& prmItemCode) const
{
    // The item is tested for null before GetCode is called on it.
    return PDRelation::FindActive(GetLineBalancePV(),
                                  [&](const PDLineBalanceInfo* prmLineBalanceP)
                                  {
                                      // A line balance without item belongs to no item code.
                                      return prmLineBalanceP->GetItemP() != nullptr &&
                                             prmLineBalanceP->GetLineBalanceId() == prmId &&
                                             prmLineBalanceP->GetItemP()->GetCode() == prmItemCode;
                                  });
}

PDLineBalanceInfo* PDMultiModelCell::GetEffectiveLineBalanceInfo(const HCDateEx& prmDate,
                                                                 PDItem* prmItemP) const
{
    // PD_ASSERT logs the null item and yields 0, so the caller gets null instead of a choice made
    // without an item.
    if (!PD_ASSERT(prmItemP != 0))
        return nullptr;
    return ChooseLineBalance(prmDate, prmItemP);
}

void PDMultiModelCell::SortLineBalances()
{
    // The stable sort keeps load order among equal codes: two line balances for the same item stay
    // in the order they were read.
    std::stable_sort(GetLineBalancePV().begin(), GetLineBalancePV().end(),
                     [](const PDLineBalanceInfo* a, const PDLineBalanceInfo* b)
                     { return ItemCode(a).Compare(ItemCode(b)) < 0; });
}
