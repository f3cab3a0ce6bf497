/*
 * Orders kanbans for the board by point of origin, then production kanbans before the rest, then
 * item code, warehouse, kanban id and sequence number, each step only breaking ties left by the
 * one before.
 */
#include "PDKanbanBoardLess.h"

#include "PDItem.h"
#include "PDKanban.h"

namespace
{
const HCString noItemCode;

const HCString& ItemCode(const PDKanban* prmKanbanP)
{
    const PDItem* itemP = prmKanbanP->GetItemP();
    return itemP != nullptr ? itemP->GetCode() : noItemCode;
}
} // namespace

bool PDKanbanBoardLess::operator()(const PDKanban* a, const PDKanban* b) const
{
    int c = a->GetPointOfOriginCode().Compare(b->GetPointOfOriginCode());
    if (c != 0)
        return c < 0;
    if (a->GetIsProduction() != b->GetIsProduction())
        return a->GetIsProduction();
    c = ItemCode(a).Compare(ItemCode(b));
    if (c != 0)
        return c < 0;
    c = a->GetWarehouse().Compare(b->GetWarehouse());
    if (c != 0)
        return c < 0;
    c = a->GetKanbanId().Compare(b->GetKanbanId());
    return c != 0 ? c < 0 : a->GetSeqNo() < b->GetSeqNo();
}
