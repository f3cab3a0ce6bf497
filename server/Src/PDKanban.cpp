/*
 * Links a kanban to its item and its parent production kanban through PDRelation, which is given
 * the other side's list and remover so both sides stay in step. Unlink cuts the parent link and
 * then every child link. The kanban also renders itself as a key text, a single category bit, a
 * set of checks run before scheduling, and one XML element for the client. Reason and sales order
 * priority descriptions both come from the database's reason codes.
 */
#include "PDKanban.h"

#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDItem.h"
#include "PDLog.h"
#include "PDProductionKanban.h"
#include "PDReasonCode.h"
#include "PDRelation.h"
#include "PDSalesOrder.h"

#include "PDFunctions.h"

#define PD_SOURCE L"Src/PDKanban"

void PDKanban::Unlink()
{
    // SetParentP hands RemoveChild to PDRelation::Set as the remover for the old parent's side.
    SetParentP(nullptr);
    // The list is emptied first: the children must not take themselves out of a list being walked.
    HCPointerVector<PDKanban> childPV;
    childPV.swap(childrenPV_);
    for (PDKanban* childP : childPV)
        childP->SetParentP(nullptr);
}

bool PDKanban::SetItemP(PDItem* prmItemP)
{
    // PDRelation::Set gets the item's kanban list and RemoveKanban, so it can update the item's
    // side as well as itemP_.
    return PDRelation::Set(this, itemP_, prmItemP, &PDItem::GetKanbanPV, &PDItem::RemoveKanban);
}

bool PDKanban::SetParentP(PDProductionKanban* prmParentP)
{
    // The template arguments are spelled out because the link is to a PDProductionKanban while the
    // list getter and remover are members of PDKanban.
    return PDRelation::Set<PDProductionKanban, PDKanban>(this, parentP_, prmParentP, &PDKanban::GetChildrenPV,
                                                         &PDKanban::RemoveChild);
}

PDKanban* PDKanban::GetChild(uint32_t prmIth) const
{
    // An index past the end fails the assertion and yields null instead of reading outside the
    // list.
    if (!PD_ASSERT(prmIth < childrenPV_.size()))
        return nullptr;
    return childrenPV_[prmIth];
}

bool PDKanban::RemoveChild(PDKanban* prmKanbanP)
{
    if (!PD_ASSERT(prmKanbanP != NULL))
        return false;
    return PDRelation::Erase(childrenPV_, prmKanbanP);
}

HCString PDKanban::GetKeyText() const
{
    // For example, kanban id K1 with sequence number 3 gives "K1:3".
    return HCString::Formatted(L"%s:%d", kanbanId_.c_str(), static_cast<int>(seqNo_));
}

int32_t PDKanban::GetCategoryMask() const
{
    // Each known category maps to a distinct single bit (1, 2, 4, 8); any other category fails the
    // assertion and returns 10.
    switch (category_)
    {
    case 10:
        return 1;
    case 20:
        return 2;
    case PD_CAT_NO_FILL:
        return 4;
    case 40:
        return 8;
    default:
        PD_ASSERT_FAILED();
        return 10;
    }
}

void PDKanban::CheckCanSchedule(const HCDateTimeEx& clientStamp) const
{
    // A lastUpdate_ at the minimum skips the stamp check. The checks run in order, so only the
    // first failure is reported; for example, a completed non-production kanban reports
    // PD_E_NOT_PRODUCTION_KANBAN.
    if (lastUpdate_ != HCDateTimeEx::minimum && lastUpdate_ > clientStamp)
        throw PDException(PD_E_KANBAN_CHANGED, GetKeyText());
    if (!GetIsProduction())
        throw PDException(PD_E_NOT_PRODUCTION_KANBAN, GetKeyText());
    if (kanbanStatus_ == PD_KANBAN_COMPLETED)
        throw PDException(PD_E_KANBAN_COMPLETED, GetKeyText());
    if (beingScheduled_)
        throw PDException(PD_E_BEING_SCHEDULED, GetKeyText());
}

HCString PDKanban::ReasonDescription(const HCString& prmCode) const
{
    // An empty code, a missing database or an unknown code each yield an empty description rather
    // than an error.
    if (prmCode.empty())
        return HCString();
    PDDatabase* databaseP = GetDatabaseP();
    const PDReasonCode* reasonCodeP = databaseP != nullptr ? databaseP->FindReasonCode(prmCode) : nullptr;
    return reasonCodeP != nullptr ? reasonCodeP->GetDescription() : HCString();
}

HCString PDKanban::FormatXML(const XMLVariant& prmVariant) const
{
    // Every text goes in escaped and whole: the client reads the line as XML.
    auto text = [](const HCString& prmText) { return XMLEscapeKeepBlanks(prmText); };
    // The parent is written only while the parent link is set, using the stored id and number
    // joined by a slash, for example "P7/2", unlike the colon of GetKeyText.
    const HCString parent = parentP_ != nullptr ? HCString::Formatted(L"%s/%d", parentKanbanId_.c_str(),
                                                                      static_cast<int>(parentSeqNo_))
                                                : HCString();
    HCString salesOrder;
    int32_t position = 0;
    HCString deliveryDate;
    // Without a sales order, the order number, position and delivery date stay empty or zero.
    if (prmVariant.salesOrderP != nullptr)
    {
        salesOrder = prmVariant.salesOrderP->GetOrderNumber();
        position = prmVariant.salesOrderP->GetPositionNumber();
        deliveryDate = prmVariant.salesOrderP->GetDeliveryDate().AsString();
    }
    // prmVariant.quantities goes in raw and unescaped directly before Type, with no blank between
    // them, so a non-empty value has to end in a blank. SalesOrderPriority is also looked up in
    // the reason codes to get its description.
    return HCString::Formatted(
        L"\t<Kanban KanbanId=\"%s\" SeqNo=\"%d\" StartDate=\"%s\" DueDate=\"%s\" Quantity=\"%f\" "
        L"%sType=\"%lu\" "
        L"Item=\"%s\" Status=\"%d\" OriginCode=\"%s\" ParentKanban=\"%s\" NbChildren=\"%d\" "
        L"ReasonCode=\"%s\" "
        L"ReasonDescription=\"%s\" RemainingQuantity=\"%f\" SalesOrder=\"%s\" SalesOrderPriority=\"%s\" "
        L"PriorityDescription=\"%s\" PositionNumber=\"%d\" DeliveryDate=\"%s\" PONumber=\"%s\" "
        L"POPosition=\"%d\" "
        L"/>\r\n",
        text(kanbanId_).c_str(), static_cast<int>(seqNo_), text(startDate_.AsString()).c_str(),
        text(dueDate_.AsString()).c_str(), quantity_.Value(), prmVariant.quantities.c_str(),
        static_cast<unsigned long>(GetKanbanType()),
        text(itemP_ != nullptr ? itemP_->GetCode() : HCString()).c_str(), static_cast<int>(kanbanStatus_),
        text(GetPointOfOriginCode()).c_str(), text(parent).c_str(), static_cast<int>(childrenPV_.size()),
        text(reasonCode_).c_str(), text(ReasonDescription(reasonCode_)).c_str(),
        prmVariant.remainingQuantity.Value(), text(salesOrder).c_str(), text(salesOrderPriority_).c_str(),
        text(ReasonDescription(salesOrderPriority_)).c_str(), static_cast<int>(position),
        text(deliveryDate).c_str(), text(prmVariant.poNumber).c_str(),
        static_cast<int>(prmVariant.poPosition));
}
