/*
 * Loads purchase kanbans through the PurchaseKanbans manager and maps each ERP record onto a
 * PDSupplierKanban, linking its item and sales-order line. While it loads, it fills the two
 * supplier maps that WriteSuppliersXML and later notifications read. GetNetListPlan and
 * QueryChangeRows supply the base loader with the columns and the period query for the change
 * list. ApplyNotification applies a single insert, update or delete to the database through
 * ApplyChange's callbacks. It also stamps the suppliers concerned, re-sorts the board order when a
 * kanban moves, and fills supplier names and descriptions from the maps or, failing that, from the
 * ERP record.
 */
#include "boi/PDBOISupplierKanban.h"

#include "boi/PDBOIDateConverter.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSupplierKanban.h"

#include "erp/dispids/PurchaseKanbans.h"

namespace D = ErpDispid;

// Passed to LogAssertion and ApplyChange as the source of their messages.
#define PD_SOURCE L"BOIClasses/Src/PDBOISupplierKanban"

// The base loader gets the manager's prog id and the BusComponent, Load and End dispids of
// PurchaseKanbans.
PDBOISupplierKanban::PDBOISupplierKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIKanbanLoader(prmMetaP, prmClsId, L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager",
                        D::PurchaseKanbans::BusComponent, D::PurchaseKanbans::Load, D::PurchaseKanbans::End)
{
}

bool PDBOISupplierKanban::CopyFromTRV(PDSupplierKanban* prmKanbanP, IDispatch* prmRecordP)
{
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::kbid);
    // Read as a signed Long and stored as uint32_t. FetchKanbanRecord casts it back to int32_t for
    // Find, so every non-negative value up to INT32_MAX round-trips unchanged.
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::seqn);
    const HCString itemCode = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::item);
    PDItem* itemP = RequireItem(itemCode);
    // The sales-order line is resolved from the orno and pono columns together, the same pair that
    // UpdateFields hands to FieldSalesOrder.
    PDSalesOrder* salesOrderP =
        ReadSalesOrder(prmRecordP, D::PurchaseKanbans::orno, D::PurchaseKanbans::pono);
    const HCString warehouse = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::cwar);
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, D::PurchaseKanbans::kbqt));
    // A date that is no date is logged and the kanban's own stays, as on the OLE DB back end.
    const HCDateEx startDate =
        ReadOptionalDate(prmRecordP, D::PurchaseKanbans::stdt, prmKanbanP->GetStartDate());
    const HCDateEx dueDate = ReadOptionalDate(prmRecordP, D::PurchaseKanbans::endt, prmKanbanP->GetDueDate());
    const HCDateEx ackDate = ReadOptionalDate(prmRecordP, D::PurchaseKanbans::akdt, prmKanbanP->GetAckDate());
    const HCDateEx shippedDate =
        ReadOptionalDate(prmRecordP, D::PurchaseKanbans::esdt, prmKanbanP->GetShippedDate());
    // Only rcqt is read with DISPATCH_PROPERTYGET given explicitly, and the net-list plan gives
    // rcqt the same flag, so both paths read it alike.
    const HCDouble available(PDBOIDispatch::Real(prmRecordP, D::PurchaseKanbans::rcqt, DISPATCH_PROPERTYGET));
    const HCDouble acknowledged(PDBOIDispatch::Real(prmRecordP, D::PurchaseKanbans::akqt));
    const HCDouble shipped(PDBOIDispatch::Real(prmRecordP, D::PurchaseKanbans::shqt));
    // Release and receipt are full date-times with no fallback, matching ColumnType::DateTime in
    // the plan.
    const HCDateTimeEx releaseDate = ReadDateTime(prmRecordP, D::PurchaseKanbans::rldt);
    const HCDateTimeEx receiptDate = ReadDateTime(prmRecordP, D::PurchaseKanbans::rcdt);
    const HCString supplierCode = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::bpid);
    const int32_t status = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::kbst);
    const HCString reasonCode = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::reco);
    const HCString priority = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::prio);
    const HCString parentId = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::pkid);
    const int32_t parentSeqNo = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::pksq);
    const int32_t policy = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::type);
    const int32_t category = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::kbct);
    const HCString supplierName = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::supt);
    const HCString poNumber = PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::puor);
    const int32_t poPosition = PDBOIDispatch::Long(prmRecordP, D::PurchaseKanbans::puno);
    // Only a supplier not met before needs its description.
    const bool newSupplier = !supplierCode.empty() && suppliersMap_.find(supplierCode) == suppliersMap_.end();
    // For a known or empty supplier code the description stays empty and is never stored, because
    // the emplace below runs only when newSupplier holds.
    const HCString description =
        newSupplier ? PDBOIDispatch::Text(prmRecordP, D::PurchaseKanbans::SupplierDescription) : HCString();

    // The setters' results are ignored; once every read has succeeded, CopyFromTRV returns true.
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
    // The key joins the item and supplier codes with "||": item A1 and supplier S7 give "A1||S7",
    // and an empty supplier gives "A1||". emplace leaves an existing entry, so a later record of
    // the same pair with another name does not change the map.
    supplierNamesMap_.emplace(itemCode + L"||" + supplierCode, supplierName);
    if (newSupplier)
        suppliersMap_.emplace(supplierCode, description);
    return true;
}

