#include "program/OstrelDependencyBoard.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDItem.h"
#include "model/PDProductionKanban.h"
#include "model/PDRelation.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "model/PDTimer.h"
#include "model/PDXMLWriter.h"

#include <unordered_set>

namespace
{

// One document's walks over the dependency tree. Parent links come from the ERP as they are: a
// kanban that is its own ancestor would send a walk round for ever, so every walk stops at a
// kanban the document has already met.
class DependencyWalk
{
public:
    explicit DependencyWalk(PDXMLWriter& prmWriter) : writer_(prmWriter) {}

    // The kanban a walk starts from; false when the document has met it already.
    bool Enter(const PDKanban& prmKanban) { return visited_.insert(&prmKanban).second; }

    // The parents above the kanban, nearest first, each followed by the lines further up; then
    // the sales-order line of a production kanban.
    void Ancestors(const PDKanban& prmKanban, int prmLevel)
    {
        if (const PDProductionKanban* parentP = prmKanban.GetParentP(); parentP != nullptr && Enter(*parentP))
        {
            KanbanLine(*parentP, prmLevel - 1);
            Ancestors(*parentP, prmLevel - 1);
        }
        if (prmKanban.GetIsProduction())
        {
            if (const PDSalesOrder* orderP =
                    static_cast<const PDProductionKanban&>(prmKanban).GetSalesOrderP())
                SalesOrderLine(*orderP, prmLevel - 1);
        }
    }

    // The kanban's line and the trees of its children; a replenishment kanban ends the branch.
    void Descendants(const PDKanban& prmKanban, int prmLevel)
    {
        switch (prmKanban.GetKanbanType())
        {
        case PD_PRODUCTION_ONE_TIME_KANBAN:
            KanbanLine(prmKanban, prmLevel);
            for (const PDKanban* childP : prmKanban.GetChildrenPV())
                Below(childP, prmLevel + 1);
            break;
        case PD_SUPPLIER_ONE_TIME_KANBAN:
            KanbanLine(prmKanban, prmLevel);
            break;
        default:
            break;
        }
    }

    // The line and, below it, the trees of its production kanbans, then of its supplier kanbans.
    void SalesOrderTree(const PDSalesOrder& prmOrder, int prmLevel)
    {
        SalesOrderLine(prmOrder, prmLevel);
        for (const PDProductionKanban* kanbanP : prmOrder.GetProductionKanbanPV())
            Below(kanbanP, prmLevel + 1);
        for (const PDSupplierKanban* kanbanP : prmOrder.GetSupplierKanbanPV())
            Below(kanbanP, prmLevel + 1);
    }

private:
    // The tree of a kanban the document has not met yet.
    void Below(const PDKanban* prmKanbanP, int prmLevel)
    {
        if (prmKanbanP != nullptr && prmKanbanP->GetObjectStatus() != PD_REMOVED && Enter(*prmKanbanP))
            Descendants(*prmKanbanP, prmLevel);
    }

    // Only one-time kanbans have a line.
    void KanbanLine(const PDKanban& prmKanban, int prmLevel)
    {
        if (!prmKanban.GetIsOneTime())
            return;
        const PDKanban* parentP = prmKanban.GetParentP();
        const PDProductionKanban* productionP =
            prmKanban.GetIsProduction() ? static_cast<const PDProductionKanban*>(&prmKanban) : nullptr;
        const PDSalesOrder* orderP = productionP != nullptr
                                         ? productionP->GetSalesOrderP()
                                         : static_cast<const PDSupplierKanban&>(prmKanban).GetSalesOrderP();
        writer_.Open(1, L"Kanban")
            .Integer(L"Level", prmLevel)
            .Stored(L"KanbanId", prmKanban.GetKanbanId())
            .Integer(L"SeqNo", prmKanban.GetSeqNo())
            .Stored(L"ParentKanbanId", parentP != nullptr ? parentP->GetKanbanId() : HCString())
            .Integer(L"ParentSeqNo", parentP != nullptr ? parentP->GetSeqNo() : 0)
            .Date(L"DueDate", prmKanban.GetDueDate())
            .Real(L"Quantity", prmKanban.GetQuantity());
        if (productionP != nullptr)
            writer_.Real(L"CompletedQuantity", productionP->GetCompletedQuantity());
        else
            writer_.Real(L"ReceivedQuantity",
                         static_cast<const PDSupplierKanban&>(prmKanban).GetAvailableQuantity());
        writer_.Date(L"StartDate", StartDate(prmKanban, productionP))
            .Integer(L"Type", static_cast<uint32_t>(prmKanban.GetKanbanType()))
            .Escaped(L"Item", prmKanban.GetItemP() != nullptr ? prmKanban.GetItemP()->GetCode() : HCString())
            .Integer(L"Status", prmKanban.GetStatus())
            .Flag(L"OnHold", productionP != nullptr && productionP->IsOnHold())
            .Stored(L"SalesOrderId", orderP != nullptr ? orderP->GetOrderNumber() : HCString())
            .Stored(L"SalesOrderPriority", prmKanban.GetSalesOrderPriority())
            .Stored(L"PriorityDescription", prmKanban.GetPriorityDescription())
            .Integer(L"PositionNumber", orderP != nullptr ? orderP->GetPositionNumber() : 0)
            .EndEmpty();
    }

