#include "PDBOISalesOrder.h"

#include "PDDatabase.h"
#include "PDSalesOrder.h"

PDBOISalesOrder::PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvkanSalesOrders.SalesOrdersManager", 115, 108, 121)
{
}

PDObj* PDBOISalesOrder::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSalesOrder>(prmReuse);
}

std::vector<Variant> PDBOISalesOrder::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(9)), Variant(int32_t{0}), Variant(int32_t{32767}), Variant(int32_t{2})};
}

void PDBOISalesOrder::LoadRecord(IDispatch* prmRecordP)
{
    const HCString orderNumber = PDBOIDispatch::Text(prmRecordP, 135);
    const int32_t position = PDBOIDispatch::Long(prmRecordP, 121);
    const HCDateEx delivery = ReadDate(prmRecordP, 165);
    std::unique_ptr<PDSalesOrder> salesOrderP = NewRecordObject<PDSalesOrder>();
    salesOrderP->SetOrderNumber(orderNumber);
    salesOrderP->SetPositionNumber(position);
    salesOrderP->SetDeliveryDate(delivery);
    AddRecordObject(std::move(salesOrderP));
}

void PDBOISalesOrder::EndLoad()
{
    GetDatabaseP()->BuildSalesOrderIndex(this);
}
