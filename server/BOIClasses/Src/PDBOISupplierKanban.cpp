#include "PDBOISupplierKanban.h"

#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDSalesOrder.h"
#include "PDSupplierKanban.h"

PDBOISupplierKanban::PDBOISupplierKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager", 114, 101, 121)
{
}

PDObj* PDBOISupplierKanban::NewObject(const bool& prmReuse)
{
    return MakeObject<PDSupplierKanban>(prmReuse);
}

std::vector<Variant> PDBOISupplierKanban::QueryArguments() const
{
    return {Variant(L""), Variant(Zs(12)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOISupplierKanban::LoadRecord(IDispatch* prmRecordP)
{
    std::unique_ptr<PDSupplierKanban> kanbanP = NewRecordObject<PDSupplierKanban>();
    CopyFromTRV(kanbanP.get(), prmRecordP);
    AddRecordObject(std::move(kanbanP));
}

bool PDBOISupplierKanban::CopyFromTRV(PDSupplierKanban* prmKanbanP, IDispatch* prmRecordP)
{
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 123);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, 169);
    const HCString itemCode = PDBOIDispatch::Text(prmRecordP, 194);
    PDItem* itemP = RequireItem(itemCode);
    PDSalesOrder* salesOrderP = ReadSalesOrder(prmRecordP, 241, 167);
    const HCString warehouse = PDBOIDispatch::Text(prmRecordP, 280);
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, 297));
    const HCDateEx startDate = ReadDate(prmRecordP, 139);
    const HCDateEx dueDate = ReadDate(prmRecordP, 108);
    const HCDateEx ackDate = ReadDate(prmRecordP, 213);
    const HCDateEx shippedDate = ReadDate(prmRecordP, 116);
    const HCDouble available(PDBOIDispatch::Real(prmRecordP, 302, DISPATCH_PROPERTYGET));
    const HCDouble acknowledged(PDBOIDispatch::Real(prmRecordP, 164));
    const HCDouble shipped(PDBOIDispatch::Real(prmRecordP, 110));
    const HCDateTimeEx releaseDate = ReadDateTime(prmRecordP, 107);
    const HCDateTimeEx receiptDate = ReadDateTime(prmRecordP, 275);
    const HCString supplierCode = PDBOIDispatch::Text(prmRecordP, 175);
    const int32_t status = PDBOIDispatch::Long(prmRecordP, 155);
    const HCString reasonCode = PDBOIDispatch::Text(prmRecordP, 227);
    const HCString priority = PDBOIDispatch::Text(prmRecordP, 288);
    const HCString parentId = PDBOIDispatch::Text(prmRecordP, 124);
    const int32_t parentSeqNo = PDBOIDispatch::Long(prmRecordP, 285);
    const int32_t policy = PDBOIDispatch::Long(prmRecordP, 230);
    const int32_t category = PDBOIDispatch::Long(prmRecordP, 252);
    const HCString supplierName = PDBOIDispatch::Text(prmRecordP, 121);
    const HCString poNumber = PDBOIDispatch::Text(prmRecordP, 245);
    const int32_t poPosition = PDBOIDispatch::Long(prmRecordP, 239);
    // Only a supplier not met before needs its description.
    const bool newSupplier = !supplierCode.empty() && suppliersMap_.find(supplierCode) == suppliersMap_.end();
    const HCString description = newSupplier ? PDBOIDispatch::Text(prmRecordP, 133) : HCString();

    prmKanbanP->SetKanbanId(kanbanId);
    prmKanbanP->SetSeqNo(static_cast<uint32_t>(seqNo));
    prmKanbanP->SetItemP(itemP);
    prmKanbanP->SetSalesOrderP(salesOrderP);
    prmKanbanP->SetWarehouse(warehouse);
    prmKanbanP->SetQuantity(quantity);
    prmKanbanP->SetStartDate(startDate);
    prmKanbanP->SetDueDate(dueDate);
    prmKanbanP->SetAckDate(ackDate);
    prmKanbanP->SetShippedDate(shippedDate);
    prmKanbanP->SetAvailableQuantity(available);
    prmKanbanP->SetAcknowledgedQuantity(acknowledged);
    prmKanbanP->SetShippedQuantity(shipped);
    prmKanbanP->SetReleaseDate(releaseDate);
    prmKanbanP->SetReceiptDate(receiptDate);
    prmKanbanP->SetSupplierCode(supplierCode);
    prmKanbanP->SetStatus(status);
    prmKanbanP->SetReasonCode(reasonCode);
    prmKanbanP->SetSalesOrderPriority(priority);
    prmKanbanP->SetParentKanbanId(parentId);
    prmKanbanP->SetParentSeqNo(static_cast<uint32_t>(parentSeqNo));
    prmKanbanP->SetPolicy(policy);
    prmKanbanP->SetCategory(category);
    prmKanbanP->SetSupplierName(supplierName);
    prmKanbanP->SetPONumber(poNumber);
    prmKanbanP->SetPOPosition(poPosition);
    supplierNamesMap_.emplace(itemCode + L"||" + supplierCode, supplierName);
    if (newSupplier)
        suppliersMap_.emplace(supplierCode, description);
    return true;
}

ComPtr<IDispatch> PDBOISupplierKanban::FetchKanbanRecord(const PDSupplierKanban* prmKanbanP) const
{
    return FetchRecord(102, {Variant(prmKanbanP->GetKanbanId().str()),
                             Variant(static_cast<int32_t>(prmKanbanP->GetSeqNo()))});
}

HCString PDBOISupplierKanban::GetSupplierNameFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    return recordP ? PDBOIDispatch::Text(recordP.get(), 121) : HCString();
}

HCString PDBOISupplierKanban::GetSupplierDescriptionFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    return recordP ? PDBOIDispatch::Text(recordP.get(), 133) : HCString();
}

void PDBOISupplierKanban::WriteSuppliersXML(HCString& prmText) const
{
    for (const auto& [code, description] : suppliersMap_)
        prmText += HCString::Formatted(L"\t<Supplier Code=\"%s\" Description=\"%s\"/>\r\n",
                                       XMLEscape(code).c_str(), XMLEscape(description).c_str());
}
