/*
 * Detaches a sales order line from its kanbans, takes single kanbans out of its two lists, and
 * writes the line as order number, position and delivery date. The kanbans' sales-order setters
 * call the two Remove methods. Unlink swaps both lists out before clearing each kanban's link, so
 * those calls cannot change a list that is being walked.
 */
#include "model/PDSalesOrder.h"

#include "model/PDDumpLine.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDSupplierKanban.h"

#define PD_SOURCE L"Src/PDSalesOrder"

void PDSalesOrder::Unlink()
{
    // The lists are emptied first: a setter must not take a kanban out of a list being walked.
    HCPointerVector<PDProductionKanban> productionPV;
    productionPV.swap(productionKanbanPV_);
    HCPointerVector<PDSupplierKanban> supplierPV;
    supplierPV.swap(supplierKanbanPV_);
    for (PDProductionKanban* kanbanP : productionPV)
        kanbanP->SetSalesOrderP(nullptr);
    for (PDSupplierKanban* kanbanP : supplierPV)
        kanbanP->SetSalesOrderP(nullptr);
}

bool PDSalesOrder::RemoveProductionKanban(PDProductionKanban* prmKanbanP)
{
    return PDRelation::Erase(productionKanbanPV_, prmKanbanP);
}

bool PDSalesOrder::RemoveSupplierKanban(PDSupplierKanban* prmKanbanP)
{
    return PDRelation::Erase(supplierKanbanPV_, prmKanbanP);
}

void PDSalesOrder::WriteDumpLine(std::wostream& prmStream) const
{
    PDDumpLine(prmStream).Quoted(orderNumber_).Whole(positionNumber_).Date(deliveryDate_);
}
