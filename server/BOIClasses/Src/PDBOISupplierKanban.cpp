/*
 * Loads supplier kanbans from the ERP business object and keeps them current from change
 * notifications. The base class runs the query with QueryArguments and hands each record to
 * LoadRecord, which builds a kanban through CopyFromTRV. The net-list plan names the change-list
 * columns and the dispatch ids that carry the same values. QueryChangeRows fetches the rows
 * changed between two times. ApplyNotification inserts, updates or removes the kanban a
 * notification names, stamps the boards of the suppliers it touches, and fills the supplier name
 * and description maps, reading the kanban's ERP record when an entry is missing.
 */
#include "PDBOISupplierKanban.h"

#include "PDBOIDateConverter.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDItem.h"
#include "PDLog.h"
#include "PDProductionKanban.h"
#include "PDSalesOrder.h"
#include "PDSupplierKanban.h"

#define PD_SOURCE L"BOIClasses/Src/PDBOISupplierKanban"

// The manager's prog id and the dispatch ids the base class works with are fixed here.
PDBOISupplierKanban::PDBOISupplierKanban(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager", 114, 101, 121)
{
}

PDObj* PDBOISupplierKanban::NewObject(const bool& prmReuse)
{
    // prmReuse is passed through to the base class's MakeObject unchanged.
    return MakeObject<PDSupplierKanban>(prmReuse);
}

std::vector<Variant> PDBOISupplierKanban::QueryArguments() const
{
    // QueryChangeRows passes these same four leading values, so the change query covers the same
    // rows as the load.
    return {Variant(L""), Variant(Zs(12)), Variant(int32_t{0}), Variant(int32_t{32767})};
}

void PDBOISupplierKanban::LoadRecord(IDispatch* prmRecordP)
{
    // The kanban stays owned here until it is added: if CopyFromTRV throws, the unique_ptr frees
    // it and it never reaches the database.
    std::unique_ptr<PDSupplierKanban> kanbanP = NewRecordObject<PDSupplierKanban>();
    CopyFromTRV(kanbanP.get(), prmRecordP);
    AddRecordObject(std::move(kanbanP));
}

bool PDBOISupplierKanban::CopyFromTRV(PDSupplierKanban* prmKanbanP, IDispatch* prmRecordP)
{
    // All values are read into locals before any setter runs. A read that throws therefore leaves
    // the kanban untouched.
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 123);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, 169);
    const HCString itemCode = PDBOIDispatch::Text(prmRecordP, 194);
    PDItem* itemP = RequireItem(itemCode);
    // The sales-order line is found from two record fields, the order and its position; the plan's
    // orno and pono columns carry the same ids.
    PDSalesOrder* salesOrderP = ReadSalesOrder(prmRecordP, 241, 167);
    const HCString warehouse = PDBOIDispatch::Text(prmRecordP, 280);
    const HCDouble quantity(PDBOIDispatch::Real(prmRecordP, 297));
    // A date that is no date is logged and the kanban's own stays, as on the OLE DB back end.
    const HCDateEx startDate = ReadOptionalDate(prmRecordP, 139, prmKanbanP->GetStartDate());
    const HCDateEx dueDate = ReadOptionalDate(prmRecordP, 108, prmKanbanP->GetDueDate());
    const HCDateEx ackDate = ReadOptionalDate(prmRecordP, 213, prmKanbanP->GetAckDate());
    const HCDateEx shippedDate = ReadOptionalDate(prmRecordP, 116, prmKanbanP->GetShippedDate());
    // This one value is read explicitly as a property get, and the plan's rcqt column repeats that
    // flag.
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
    // The ERP's signed long is stored in the kanban's unsigned sequence number.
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
    // The key joins the item and supplier codes with "||": for item "A" and supplier "S1" it is
    // "A||S1". emplace leaves an existing entry as it is, so the first name read for a pair stays.
    supplierNamesMap_.emplace(itemCode + L"||" + supplierCode, supplierName);
    if (newSupplier)
        suppliersMap_.emplace(supplierCode, description);
    // Every failure throws, so the result is always true.
    return true;
}

