/*
 * Builds one sales order line from each record, keyed by order number and position and holding its
 * delivery date, then builds the sales-order index once the load ends. The change-list plan takes
 * sono and spno as keys and ddat as value. ApplyNotification uses both keys to find a line, then
 * lets ApplyChange create, remove or update it while the index is kept in step.
 */
#include "PDBOISalesOrder.h"

#include "PDDatabase.h"
#include "PDSalesOrder.h"

#include "erp/dispids/SalesOrders.h"

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOISalesOrder"

PDBOISalesOrder::PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvkanSalesOrders.SalesOrdersManager", D::SalesOrders::BusComponent,
                 D::SalesOrders::Load, D::SalesOrders::End)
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
    // All three fields are read before the object is created, so a read that throws leaves the
    // model unchanged.
    const HCString orderNumber = PDBOIDispatch::Text(prmRecordP, D::SalesOrders::sono);
    const int32_t position = PDBOIDispatch::Long(prmRecordP, D::SalesOrders::spno);
    const HCDateEx delivery = ReadDate(prmRecordP, D::SalesOrders::ddat);
    std::unique_ptr<PDSalesOrder> salesOrderP = NewRecordObject<PDSalesOrder>();
    salesOrderP->SetOrderNumber(orderNumber);
    salesOrderP->SetPositionNumber(position);
    salesOrderP->SetDeliveryDate(delivery);
    AddRecordObject(std::move(salesOrderP));
}

// The whole index is built once over every line this loader added; notifications afterwards add or
// drop single entries.
void PDBOISalesOrder::EndLoad()
{
    GetDatabaseP()->BuildSalesOrderIndex(this);
}

const PDBOIClass::NetListPlan* PDBOISalesOrder::GetNetListPlan() const
{
    // Rows are selected by a text range on sono and a number range on spno; spno is read as a long
    // and ddat as a date.
    static const NetListPlan plan{
        L"kvkan250",
        D::SalesOrders::ChangeList,
        D::SalesOrders::RowAction,
        D::SalesOrders::RowCompanion,
        {TextRange(L"sono", 9), NumberRange(L"spno")},
        {{L"sono", D::SalesOrders::sono}, {L"spno", D::SalesOrders::spno, ColumnType::Long}},
        {{L"ddat", D::SalesOrders::ddat, ColumnType::Date}}};
    return &plan;
}

void PDBOISalesOrder::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const HCString orderNumber = FieldText(keys, L"sono");
    const int32_t position = FieldLong(keys, L"spno");
    PDDatabase* databaseP = GetDatabaseP();
    ApplyChange(*prmNotificationP,
                {.find = [&]() -> PDObj* { return databaseP->FindSalesOrder(orderNumber, position); },
                 .create = [&]() -> PDObj*
                 {
                     // A created line gets only its two keys here; its delivery date is set only
                     // by the update callback when the row carries ddat.
                     std::unique_ptr<PDSalesOrder> newP = NewRecordObject<PDSalesOrder>();
                     PDSalesOrder* salesOrderP = newP.get();
                     salesOrderP->SetOrderNumber(orderNumber);
                     salesOrderP->SetPositionNumber(position);
                     AddRecordObject(std::move(newP));
                     // A full index build over this loader's objects, the new line included,
                     // happens only when indexing fails and no index exists yet. An existing index
                     // that refuses the line is left alone.
                     if (!databaseP->IndexSalesOrder(salesOrderP) &&
                         databaseP->GetSalesOrderIndexP() == nullptr)
                         databaseP->BuildSalesOrderIndex(this);
                     return salesOrderP;
                 },
                 .remove =
                     [&](PDObj& prmObj)
                 {
                     // The line leaves the index before the database removes it, so the index
                     // never points at a removed object.
                     databaseP->UnindexSalesOrder(orderNumber, position);
                     databaseP->RemoveObject(&prmObj);
                 },
                 .update =
                     [&](PDObj& prmObj)
                 {
                     // A row without ddat leaves the delivery date untouched.
                     if (prmNotificationP->HasValueField(L"ddat"))
                         static_cast<PDSalesOrder&>(prmObj).SetDeliveryDate(
                             FieldDate(prmNotificationP->GetValueFields(), L"ddat"));
                 },
                 .followUp = nullptr,
                 .source = PD_SOURCE,
                 .missingLine = 276,
                 .defaultLine = 291});
}