    // A production kanban that has a schedule or is on hold starts on its effective schedule's day.
    static HCDateEx StartDate(const PDKanban& prmKanban, const PDProductionKanban* prmProductionP)
    {
        if (prmProductionP == nullptr)
            return prmKanban.GetStartDate();
        const bool hasSchedule = PDRelation::FindActive(prmProductionP->GetSchedulePV(),
                                                        [](const PDSchedule*) { return true; }) != nullptr;
        if (!hasSchedule && !prmProductionP->IsOnHold())
            return prmKanban.GetStartDate();
        const PDSchedule* scheduleP = prmProductionP->GetEffectivePDSchedule(true);
        return scheduleP != nullptr ? scheduleP->GetDate() : prmKanban.GetStartDate();
    }

    void SalesOrderLine(const PDSalesOrder& prmOrder, int prmLevel)
    {
        writer_.Open(1, L"SalesOrder")
            .Integer(L"Level", prmLevel)
            .Stored(L"SalesOrderId", prmOrder.GetOrderNumber())
            .Integer(L"Position", prmOrder.GetPositionNumber())
            .Date(L"DeliveryDate", prmOrder.GetDeliveryDate())
            .EndEmpty();
    }

    PDXMLWriter& writer_;
    std::unordered_set<const PDKanban*> visited_;
};

} // namespace

HRESULT OstrelDependencyBoard::Kanban(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                                      BStr& prmXml)
{
    PDTimer timer;
    const PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    if (kanbanP == nullptr)
    {
        timer.LogElapsed(L"Unknown Kanban Error from GenerateKDB Function in OstrelManager", 2, true);
        return OstrelCallFrame::Refuse(PD_E_KANBAN_NOT_FOUND,
                                       HCString::Formatted(L"%s:%d", prmKanbanId.c_str(), prmSeqNo));
    }
    PDXMLWriter writer(L"KDBData", prmDatabase.GetStampSequence());
    DependencyWalk walk(writer);
    walk.Enter(*kanbanP);
    walk.Ancestors(*kanbanP, 0);
    walk.Descendants(*kanbanP, 0);
    prmXml = writer.Finish();
    timer.LogElapsed(L"Generate Kanban Dependency Board", 2, true);
    return S_OK;
}

HRESULT OstrelDependencyBoard::SalesOrder(PDDatabase& prmDatabase, const HCString& prmOrderId,
                                          int32_t prmPosition, BStr& prmXml)
{
    PDTimer timer;
    const PDSalesOrder* orderP = prmDatabase.FindSalesOrder(prmOrderId, prmPosition);
    if (orderP == nullptr)
    {
        return OstrelCallFrame::Refuse(PD_E_SALES_ORDER_NOT_FOUND,
                                       HCString::Formatted(L"%s:%d", prmOrderId.c_str(), prmPosition));
    }
    PDXMLWriter writer(L"SODBData", prmDatabase.GetStampSequence());
    DependencyWalk walk(writer);
    walk.SalesOrderTree(*orderP, 0);
    prmXml = writer.Finish();
    timer.LogElapsed(L"Generate Sales Order Dependency Board", 2, true);
    return S_OK;
}
