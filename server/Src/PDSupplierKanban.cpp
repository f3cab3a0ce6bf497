/*
 * A supplier kanban that can hang on a sales order. Its type follows the one-time flag, and its
 * XML adds the available, acknowledged and shipped quantities to the purchase order number and
 * position.
 */
#include "PDSupplierKanban.h"

#include "PDFunctions.h"
#include "PDRelation.h"
#include "PDSalesOrder.h"

void PDSupplierKanban::Unlink()
{
    // The sales order side is dropped before the base class unlinks the rest.
    SetSalesOrderP(nullptr);
    PDKanban::Unlink();
}

HCDateTimeEx PDSupplierKanban::GetCompleteDate() const
{
    // The complete date is always the epoch, as GetEpochDateTime sets it.
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    return epoch;
}

int32_t PDSupplierKanban::GetKanbanType() const
{
    return GetIsOneTime() ? PD_SUPPLIER_ONE_TIME_KANBAN : PD_SUPPLIER_REPLENISHMENT_KANBAN;
}

HCString PDSupplierKanban::GetXML() const
{
    // Each quantity is written in fixed notation with 15 decimals.
    return FormatXML({HCString::Formatted(L"AvailableQuantity=\"%.15lf\" AcknowledgedQuantity=\"%.15lf\" "
                                          L"ShippedQuantity=\"%.15lf\" ",
                                          availableQuantity_.Value(), acknowledgedQuantity_.Value(),
                                          shippedQuantity_.Value()),
                      HCDouble(), nullptr, poNumber_, poPosition_});
}

bool PDSupplierKanban::SetSalesOrderP(PDSalesOrder* prmSalesOrderP)
{
    return PDRelation::Set(this, salesOrderP_, prmSalesOrderP, &PDSalesOrder::GetSupplierKanbanPV,
                           &PDSalesOrder::RemoveSupplierKanban);
}
