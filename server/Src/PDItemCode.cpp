/*
 * Gives a kanban's item code, or a shared empty text when the kanban has no item.
 */
#include "PDItemCode.h"

#include "PDItem.h"
#include "PDKanban.h"

const HCString& ItemCode(const PDKanban& prmKanban)
{
    static const HCString noItemCode;
    const PDItem* itemP = prmKanban.GetItemP();
    return itemP != nullptr ? itemP->GetCode() : noItemCode;
}
