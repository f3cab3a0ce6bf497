/*
 * Builds a PDProductionKanban from each row keyed by kanban id and sequence number. Its own
 * columns are read between the shared kanban column groups of the base loader. The item must
 * exist. A sales order is looked up only when an order number is present, and it must then exist.
 * The cell must exist unless the kanban is no-fill. Item, order and cell are passed to
 * AddRowObject in that order, and LinkRowObject sets them.
 */
#include "oledb/PDCOLEProductionKanban.h"

#include "model/PDDatabase.h"
#include "model/PDItem.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"

PDCOLEProductionKanban::PDCOLEProductionKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEKanbanLoader(prmMetaP, prmClsId, L"ProductionKanban", L"kvkanXXX")
{
    SetKeyColumns({L"kbid", L"seqn"});
}

PDObj* PDCOLEProductionKanban::NewObject(const bool& prmReuse)
{
    return MakeObject<PDProductionKanban>(prmReuse);
}

PDCOLEClass::RowResult PDCOLEProductionKanban::LoadRow()
{
    std::unique_ptr<PDProductionKanban> kanbanP = NewRowObject<PDProductionKanban>();
    // The key is read first so that the kanban id is already set when the date conversion messages
    // below use it.
    ReadKey(*kanbanP);
    PDItem* itemP = RequireItem(ReadText(L"item"), L"Item(for production Kanban)");
    // The position only counts, and is only read, for a kanban with an order.
    PDSalesOrder* salesOrderP = nullptr;
    const HCString orderNumber = ReadTextOrEmpty(L"orno");
    if (!orderNumber.empty())
    {
        const int32_t position = ReadInteger(L"orpo");
        salesOrderP = GetDatabaseP()->FindSalesOrder(orderNumber, position);
        if (salesOrderP == nullptr)
            throw PDException(E_FAIL,
                              HCString::Formatted(L"Unable to find Sales Order, order: %s, position: %d",
                                                  orderNumber.c_str(), position));
    }
    ReadStock(*kanbanP);
    // This reference points into the kanban itself, so it stays valid only while kanbanP owns the
    // object, up to the move into AddRowObject.
    const HCString& kanbanId = kanbanP->GetKanbanId();
    kanbanP->SetStartDate(ReadRequiredDate(L"stdt", PD_COLE_NULL_IS_NO_DATE,
                                           L"Unable to convert Start Date for kanban:", kanbanId, false));
    kanbanP->SetDueDate(ReadRequiredDate(L"endt", PD_COLE_NULL_IS_NO_DATE,
                                         L"Unable to convert Due Date for kanban:", kanbanId, false));
    ReadStatus(*kanbanP);
    kanbanP->SetOnHold(ReadYesNo(L"hold"));
    ReadTree(*kanbanP);
    // Only a no-fill kanban may lack its cell.
    const HCString cellCode = ReadTextOrEmpty(L"cell");
    PDProductionCell* cellP = FindProductionCell(cellCode);
    // ReadTree must run before this check, because it sets the category tested here.
    if (cellP == nullptr && kanbanP->GetCategory() != PD_CAT_NO_FILL)
        ThrowNotFound(L"ProductionCell", cellCode);
    AddRowObject(std::move(kanbanP), {itemP, salesOrderP, cellP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLEProductionKanban::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    auto& kanban = static_cast<PDProductionKanban&>(prmObj);
    kanban.SetItemP(static_cast<PDItem*>(prmLinks.firstP));
    kanban.SetSalesOrderP(static_cast<PDSalesOrder*>(prmLinks.secondP));
    kanban.SetProductionCellP(static_cast<PDProductionCell*>(prmLinks.thirdP));
}