// The record is found by the kanban id text and the sequence number; callers treat a null result
// as no record.
ComPtr<IDispatch> PDBOISupplierKanban::FetchKanbanRecord(const PDSupplierKanban* prmKanbanP) const
{
    return FetchRecord(D::PurchaseKanbans::Find, {Variant(prmKanbanP->GetKanbanId().str()),
                                                  Variant(static_cast<int32_t>(prmKanbanP->GetSeqNo()))});
}

// Each call fetches the record anew; ApplyNotification calls this only when supplierNamesMap_ has
// no entry for the key.
HCString PDBOISupplierKanban::GetSupplierNameFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    return recordP ? PDBOIDispatch::Text(recordP.get(), D::PurchaseKanbans::supt) : HCString();
}

HCString PDBOISupplierKanban::GetSupplierDescriptionFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    return recordP ? PDBOIDispatch::Text(recordP.get(), D::PurchaseKanbans::SupplierDescription) : HCString();
}

// Appends to prmText without clearing it, so the caller supplies any enclosing element and earlier
// content.
void PDBOISupplierKanban::WriteSuppliersXML(HCString& prmText) const
{
    for (const auto& [code, description] : suppliersMap_)
        prmText += HCString::Formatted(L"\t<Supplier Code=\"%s\" Description=\"%s\"/>\r\n",
                                       XMLEscape(code).c_str(), XMLEscape(description).c_str());
}

// ---- The change list