ComPtr<IDispatch> PDBOISupplierKanban::FetchKanbanRecord(const PDSupplierKanban* prmKanbanP) const
{
    // The record is found by the kanban's two key parts; the sequence number goes back to the
    // signed long the ERP uses.
    return FetchRecord(102, {Variant(prmKanbanP->GetKanbanId().str()),
                             Variant(static_cast<int32_t>(prmKanbanP->GetSeqNo()))});
}

HCString PDBOISupplierKanban::GetSupplierNameFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    // With no record, the name is empty rather than an error.
    return recordP ? PDBOIDispatch::Text(recordP.get(), 121) : HCString();
}

HCString PDBOISupplierKanban::GetSupplierDescriptionFromTRV(const PDSupplierKanban* prmKanbanP)
{
    const ComPtr<IDispatch> recordP = FetchKanbanRecord(prmKanbanP);
    return recordP ? PDBOIDispatch::Text(recordP.get(), 133) : HCString();
}

void PDBOISupplierKanban::WriteSuppliersXML(HCString& prmText) const
{
    // suppliersMap_ is ordered by Less, so the lines come out in supplier-code order. Escaping
    // keeps quotes and markup in codes or descriptions from breaking the attributes.
    for (const auto& [code, description] : suppliersMap_)
        prmText += HCString::Formatted(L"\t<Supplier Code=\"%s\" Description=\"%s\"/>\r\n",
                                       XMLEscape(code).c_str(), XMLEscape(description).c_str());
}

// ---- The change list

const PDBOIClass::NetListPlan* PDBOISupplierKanban::GetNetListPlan() const
{
    // Each value column pairs a change-list field with the dispatch id that CopyFromTRV reads the
    // same value under: for example kbqt and 297 for the quantity, or stdt and 139 for the start
    // date. Changing an id on one side needs the same change on the other. As a function-local
    // static, the plan is built once and lives for the whole program.
    static const NetListPlan plan{L"kvkan110",
                                  133,
                                  197,
                                  259,
                                  {TextRange(L"kbid", 12), {L"seqn", L"", L"9999999999"}},
                                  {{L"kbid", 123}, {L"seqn", 169, ColumnType::Long}},
                                  {{L"item", 194},
                                   {L"cwar", 280},
                                   {L"kbqt", 297, ColumnType::Real},
                                   {L"stdt", 139, ColumnType::OptionalDate},
                                   {L"endt", 108, ColumnType::OptionalDate},
                                   {L"akdt", 213, ColumnType::OptionalDate},
                                   {L"esdt", 116, ColumnType::OptionalDate},
                                   {L"bpid", 175},
                                   {L"rldt", 107, ColumnType::DateTime},
                                   {L"rcdt", 275, ColumnType::DateTime},
                                   {L"kbst", 155, ColumnType::Long},
                                   {L"reco", 227},
                                   {L"prio", 288},
                                   {L"pkid", 124},
                                   {L"pksq", 285, ColumnType::Long},
                                   {L"type", 230, ColumnType::Long},
                                   {L"kbct", 252, ColumnType::Long},
                                   {L"puor", 245},
                                   {L"puno", 239, ColumnType::Long},
                                   {L"rcqt", 302, ColumnType::Real, DISPATCH_PROPERTYGET},
                                   {L"orno", 241},
                                   {L"pono", 167, ColumnType::Long},
                                   {L"shqt", 110, ColumnType::Real}},
                                  {{L"supt", 121}, {L"akqt", 164, ColumnType::Real}},
                                  true};
    // The address stays valid for the program's lifetime because the plan is static.
    return &plan;
}

