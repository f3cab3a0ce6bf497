/*
 * Links a kanban to its item and to its parent through relation setters, stamps its changes so
 * that its database learns them, and checks a planner's change against the client's stamp. Unlink
 * stamps the kanban, leaves its parent and lets its children go. SetLastUpdate passes the stamp it
 * replaced to the database. The Check methods each run Refuse over their own list of refusals, and
 * the first one that fails throws. FormatXML writes the fields every kind of kanban shares and
 * takes each kind's quantities and order details from a variant.
 */
#include "model/PDKanban.h"

#include "model/PDChangeStamp.h"
#include "model/PDClass.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDProductionKanban.h"
#include "model/PDReasonCode.h"
#include "model/PDRelation.h"
#include "model/PDSalesOrder.h"
#include "model/PDXMLWriter.h"

#include "model/PDFunctions.h"

#define PD_SOURCE L"Src/PDKanban"

void PDKanban::Unlink()
{
    // Gone from the model: the dependency boards that show it ask for it by its key.
    Touch();
    // The relation setter also takes this kanban out of its parent's children through RemoveChild.
    SetParentP(nullptr);
    // The list is emptied first: the children must not take themselves out of a list being walked.
    HCPointerVector<PDKanban> childPV;
    // A kanban that never had a child has no list, and nothing is let go.
    if (childrenPV_)
        childPV.swap(*childrenPV_);
    // Each child's SetParentP reaches RemoveChild on this kanban, which finds the swapped, empty
    // list and leaves the copy being walked untouched.
    for (PDKanban* childP : childPV)
        childP->SetParentP(nullptr);
}

bool PDKanban::SetLastUpdate(const HCDateTimeEx& prmTime)
{
    // Kept so that the database learns both the kanban and the stamp it had before.
    const HCDateTimeEx before = lastUpdate_;
    // An equal stamp changes nothing and tells nobody.
    if (!Assign(lastUpdate_, prmTime))
        return false;
    // A kanban outside a database (a class of its own, or none) tells nobody.
    const PDMeta* metaP = GetClassP() != nullptr ? GetClassP()->GetMetaP() : nullptr;
    if (PDDatabase* databaseP = metaP != nullptr ? metaP->GetDatabaseP() : nullptr)
        databaseP->NoteKanbanStamp(*this, before);
    return true;
}

void PDKanban::Touch()
{
    // The stamp is derived from the current one, so it lies past it.
    SetLastUpdate(PDChangeStamp::Past(GetDatabaseP(), lastUpdate_));
}

bool PDKanban::SetItemP(PDItem* prmItemP)
{
    return PDRelation::Set(this, itemP_, prmItemP, &PDItem::GetKanbanPV, &PDItem::RemoveKanban);
}

bool PDKanban::SetParentP(PDProductionKanban* prmParentP)
{
    // The types are spelled out: the parent is a production kanban, while the list it keeps holds
    // plain kanbans.
    return PDRelation::Set<PDProductionKanban, PDKanban>(this, parentP_, prmParentP, &PDKanban::GetChildrenPV,
                                                         &PDKanban::RemoveChild);
}

PDKanban* PDKanban::GetChild(uint32_t prmIth) const
{
    // The check logs as it always has.
    if (prmIth >= GetNbChildren())
    {
        // Without a list GetNbChildren is 0, so every index ends here.
        LogAssertion(L"prmIth < childrenPV_.size()", PD_SOURCE, __LINE__);
        return nullptr;
    }
    // The count was above the index here, so the list exists.
    return (*childrenPV_)[prmIth];
}

// The shared empty list that const reads get when a kanban has none, so a read never allocates.
const HCPointerVector<PDKanban> PDKanban::noChildren_;

HCPointerVector<PDKanban>& PDKanban::GetChildrenPV()
{
    // Only a non-const access makes the list.
    if (!childrenPV_)
        childrenPV_ = std::make_unique<HCPointerVector<PDKanban>>();
    return *childrenPV_;
}

bool PDKanban::RemoveChild(PDKanban* prmKanbanP)
{
    if (!PD_ASSERT(prmKanbanP != NULL))
        return false;
    // Without a list the kanban was nobody's child: false.
    return childrenPV_ != nullptr && PDRelation::Erase(*childrenPV_, prmKanbanP);
}

HCString PDKanban::GetKeyText() const
{
    // For example, id K12 with sequence 3 gives "K12:3".
    return HCString::Formatted(L"%s:%d", kanbanId_.c_str(), static_cast<int>(seqNo_));
}

int32_t PDKanban::CategoryMask(int32_t prmCategory)
{
    switch (prmCategory)
    {
    case PD_CAT_NORMAL:
        return 1;
    case PD_CAT_TEMPORARY:
        return 2;
    case PD_CAT_NO_FILL:
        return 4;
    case PD_CAT_NOT_APPLICABLE:
        return 8;
    default:
        return unknownCategoryMask;
    }
}

int32_t PDKanban::GetCategoryMask() const
{
    const int32_t mask = CategoryMask(category_);
    // An unknown category is logged, but the caller still gets the mask 10.
    if (mask == unknownCategoryMask)
        PD_ASSERT_FAILED();
    return mask;
}

