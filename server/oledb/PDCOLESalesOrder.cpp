/*
 * Builds one PDSalesOrder per row, keyed by order number and position, with a required delivery
 * date. When the load ends, the database builds the sales-order index from this loader.
 */
#include "oledb/PDCOLESalesOrder.h"

#include "model/PDDatabase.h"
#include "model/PDSalesOrder.h"

PDCOLESalesOrder::PDCOLESalesOrder(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEClass(prmMetaP, prmClsId, L"SalesOrder", L"SalesOrderTest")
{
    SetKeyColumns({L"sono", L"spno"});
}

PDObj* PDCOLESalesOrder::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSalesOrder>(prmReuse);
}

PDCOLEClass::RowResult PDCOLESalesOrder::LoadRow()
{
    std::unique_ptr<PDSalesOrder> salesOrderP = NewRowObject<PDSalesOrder>();
    // The order number is kept to name the order in the date conversion message.
    const HCString orderNumber = ReadText(L"sono");
    salesOrderP->SetOrderNumber(orderNumber);
    salesOrderP->SetPositionNumber(ReadInteger(L"spno"));
    salesOrderP->SetDeliveryDate(
        ReadRequiredDate(L"ddat", PD_COLE_NULL_IS_NO_DATE, L"Unable to convert Date:", orderNumber, false));
    AddRowObject(std::move(salesOrderP));
    return PD_COLE_NEXT_ROW;
}

void PDCOLESalesOrder::EndLoad()
{
    GetDatabaseP()->BuildSalesOrderIndex(this);
}
