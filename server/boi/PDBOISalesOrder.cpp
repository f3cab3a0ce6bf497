/*
 * Loads the sales order lines from the ERP's manager and follows their change list of table
 * "kvkan250". Each line is keyed by its order number ("sono", text) and position ("spno", long),
 * and carries a delivery date ("ddat"). The index plan gives the indexed loader the operations it
 * needs to find, key, unindex, index and update a line from a notification's key and value fields.
 * The net-list plan names the table, the key ranges and the key and value columns that those
 * fields come from.
 */
#include "boi/PDBOISalesOrder.h"

#include "model/PDDatabase.h"
#include "model/PDSalesOrder.h"

#include "erp/dispids/SalesOrders.h"

namespace D = ErpDispid;

namespace
{
// Text key "sono". Find, setKey and unindex all read it through this helper, so they look up the
// same key.
HCString OrderNumber(const PDNotification::FieldMap& prmKeys)
{
    return PDBOIClass::FieldText(prmKeys, L"sono");
}

// Position key "spno", read as a long. Together with the order number it identifies one line.
int32_t Position(const PDNotification::FieldMap& prmKeys)
{
    return PDBOIClass::FieldLong(prmKeys, L"spno");
}

// Find looks up an existing line by both keys. SetKey stamps both keys onto a newly made line.
// Unindex drops the index entry. Index names the database members that add to, return and build
// the sales-order index. Update applies the value fields.
constexpr PDBOISalesOrder::IndexPlan theIndexPlan{
    .find = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { return prmDatabase.FindSalesOrder(OrderNumber(prmKeys), Position(prmKeys)); },
    .setKey =
        [](PDSalesOrder& prmSalesOrder, const PDNotification::FieldMap& prmKeys)
    {
        prmSalesOrder.SetOrderNumber(OrderNumber(prmKeys));
        prmSalesOrder.SetPositionNumber(Position(prmKeys));
    },
    .unindex = [](PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys)
    { prmDatabase.UnindexSalesOrder(OrderNumber(prmKeys), Position(prmKeys)); },
    .index = {&PDDatabase::IndexSalesOrder, &PDDatabase::GetSalesOrderIndexP,
              &PDDatabase::BuildSalesOrderIndex},
    .update =
        [](PDSalesOrder& prmSalesOrder, const PDNotification& prmNotification)
    {
        // Only a notification that carries "ddat" touches the delivery date. Without that field
        // the line keeps its date rather than having it cleared.
        if (prmNotification.HasValueField(L"ddat"))
            prmSalesOrder.SetDeliveryDate(PDBOIClass::FieldDate(prmNotification.GetValueFields(), L"ddat"));
    },
    .checks = {L"BOIClasses/Src/PDBOISalesOrder", 276, 291}};
} // namespace

PDBOISalesOrder::PDBOISalesOrder(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIIndexedLoader(prmMetaP, prmClsId, L"Q77bkvkanSalesOrders.SalesOrdersManager",
                         D::SalesOrders::BusComponent, D::SalesOrders::Load, D::SalesOrders::End,
                         theIndexPlan)
{
}

std::vector<Variant> PDBOISalesOrder::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(9)), Variant(int32_t{0}), Variant(int32_t{32767}), Variant(int32_t{2})};
}

void PDBOISalesOrder::LoadRecord(IDispatch* prmRecordP)
{
    // Every field is read before the object is made, so the object is created only once every read
    // has returned.
    const HCString orderNumber = PDBOIDispatch::Text(prmRecordP, D::SalesOrders::sono);
    const int32_t position = PDBOIDispatch::Long(prmRecordP, D::SalesOrders::spno);
    const HCDateEx delivery = ReadDate(prmRecordP, D::SalesOrders::ddat);
    std::unique_ptr<PDSalesOrder> salesOrderP = NewRecordObject<PDSalesOrder>();
    salesOrderP->SetOrderNumber(orderNumber);
    salesOrderP->SetPositionNumber(position);
    salesOrderP->SetDeliveryDate(delivery);
    // Ownership of the new line passes to the loader.
    AddRecordObject(std::move(salesOrderP));
}

const PDBOIClass::NetListPlan* PDBOISalesOrder::GetNetListPlan() const
{
    // Built once on the first call and kept for the program's lifetime, so the returned pointer
    // stays valid. The keys are "sono" as a text range of width 9 and "spno" as a number range;
    // "ddat" is the only value column.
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