void PDKanban::Refuse(const HCDateTimeEx& prmClientStamp, bool prmNamesKey,
                      std::initializer_list<Refusal> prmRefusals) const
{
    // The order of the list decides which refusal is reported. A kanban that is both completed and
    // changed fails a hold as completed.
    for (const Refusal refusal : prmRefusals)
    {
        switch (refusal)
        {
        case Refusal::changed:
            // A kanban never changed counts nothing, whatever the stamp.
            if (lastUpdate_ != HCDateTimeEx::minimum && lastUpdate_ > prmClientStamp)
                throw PDException(PD_E_KANBAN_CHANGED, prmNamesKey ? GetKeyText() : GetKanbanId());
            break;
        case Refusal::notProduction:
            if (!GetIsProduction())
                throw PDException(PD_E_NOT_PRODUCTION_KANBAN, GetKeyText());
            break;
        case Refusal::completed:
            if (kanbanStatus_ == PD_KANBAN_COMPLETED)
                throw PDException(PD_E_KANBAN_COMPLETED, prmNamesKey ? GetKeyText() : GetKanbanId());
            break;
        case Refusal::reserved:
            if (beingScheduled_)
                throw PDException(PD_E_BEING_SCHEDULED, prmNamesKey ? GetKeyText() : GetKanbanId());
            break;
        }
    }
}

void PDKanban::CheckCanSchedule(const HCDateTimeEx& clientStamp) const
{
    // A move names the key text in every refusal.
    Refuse(clientStamp, true,
           {Refusal::changed, Refusal::notProduction, Refusal::completed, Refusal::reserved});
}

void PDKanban::CheckCanHold(const HCDateTimeEx& prmClientStamp) const
{
    Refuse(prmClientStamp, false, {Refusal::completed, Refusal::reserved, Refusal::changed});
}

void PDKanban::CheckCanBookQuantity(const HCDateTimeEx& prmClientStamp) const
{
    Refuse(prmClientStamp, false, {Refusal::completed, Refusal::changed});
}

void PDKanban::CheckCanComplete(const HCDateTimeEx& prmClientStamp) const
{
    Refuse(prmClientStamp, false, {Refusal::reserved, Refusal::changed});
}

void PDKanban::CheckIsProduction() const
{
    // Only the production refusal runs, so the stamp given plays no part.
    Refuse(HCDateTimeEx::minimum, true, {Refusal::notProduction});
}

HCString PDKanban::ReasonDescription(const HCString& prmCode) const
{
    // An empty code skips the database lookup.
    if (prmCode.empty())
        return HCString();
    PDDatabase* databaseP = GetDatabaseP();
    // A kanban outside a database, or a code that is not loaded, gives an empty description.
    const PDReasonCode* reasonCodeP = databaseP != nullptr ? databaseP->FindReasonCode(prmCode) : nullptr;
    return reasonCodeP != nullptr ? reasonCodeP->GetDescription() : HCString();
}

HCString PDKanban::FormatXML(const XMLVariant& prmVariant) const
{
    HCString parent;
    // Written as "id/seq" from the parent key as it was read, and only while a parent is linked.
    if (parentP_ != nullptr)
        parent = HCString::Formatted(L"%s/%d", parentKanbanId_.c_str(), static_cast<int>(parentSeqNo_));
    HCString salesOrder;
    int32_t position = 0;
    HCString deliveryDate;
    // Without a sales order the order, position and delivery date stay empty or 0.
    if (prmVariant.salesOrderP != nullptr)
    {
        salesOrder = prmVariant.salesOrderP->GetOrderNumber();
        position = prmVariant.salesOrderP->GetPositionNumber();
        deliveryDate = prmVariant.salesOrderP->GetDeliveryDate().AsString();
    }
    // Every text escaped and whole; the dates in the date type's own text form, an unset one too.
    PDXMLWriter line;
    line.Open(1, L"Kanban")
        .Stored(L"KanbanId", kanbanId_)
        .Integer(L"SeqNo", seqNo_)
        .Stored(L"StartDate", startDate_.AsString())
        .Stored(L"DueDate", dueDate_.AsString())
        .ShortReal(L"Quantity", quantity_);
    // Each kind's own quantities, in the variant's order.
    for (const XMLQuantity& quantity : prmVariant.quantities)
        line.Real(PDXMLWriter::Literal(quantity.name), quantity.value);
    line.Integer(L"Type", static_cast<uint32_t>(GetKanbanType()))
        .Stored(L"Item", itemP_ != nullptr ? itemP_->GetCode() : HCString())
        .Integer(L"Status", kanbanStatus_)
        .Stored(L"OriginCode", GetPointOfOriginCode())
        .Stored(L"ParentKanban", parent)
        .Integer(L"NbChildren", static_cast<int64_t>(GetNbChildren()))
        .Stored(L"ReasonCode", reasonCode_)
        .Stored(L"ReasonDescription", GetReasonDescription())
        .ShortReal(L"RemainingQuantity", prmVariant.remainingQuantity)
        .Stored(L"SalesOrder", salesOrder)
        .Stored(L"SalesOrderPriority", salesOrderPriority_)
        .Stored(L"PriorityDescription", GetPriorityDescription())
        .Integer(L"PositionNumber", position)
        .Stored(L"DeliveryDate", deliveryDate)
        .Stored(L"PONumber", prmVariant.poNumber)
        .Integer(L"POPosition", prmVariant.poPosition)
        .EndEmpty();
    return HCString(line.GetText());
}
