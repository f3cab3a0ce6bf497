/*
 * Orders an item's kanbans by key, lets them go when the item leaves, and writes the item as a
 * line-balance element and as a dump line.
 */
#include "model/PDItem.h"

#include "model/PDDumpLine.h"
#include "model/PDFunctions.h"
#include "model/PDKanban.h"
#include "model/PDKanbanKeyLess.h"
#include "model/PDLog.h"
#include "model/PDRelation.h"
#include "model/PDXMLWriter.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDItem"

void PDItem::Resolve()
{
    // A stable sort, so kanbans of equal key keep the order in which they were listed.
    std::stable_sort(kanbanPV_.begin(), kanbanPV_.end(), PDKanbanKeyLess());
}

void PDItem::Unlink()
{
    // A null kanban with all set empties the whole list.
    RemoveKanban(nullptr, true);
}

bool PDItem::RemoveKanban(PDKanban* prmKanbanP, const bool& all)
{
    // Only a single removal needs a kanban to name.
    if (!all && !PD_ASSERT(prmKanbanP != NULL))
        return false;
    return PDRelation::Remove(this, kanbanPV_, prmKanbanP, all);
}

HCString PDItem::GetXML() const
{
    PDXMLWriter line;
    line.Open(1, L"Item").Escaped(L"ItemCode", code_).Escaped(L"ItemDesc", description_).EndStart();
    return HCString(line.GetText());
}

void PDItem::WriteDumpLine(std::wostream& prmStream) const
{
    PDDumpLine(prmStream)
        .Quoted(code_)
        .Quoted(description_)
        .Whole(itemType_)
        .Quoted(warehouse_)
        .Real(leadTime_)
        .Whole(leadTimeUnit_);
}
