/*
 * Supplier kanban behaviour beyond the header's accessors: unlinking, the fixed type and
 * completion answers, the XML fragment of its quantities and order, the link to a sales order line
 * and the dump line.
 */
#include "model/PDSupplierKanban.h"

#include "model/PDDumpLine.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDRelation.h"
#include "model/PDSalesOrder.h"

#define PD_SOURCE L"Src/PDSupplierKanban"

void PDSupplierKanban::Unlink()
{
    // The sales order link is dropped before the base class unlinks the parent and the children.
    SetSalesOrderP(nullptr);
    PDKanban::Unlink();
}

HCDateTimeEx PDSupplierKanban::GetCompleteDate() const
{
    HCDateTimeEx epoch;
    // The completion date is whatever GetEpochDateTime writes into a default value.
    GetEpochDateTime(epoch);
    return epoch;
}

int32_t PDSupplierKanban::GetKanbanType() const
{
    // One-time and replenishment kanbans are told apart only by GetIsOneTime.
    return GetIsOneTime() ? PD_SUPPLIER_ONE_TIME_KANBAN : PD_SUPPLIER_REPLENISHMENT_KANBAN;
}

HCString PDSupplierKanban::GetXML() const
{
    // Passes the three quantities by element name, then an empty HCDouble, no pointer, the order
    // number and the position.
    return FormatXML({{{L"AvailableQuantity", availableQuantity_},
                       {L"AcknowledgedQuantity", acknowledgedQuantity_},
                       {L"ShippedQuantity", shippedQuantity_}},
                      HCDouble(),
                      nullptr,
                      poNumber_,
                      poPosition_});
}

bool PDSupplierKanban::SetSalesOrderP(PDSalesOrder* prmSalesOrderP)
{
    // The relation helper gets the sales order's list accessor and its removal method; its answer
    // is returned as it is.
    return PDRelation::Set(this, salesOrderP_, prmSalesOrderP, &PDSalesOrder::GetSupplierKanbanPV,
                           &PDSalesOrder::RemoveSupplierKanban);
}

void PDSupplierKanban::WriteDumpLine(std::wostream& prmStream) const
{
    // The order of the calls is the column order of the line; the item code is written only where
    // PD_ASSERT accepts a non-null item, and an empty quoted text otherwise.
    PDDumpLine(prmStream)
        .Bare(GetKanbanId())
        .Whole(GetSeqNo())
        .Quoted(PD_ASSERT(GetItemP() != NULL) ? GetItemP()->GetCode() : HCString())
        .Quoted(GetWarehouse())
        .Real(GetQuantity())
        .Date(GetStartDate())
        .Date(GetDueDate())
        .Quoted(supplierCode_)
        .Whole(GetStatus())
        .Quoted(GetReasonCode())
        .Date(ackDate_)
        .DateTime(receiptDate_)
        .DateTime(GetReleaseDate())
        .Bare(GetParentKanbanId())
        .Whole(GetParentSeqNo())
        .Whole(GetPolicy())
        .Date(shippedDate_)
        .Whole(GetCategory())
        .Bare(poNumber_)
        .Whole(poPosition_);
}
