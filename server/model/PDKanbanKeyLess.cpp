/*
 * Orders two kanbans by Compare on their ids, and by sequence number only when the ids are equal.
 */
#include "model/PDKanbanKeyLess.h"

#include "model/PDKanban.h"

bool PDKanbanKeyLess::operator()(const PDKanban* a, const PDKanban* b) const
{
    const int c = a->GetKanbanId().Compare(b->GetKanbanId());
    return c != 0 ? c < 0 : a->GetSeqNo() < b->GetSeqNo();
}