const PDBOIClass::NetListPlan* PDBOISupplierKanban::GetNetListPlan() const
{
    // Built once on the first call and shared by every instance. The column types must agree with
    // how CopyFromTRV reads each field: dates with a fallback are OptionalDate, release and
    // receipt are DateTime, quantities are Real and numbers are Long.
    static const NetListPlan plan{
        L"kvkan110",
        D::PurchaseKanbans::PeriodChangeList,
        D::PurchaseKanbans::RowAction,
        D::PurchaseKanbans::RowCompanion,
        {TextRange(L"kbid", 12), {L"seqn", L"", L"9999999999"}},
        {{L"kbid", D::PurchaseKanbans::kbid}, {L"seqn", D::PurchaseKanbans::seqn, ColumnType::Long}},
        {{L"item", D::PurchaseKanbans::item},
         {L"cwar", D::PurchaseKanbans::cwar},
         {L"kbqt", D::PurchaseKanbans::kbqt, ColumnType::Real},
         {L"stdt", D::PurchaseKanbans::stdt, ColumnType::OptionalDate},
         {L"endt", D::PurchaseKanbans::endt, ColumnType::OptionalDate},
         {L"akdt", D::PurchaseKanbans::akdt, ColumnType::OptionalDate},
         {L"esdt", D::PurchaseKanbans::esdt, ColumnType::OptionalDate},
         {L"bpid", D::PurchaseKanbans::bpid},
         {L"rldt", D::PurchaseKanbans::rldt, ColumnType::DateTime},
         {L"rcdt", D::PurchaseKanbans::rcdt, ColumnType::DateTime},
         {L"kbst", D::PurchaseKanbans::kbst, ColumnType::Long},
         {L"reco", D::PurchaseKanbans::reco},
         {L"prio", D::PurchaseKanbans::prio},
         {L"pkid", D::PurchaseKanbans::pkid},
         {L"pksq", D::PurchaseKanbans::pksq, ColumnType::Long},
         {L"type", D::PurchaseKanbans::type, ColumnType::Long},
         {L"kbct", D::PurchaseKanbans::kbct, ColumnType::Long},
         {L"puor", D::PurchaseKanbans::puor},
         {L"puno", D::PurchaseKanbans::puno, ColumnType::Long},
         {L"rcqt", D::PurchaseKanbans::rcqt, ColumnType::Real, DISPATCH_PROPERTYGET},
         {L"orno", D::PurchaseKanbans::orno},
         {L"pono", D::PurchaseKanbans::pono, ColumnType::Long},
         {L"shqt", D::PurchaseKanbans::shqt, ColumnType::Real}},
        {{L"supt", D::PurchaseKanbans::supt}, {L"akqt", D::PurchaseKanbans::akqt, ColumnType::Real}},
        true};
    return &plan;
}

// Both bounds are formatted as year/month/day hour:minute:second in the local time zone and turned
// into ERP date objects by the converter.
ComPtr<IDispatch> PDBOISupplierKanban::QueryChangeRows(const NetListPlan& prmPlan, IDispatch*,
                                                       const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo)
{
    // A fresh converter is created on each call and released when converterP goes out of scope.
    ComPtr<IPDDateConverter> converterP;
    PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, converterP);
    const ComPtr<IDispatch> fromP = PDBOIDateConverter::ToDate(
        converterP.get(), prmFrom.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()));
    const ComPtr<IDispatch> toP = PDBOIDateConverter::ToDate(
        converterP.get(), prmTo.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()));
    // The key ranges the load takes: a kanban above sequence number 999 changes too.
    std::vector<Variant> arguments = QueryArguments();
    // Dispatch arguments are positional: the key ranges come first, then the period from start to
    // end.
    arguments.push_back(PDBOIDispatch::ObjectArgument(fromP.get()));
    arguments.push_back(PDBOIDispatch::ObjectArgument(toP.get()));
    // prmPlan.call is the PeriodChangeList dispid set in GetNetListPlan.
    return PDBOIDispatch::Object(GetManagerP(), prmPlan.call, arguments);
}

void PDBOISupplierKanban::StampSupplier(const HCString& prmSupplierCode, const HCDateTimeEx& prmNow) const
{
    if (prmSupplierCode.empty())
        GetDatabaseP()->SetSupplierKanbansTimeStamp(prmNow);
    else
        GetDatabaseP()->SetSupplierTimeStamp(prmSupplierCode, prmNow);
}