ComPtr<IDispatch> PDBOISupplierKanban::QueryChangeRows(const NetListPlan& prmPlan, IDispatch*,
                                                       const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo)
{
    // A converter component is created on every call; nothing is kept between queries.
    ComPtr<IPDDateConverter> converterP;
    PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, converterP);
    // Both bounds are written as local-time text before the conversion, e.g. 5 March 2024 14:30:00
    // becomes "2024/03/05 14:30:00".
    const ComPtr<IDispatch> fromP = PDBOIDateConverter::ToDate(
        converterP.get(), prmFrom.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()));
    const ComPtr<IDispatch> toP = PDBOIDateConverter::ToDate(
        converterP.get(), prmTo.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()));
    // The sequence numbers the load takes: a kanban above 999 changes too.
    return PDBOIDispatch::Object(GetManagerP(), prmPlan.call,
                                 {Variant(L""), Variant(Zs(12)), Variant(int32_t{0}), Variant(int32_t{32767}),
                                  PDBOIDispatch::ObjectArgument(fromP.get()),
                                  PDBOIDispatch::ObjectArgument(toP.get())});
}

void PDBOISupplierKanban::StampSupplier(const HCString& prmSupplierCode, const HCDateTimeEx& prmNow) const
{
    // A kanban with no supplier stamps the board of all supplier kanbans; otherwise only its
    // supplier's board is stamped.
    if (prmSupplierCode.empty())
        GetDatabaseP()->SetSupplierKanbansTimeStamp(prmNow);
    else
        GetDatabaseP()->SetSupplierTimeStamp(prmSupplierCode, prmNow);
}

bool PDBOISupplierKanban::UpdateFields(PDSupplierKanban& prmKanban, const PDNotification& prmNotification)
{
    const PDNotification::FieldMap& values = prmNotification.GetValueFields();
    // Each helper below is true only when the notification carries the field and the setter
    // reports a change. && skips the setter for a field that is absent.
    const auto carries = [&](const wchar_t* prmName) { return prmNotification.HasValueField(prmName); };
    const auto text = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCString&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldText(values, prmName)); };
    // This helper takes any callable, so a setter can be wrapped in a lambda instead of passed as
    // a member pointer.
    const auto number = [&](const wchar_t* prmName, auto prmSet)
    { return carries(prmName) && prmSet(FieldLong(values, prmName)); };
    const auto date = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCDateEx&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldDate(values, prmName)); };
    const auto dateTime = [&](const wchar_t* prmName, bool (PDSupplierKanban::*prmSet)(const HCDateTimeEx&))
    { return carries(prmName) && (prmKanban.*prmSet)(FieldDateTime(values, prmName)); };
    const auto real =
        [&](const wchar_t* prmName, const HCDouble& prmOld, bool (PDSupplierKanban::*prmSet)(const HCDouble&))
    {
        // Here UpdateReal decides whether the value changed against prmOld, and the setter's own
        // result is dropped.
        return UpdateReal(prmNotification, prmName, prmOld,
                          [&](const HCDouble& prmValue) { (prmKanban.*prmSet)(prmValue); });
    };
    // The fields common to all kanbans are applied first; the supplier-specific ones follow.
    bool changed = UpdateKanbanFields(prmKanban, prmNotification);
    // |= is used rather than ||, so every carried field is applied even after an earlier one has
    // already changed.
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
    // Either field alone is enough to re-resolve the sales-order line from both.
    if (carries(L"pono") || carries(L"orno"))
        changed |= prmKanban.SetSalesOrderP(FieldSalesOrder(values, L"orno", L"pono"));
    return changed;
}

