/*
 * Loads one supplier kanban per row. Key, stock, status and tree go through the kanban loader's
 * shared readers. The dates, supplier code and purchase order are read here. The row's item is
 * linked afterwards in LinkRowObject.
 */
#include "oledb/PDCOLESupplierKanban.h"

#include "model/PDItem.h"
#include "model/PDSupplierKanban.h"

PDCOLESupplierKanban::PDCOLESupplierKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDCOLEKanbanLoader(prmMetaP, prmClsId, L"SupplierKanban", L"kvkan110")
{
    // A row is keyed by kanban id and sequence.
    SetKeyColumns({L"kbid", L"seqn"});
    // The beginning of the logged date lines; the failures that end the load go without it.
    SetMessagePrefix(L"Error Loading Supplier kanbans, ");
}

PDObj* PDCOLESupplierKanban::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSupplierKanban>(prmReuse);
}

PDCOLEClass::RowResult PDCOLESupplierKanban::LoadRow()
{
    std::unique_ptr<PDSupplierKanban> kanbanP = NewRowObject<PDSupplierKanban>();
    ReadKey(*kanbanP);
    PDItem* itemP = RequireItem(ReadText(L"item"), L"Item", false);
    ReadStock(*kanbanP);
    const HCString& kanbanId = kanbanP->GetKanbanId();
    // A date that does not convert is logged with its message and the kanban id, and the kanban
    // keeps its default date.
    ReadOptionalDate(L"stdt", false, *kanbanP, &PDKanban::SetStartDate, L"Unable to convert Start Date :",
                     kanbanId, true);
    ReadOptionalDate(L"endt", false, *kanbanP, &PDKanban::SetDueDate, L"Unable to convert Due Date :",
                     kanbanId, true);
    // A NULL supplier code becomes empty text rather than a refusal.
    kanbanP->SetSupplierCode(ReadTextOrEmpty(L"bpid"));
    ReadStatus(*kanbanP);
    ReadOptionalDate(L"akdt", false, *kanbanP, &PDSupplierKanban::SetAckDate,
                     L"Unable to convert Ackknowledged Date :", kanbanId, true);
    ReadOptionalDate(L"esdt", false, *kanbanP, &PDSupplierKanban::SetShippedDate,
                     L"Unable to convert ExpectedShipmentDate Date:", kanbanId, true);
    // Release and receipt dates are read directly, not through ReadOptionalDate's logging path.
    kanbanP->SetReleaseDate(ReadDateTime(L"rldt"));
    kanbanP->SetReceiptDate(ReadDateTime(L"rcdt"));
    ReadTree(*kanbanP);
    kanbanP->SetPONumber(ReadTextOrEmpty(L"puor"));
    kanbanP->SetPOPosition(ReadInteger(L"puno"));
    AddRowObject(std::move(kanbanP), {itemP});
    return PD_COLE_NEXT_ROW;
}

void PDCOLESupplierKanban::LinkRowObject(PDObj& prmObj, const RowLinks& prmLinks)
{
    // The item passed as the only link in LoadRow.
    static_cast<PDSupplierKanban&>(prmObj).SetItemP(static_cast<PDItem*>(prmLinks.firstP));
}