bool PDBOISupplierKanban::UpdateFields(PDSupplierKanban& prmKanban, const PDNotification& prmNotification)
{
    const PDNotification::FieldMap& values = prmNotification.GetValueFields();
    const auto carries = [&](const wchar_t* prmName) { return prmNotification.HasValueField(prmName); };
    const auto text = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCString&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldText(values, prmName)); };
    // number takes any callable rather than a member pointer; puno passes a lambda around
    // SetPOPosition.
    const auto number = [&](const wchar_t* prmName, auto prmSet)
    { return carries(prmName) && prmSet(FieldLong(values, prmName)); };
    const auto date = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCDateEx&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldDate(values, prmName)); };
    const auto dateTime = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCDateTimeEx&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldDateTime(values, prmName)); };
    // UpdateReal gets the current value as prmOld and decides the change itself; the inner lambda
    // discards the setter's bool.
    const auto real =
        [&](const wchar_t* prmName, const HCDouble& prmOld, bool (PDSupplierKanban::*prmSet)(const HCDouble&))
    {
        return UpdateReal(prmNotification, prmName, prmOld,
                          [&](const HCDouble& prmValue) { (prmKanban.*prmSet)(prmValue); });
    };
    // The base loader's UpdateKanbanFields runs first. Each later line uses |= rather than ||, so
    // every carried field is applied even after an earlier one reported a change.
    bool changed = UpdateKanbanFields(prmKanban, prmNotification);
    changed |= date(L"akdt", &PDSupplierKanban::SetAckDate);
    changed |= date(L"esdt", &PDSupplierKanban::SetShippedDate);
    changed |= dateTime(L"rcdt", &PDSupplierKanban::SetReceiptDate);
    changed |= text(L"bpid", &PDSupplierKanban::SetSupplierCode);
    changed |= text(L"supt", &PDSupplierKanban::SetSupplierName);
    changed |= text(L"puor", &PDSupplierKanban::SetPONumber);
    changed |= real(L"rcqt", prmKanban.GetAvailableQuantity(), &PDSupplierKanban::SetAvailableQuantity);
    changed |= real(L"akqt", prmKanban.GetAcknowledgedQuantity(), &PDSupplierKanban::SetAcknowledgedQuantity);
    changed |= real(L"shqt", prmKanban.GetShippedQuantity(), &PDSupplierKanban::SetShippedQuantity);
    changed |= number(L"puno", [&](int32_t prmValue) { return prmKanban.SetPOPosition(prmValue); });
    // Either column alone re-resolves the link, and FieldSalesOrder reads both orno and pono from
    // the values.
    if (carries(L"pono") || carries(L"orno"))
        changed |= prmKanban.SetSalesOrderP(FieldSalesOrder(values, L"orno", L"pono"));
    return changed;
}