void PDBOISupplierKanban::ApplyNotification(PDNotification* prmNotificationP)
{
    const PDNotification& notification = *prmNotificationP;
    const PDNotification::FieldMap& keys = notification.GetKeyFields();
    const PDNotification::FieldMap& values = notification.GetValueFields();
    const HCString kanbanId = FieldText(keys, L"kbid");
    const int32_t seqNo = FieldLong(keys, L"seqn");
    PDDatabase* databaseP = GetDatabaseP();
    // The cast yields null when no kanban has this key or the one found is not a supplier kanban;
    // find then returns that null.
    auto* kanbanP =
        dynamic_cast<PDSupplierKanban*>(databaseP->FindKanban(kanbanId, static_cast<uint32_t>(seqNo)));
    // These flags are shared by the lambdas: create sets both, update adds to them and reads them.
    bool changed = false;
    bool board = false;
    ApplyChange(notification,
                {.find = [&]() -> PDObj* { return kanbanP; },
                 .create = [&]() -> PDObj*
                 {
                     kanbanP = AddNewKanban<PDSupplierKanban>(kanbanId, seqNo);
                     changed = board = true;
                     return kanbanP;
                 },
                 .remove =
                     [&](PDObj&)
                 {
                     // The code is copied because the kanban is gone by the time its supplier is
                     // stamped.
                     const HCString supplierCode = kanbanP->GetSupplierCode();
                     // The sales order drops its link and the index drops the key before the
                     // object is removed, so neither keeps a pointer to a removed kanban.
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
                     // The old supplier is copied before UpdateFields, which may replace the code.
                     const HCString formerSupplier = kanban.GetSupplierCode();
                     if (notification.HasValueField(L"item"))
                     {
                         changed |= kanban.SetItemP(FindOrLoadItem(FieldText(values, L"item")));
                         // A carried item forces a board re-sort even when the item itself is
                         // unchanged.
                         board = true;
                     }
                     changed |= UpdateFields(kanban, notification);
                     const HCString& supplierCode = kanban.GetSupplierCode();
                     // The last update and the supplier stamps move only when some field really
                     // changed.
                     if (changed)
                     {
                         const HCDateTimeEx now = ChangeStamp();
                         kanban.SetLastUpdate(now);
                         StampSupplier(supplierCode, now);
                         // The boards of the supplier it left see it go too.
                         if (supplierCode != formerSupplier)
                             StampSupplier(formerSupplier, now);
                     }
                     // A created kanban or a new item puts the kanbans back into board order.
                     if (board)
                         databaseP->SortKanbansByBoardOrder();
                     const PDItem* itemP = kanban.GetItemP();
                     // The key is built as in CopyFromTRV; with no item it is "||" followed by the
                     // supplier code.
                     const HCString nameKey =
                         (itemP != nullptr ? itemP->GetCode() : HCString()) + L"||" + supplierCode;
                     const auto name = supplierNamesMap_.find(nameKey);
                     if (name != supplierNamesMap_.end())
                         kanban.SetSupplierName(name->second);
                     else
                     {
                         // On a cache miss the name comes from the kanban's ERP record and is
                         // cached even when empty, so later updates of the same pair skip the
                         // fetch.
                         const HCString supplierName = GetSupplierNameFromTRV(kanbanP);
                         kanban.SetSupplierName(supplierName);
                         supplierNamesMap_.emplace(nameKey, supplierName);
                     }
                     // A supplier met for the first time through a notification gets its
                     // description from the ERP record, as it would on load.
                     if (!supplierCode.empty() && suppliersMap_.find(supplierCode) == suppliersMap_.end())
                         suppliersMap_.emplace(supplierCode, GetSupplierDescriptionFromTRV(kanbanP));
                 },
                 .followUp =
                     [&](int32_t prmAction)
                 {
                     // Only an inserted kanban with a parent id is linked.
                     if (prmAction != PD_NOTIFY_INSERT || kanbanP->GetParentKanbanId().empty())
                         return;
                     // Only a production kanban is a parent.
                     auto* parentP = dynamic_cast<PDProductionKanban*>(
                         databaseP->FindKanban(kanbanP->GetParentKanbanId(), kanbanP->GetParentSeqNo()));
                     // A missing parent is logged, and the kanban's parent is then set to null.
                     if (parentP == nullptr)
                         LogAssertion(L"parentP != NULL", PD_SOURCE, __LINE__);
                     kanbanP->SetParentP(parentP);
                 },
                 .source = PD_SOURCE,
                 .missingLine = __LINE__,
                 .defaultLine = __LINE__});
}
