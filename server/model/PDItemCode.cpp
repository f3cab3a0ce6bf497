/*
 * Gives the code of a kanban's item by reference.
 */
#include "model/PDItemCode.h"

#include "model/PDItem.h"
#include "model/PDKanban.h"

const HCString& ItemCode(const PDKanban& prmKanban)
{
    // Static, so the empty answer stays valid after the call returns.
    static const HCString noItemCode;
    const PDItem* itemP = prmKanban.GetItemP();
    return itemP != nullptr ? itemP->GetCode() : noItemCode;
}