void PDBOISupplierKanban::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification& notification = *prmNotificationP;
    const PDNotification::FieldMap& values = notification.GetValueFields();
    // kanbanP may be null; the callbacks capture it by reference, so the kanban that create makes
    // is the one that update and followUp see.
    auto [kanbanId, seqNo, kanbanP] = FindNotifiedKanban(notification);
    PDDatabase* databaseP = GetDatabaseP();
    bool changed = false;
    bool board = false;
    ApplyChange(notification,
                {.find = [&]() -> PDObj* { return kanbanP; },
                 .create = [&]() -> PDObj*
                 {
                     // Setting changed and board here means that if update then runs on the new
                     // kanban, it is stamped and re-sorted even when no field differs.
                     kanbanP = AddNewKanban<PDSupplierKanban>(kanbanId, seqNo);
                     changed = board = true;
                     return kanbanP;
                 },
                 .remove =
                     [&](PDObj&)
                 {
                     // The code is copied before the kanban is removed from the database, because
                     // the stamp is made after the removal.
                     const HCString supplierCode = kanbanP->GetSupplierCode();
                     // The sales-order line drops its link before the kanban is unindexed and
                     // removed.
                     if (PDSalesOrder* salesOrderP = kanbanP->GetSalesOrderP())
                         salesOrderP->RemoveSupplierKanban(kanbanP);
                     databaseP->UnindexKanban(kanbanId, static_cast<uint32_t>(seqNo));
                     databaseP->RemoveObject(kanbanP);
                     // The boards of its supplier see it go.
                     StampSupplier(supplierCode, ChangeStamp());
                 },
                 .update =
                     [&](PDObj&)
                 {
                     PDSupplierKanban& kanban = *kanbanP;
                     // The former supplier, warehouse, policy and category are captured before any
                     // setter runs, so the board test below can compare against them.
                     const HCString formerSupplier = kanban.GetSupplierCode();
                     const HCString formerWarehouse = kanban.GetWarehouse();
                     const int32_t formerPolicy = kanban.GetPolicy();
                     const int32_t formerCategory = kanban.GetCategory();
                     // A carried item forces a re-sort even when it names the same item;
                     // FindOrLoadItem also takes an item not yet in memory.
                     if (notification.HasValueField(L"item"))
                     {
                         changed |= kanban.SetItemP(FindOrLoadItem(FieldText(values, L"item")));
                         board = true;
                     }
                     changed |= UpdateFields(kanban, notification);
                     const HCString& supplierCode = kanban.GetSupplierCode();
                     if (changed)
                     {
                         // One stamp serves the kanban, its supplier and, after a move, the former
                         // supplier; an empty former code stamps the supplier-less kanbans.
                         const HCDateTimeEx now = ChangeStamp();
                         kanban.SetLastUpdate(now);
                         StampSupplier(supplierCode, now);
                         // The boards of the supplier it left see it go too.
                         if (supplierCode != formerSupplier)
                             StampSupplier(formerSupplier, now);
                     }
                     // The board order, and the kanbans of each supplier, policy and category,
                     // follow a move.
                     board = board || supplierCode != formerSupplier ||
                             kanban.GetWarehouse() != formerWarehouse || kanban.GetPolicy() != formerPolicy ||
                             kanban.GetCategory() != formerCategory;
                     // A move in supplier, warehouse, policy or category, an item notification or
                     // an insert re-sorts the board order.
                     if (board)
                         databaseP->SortKanbansByBoardOrder(kanban);
                     const PDItem* itemP = kanban.GetItemP();
                     // The key is built as in CopyFromTRV, with an empty item code when the kanban
                     // has no item.
                     const HCString nameKey =
                         (itemP != nullptr ? itemP->GetCode() : HCString()) + L"||" + supplierCode;
                     const auto name = supplierNamesMap_.find(nameKey);
                     // A name already in the map replaces any supt value that UpdateFields just
                     // set, since the map keeps the first name for each item and supplier.
                     if (name != supplierNamesMap_.end())
                         kanban.SetSupplierName(name->second);
                     else
                     {
                         // On a miss the name comes from the ERP record and is cached even when it
                         // is empty for lack of a record.
                         const HCString supplierName = GetSupplierNameFromTRV(kanbanP);
                         kanban.SetSupplierName(supplierName);
                         supplierNamesMap_.emplace(nameKey, supplierName);
                     }
                     // A supplier not seen before gets its description from the ERP record,
                     // following the same rule as CopyFromTRV.
                     if (!supplierCode.empty() && suppliersMap_.find(supplierCode) == suppliersMap_.end())
                         suppliersMap_.emplace(supplierCode, GetSupplierDescriptionFromTRV(kanbanP));
                 },
                 .followUp =
                     [&](int32_t prmAction)
                 {
                     // Only an insert whose kanban names a parent id gets a parent link.
                     if (prmAction != PD_NOTIFY_INSERT || kanbanP->GetParentKanbanId().empty())
                         return;
                     // Only a production kanban is a parent.
                     auto* parentP = dynamic_cast<PDProductionKanban*>(
                         databaseP->FindKanban(kanbanP->GetParentKanbanId(), kanbanP->GetParentSeqNo()));
                     // A parent that is missing or is not a production kanban is logged, and the
                     // link is set to null all the same.
                     if (parentP == nullptr)
                         LogAssertion(L"parentP != NULL", PD_SOURCE, __LINE__);
                     kanbanP->SetParentP(parentP);
                 },
                 .source = PD_SOURCE,
                 .missingLine = __LINE__,
                 .defaultLine = __LINE__});
}
