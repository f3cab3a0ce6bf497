#include "PDKanban.h"

#include "PDItem.h"
#include "PDRelation.h"

bool PDKanban::SetItemP(PDItem* prmItemP)
{
    return PDRelation::Set(this, itemP_, prmItemP, &PDItem::GetKanbanPV, &PDItem::RemoveKanban);
}
