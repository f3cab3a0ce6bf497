/*
 * Keeps an item's kanban list in key order, detaches every kanban from the item on unlink, and
 * writes the item out as an XML element or a dump line.
 */
#include "PDItem.h"

#include "PDDumpLine.h"
#include "PDFunctions.h"
#include "PDKanban.h"
#include "PDKanbanKeyLess.h"
#include "PDLog.h"
#include "PDRelation.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDItem"

void PDItem::Resolve()
{
    // The stable sort keeps kanbans with equal keys in the order they were linked.
    std::stable_sort(kanbanPV_.begin(), kanbanPV_.end(), PDKanbanKeyLess());
}

void PDItem::Unlink()
{
    // Null with all set hands the whole kanban list to PDRelation::Remove instead of one kanban.
    RemoveKanban(nullptr, true);
}

bool PDItem::RemoveKanban(PDKanban* prmKanbanP, const bool& all)
{
    // The null check applies only to a single removal; with all set the pointer is not checked.
    if (!all && !PD_ASSERT(prmKanbanP != NULL))
        return false;
    return PDRelation::Remove(this, kanbanPV_, prmKanbanP, all);
}

HCString PDItem::GetXML() const
{
    // The element is written open, ending in ">" rather than "/>", with no closing tag here.
    return HCString::Formatted(L"\t<Item ItemCode=\"%s\" ItemDesc=\"%s\">\r\n", XMLEscape(code_).c_str(),
                               XMLEscape(description_).c_str());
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
