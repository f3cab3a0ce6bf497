#include "program/OstrelStatusBoard.h"

#include "model/PDDatabase.h"
#include "model/PDItem.h"
#include "model/PDItemCode.h"
#include "model/PDKanbanSources.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "model/PDTimer.h"
#include "model/PDXMLWriter.h"

#include <algorithm>
#include <vector>

namespace
{

const HCString noText;

// What the board's filters keep. The mode keeps one policy only: a kanban of any other policy
// belongs to neither board.
bool Keeps(const PDKanban& prmKanban, int32_t prmMode, int32_t prmCategory,
           const std::set<HCString>& prmSources, int32_t prmType)
{
    if ((prmType == 10 && !prmKanban.GetIsProduction()) || (prmType == 20 && prmKanban.GetIsProduction()))
    {
        return false;
    }
    if (prmMode == 0 ? !prmKanban.GetIsOneTime() : !prmKanban.GetIsReplenishment())
    {
        return false;
    }
    // A kanban without point of origin (a production kanban without cell) passes every list.
    const HCString& origin = prmKanban.GetPointOfOriginCode();
    if (!prmSources.empty() && !origin.empty() && prmSources.find(origin) == prmSources.end())
    {
        return false;
    }
    return prmMode == 0 || (prmCategory & prmKanban.GetCategoryMask()) != 0;
}

// What a kanban takes of the board at most in practice: its line is some 440 characters, its
// loop's five lines add under a hundred a kanban; the rest is room for long texts.
constexpr std::size_t charactersPerKanban = 640;

// One loop: one point of origin, kind, item and warehouse.
bool SameLoop(const PDKanban& prmFirst, const PDKanban& prmKanban)
{
    return prmFirst.GetIsProduction() == prmKanban.GetIsProduction() &&
           prmFirst.GetPointOfOriginCode() == prmKanban.GetPointOfOriginCode() &&
           ItemCode(prmFirst) == ItemCode(prmKanban) && prmFirst.GetWarehouse() == prmKanban.GetWarehouse();
}

void OpenLoop(PDXMLWriter& prmWriter, const PDKanban& prmKanban)
{
    const PDItem* itemP = prmKanban.GetItemP();
    prmWriter.Open(1, L"KanbanLoop")
        .Escaped(L"PointOfOriginCode", prmKanban.GetPointOfOriginCode())
        .Integer(L"Type", prmKanban.GetIsProduction() ? 0 : 1)
        .EndStart();
    prmWriter.Open(2, L"Item")
        .Escaped(L"code", ItemCode(prmKanban))
        .Escaped(L"description", itemP != nullptr ? itemP->GetDescription() : noText)
        .Escaped(L"partnumber", prmKanban.GetPointOfOriginName())
        .EndEmpty();
    prmWriter.Open(2, L"Warehouse").Escaped(L"code", prmKanban.GetWarehouse()).EndEmpty();
    prmWriter.Line(2, L"<KanbanList>");
}

void CloseLoop(PDXMLWriter& prmWriter)
{
    prmWriter.Line(2, L"</KanbanList>");
    prmWriter.Line(1, L"</KanbanLoop>");
}

// The kanban's line; the two kinds differ in the quantities after Quantity and in what each kind
// has of its own (a supplier's dates and purchase order, a production kanban's schedule, hold,
// completion and remaining quantity).
void WriteKanban(PDXMLWriter& prmWriter, const PDKanban& prmKanban)
{
    const auto* productionP = dynamic_cast<const PDProductionKanban*>(&prmKanban);
    const auto* supplierP =
        productionP == nullptr ? dynamic_cast<const PDSupplierKanban*>(&prmKanban) : nullptr;
    prmWriter.Open(3, L"Kanban")
        .Integer(L"Type", static_cast<uint32_t>(prmKanban.GetKanbanType()))
        .Integer(L"Status", prmKanban.GetStatus())
        .Stored(L"KanbanId", prmKanban.GetKanbanId())
        .Integer(L"SeqNo", prmKanban.GetSeqNo())
        .Real(L"Quantity", prmKanban.GetQuantity());
    if (supplierP != nullptr)
    {
        prmWriter.Real(L"AvailableQuantity", supplierP->GetAvailableQuantity())
            .Real(L"AcknowledgedQuantity", supplierP->GetAcknowledgedQuantity());
    }
    else
    {
        prmWriter.Real(L"CompletedQuantity",
                       productionP != nullptr ? productionP->GetCompletedQuantity() : HCDouble());
    }
    const PDSchedule* scheduleP =
        productionP != nullptr ? productionP->GetEffectivePDSchedule(false) : nullptr;
    const bool remaining = productionP != nullptr && productionP->IsNotCompleted();
    prmWriter.DateTime(L"ReleaseDate", prmKanban.GetReleaseDate())
        .Date(L"ShippedDate", prmKanban.GetShippedDate())
        .DateTime(L"ReceiptDate", prmKanban.GetReceiptDate())
        .Escaped(L"ReasonCode", prmKanban.GetReasonCode())
        .Stored(L"ReasonDescription", prmKanban.GetReasonDescription())
        .Stored(L"SalesOrderPriority", prmKanban.GetSalesOrderPriority())
        .Stored(L"PriorityDescription", prmKanban.GetPriorityDescription())
        .Date(L"DueDate", prmKanban.GetDueDate())
        .Date(L"StartDate", prmKanban.GetStartDate())
        .Date(L"AckDate", prmKanban.GetAckDate())
        .Date(L"ScheduledDate", scheduleP != nullptr ? scheduleP->GetDate() : HCDateEx::null)
        .Flag(L"OnHold", productionP != nullptr && productionP->IsOnHold())
        .Integer(L"Category", prmKanban.GetCategory())
        .DateTime(L"CompleteDate", prmKanban.GetCompleteDate())
        .Real(L"RemainingQty", remaining ? productionP->GetRemainingQty() : HCDouble())
        .Stored(L"PONumber", supplierP != nullptr ? supplierP->GetPONumber() : noText)
        .Integer(L"POPosition", supplierP != nullptr ? supplierP->GetPOPosition() : 0)
        .EndEmpty();
}

// The board walks the kanbans of its lists in board order, which is not their order in memory: each
// kanban, its schedule list and its schedule are fetched from memory one after another, and the
// walk waits for each of them far longer than it takes to write the kanban's line. The fetches are
// asked for a few kanbans ahead, each a step further along that chain, so that they come meanwhile;
// a kanban of a category the board does not show is passed over unfetched.
class AheadOfTheWalk
{
public:
    AheadOfTheWalk(const PDKanbanSources::List& prmList, int32_t prmCategories)
        : end_(prmList.end()), categories_(prmCategories)
    {
    }

    // Whether the walk reads the kanban of the entry at all.
    bool Reads(const PDKanbanSources::Entry& prmEntry) const
    {
        return (categories_ & PDKanban::CategoryMask(prmEntry.category)) != 0;
    }

    void Before(PDKanbanSources::List::const_iterator prmPos) const
    {
        if (end_ - prmPos > objectAhead && Reads(prmPos[objectAhead]))
        {
            Fetch(prmPos[objectAhead].kanbanP,
                  std::max(sizeof(PDProductionKanban), sizeof(PDSupplierKanban)));
        }
        if (end_ - prmPos > listAhead && Reads(prmPos[listAhead]))
        {
            if (const auto* productionP = Production(prmPos[listAhead].kanbanP))
            {
                Fetch(productionP->GetSchedulePV().data(), sizeof(PDSchedule*));
            }
        }
        if (end_ - prmPos > scheduleAhead && Reads(prmPos[scheduleAhead]))
        {
            if (const auto* productionP = Production(prmPos[scheduleAhead].kanbanP))
            {
                for (const PDSchedule* scheduleP : productionP->GetSchedulePV())
                {
                    Fetch(scheduleP, sizeof(PDSchedule));
                }
            }
        }
    }

private:
    static constexpr std::ptrdiff_t objectAhead = 12;
    static constexpr std::ptrdiff_t listAhead = 8;
    static constexpr std::ptrdiff_t scheduleAhead = 4;

    static const PDProductionKanban* Production(const PDKanban* prmKanbanP)
    {
        return prmKanbanP != nullptr && prmKanbanP->GetIsProduction()
                   ? static_cast<const PDProductionKanban*>(prmKanbanP)
                   : nullptr;
    }
    static void Fetch(const void* prmObjP, std::size_t prmBytes)
    {
        const char* bytes = static_cast<const char*>(prmObjP);
        for (std::size_t line = 0; bytes != nullptr && line < prmBytes; line += 64)
        {
            __builtin_prefetch(bytes + line);
        }
    }

    PDKanbanSources::List::const_iterator end_;
    int32_t categories_;
};

} // namespace

HRESULT OstrelStatusBoard::Generate(PDDatabase& prmDatabase, int32_t prmMode, int32_t prmCategory,
                                    const std::set<HCString>& prmSources, int32_t prmType, BStr& prmXml)
{
    PDTimer timer;
    // Only the lists of the board's policy, kinds and sources are read: a board of one cell costs
    // what it shows, not what the plant holds.
    const std::vector<const PDKanbanSources::List*> lists = prmDatabase.GetKanbanSources().Select(
        prmSources, prmMode == 0 ? PD_ONE_TIME : PD_REPLENISHMENT, prmType != 20, prmType != 10);
    // A board of many megabytes is given its room at once: growing it step by step copies it over
    // and over and costs more than writing it. A whole plant's board, of one size many times over
    // the other's, takes the room its last one took; a board of some sources, and a first one,
    // the room of the kanbans it reads.
    static PDXMLWriter::SizeHint sizes[2];
    PDXMLWriter::SizeHint sourcesSize;
    PDXMLWriter::SizeHint& size = prmSources.empty() ? sizes[prmMode == 0 ? 0 : 1] : sourcesSize;
    const bool sizeKnown = size.Get() > 0;
    PDXMLWriter writer(L"KSBData", prmDatabase.GetStampSequence(), size);
    // The one-time board shows every category.
    const int32_t categories = prmMode == 0 ? ~0 : prmCategory;
    if (!sizeKnown)
    {
        std::size_t listed = 0;
        for (const PDKanbanSources::List* listP : lists)
        {
            const AheadOfTheWalk ahead(*listP, categories);
            listed += static_cast<std::size_t>(std::count_if(
                listP->begin(), listP->end(), [&](const auto& prmEntry) { return ahead.Reads(prmEntry); }));
        }
        writer.Reserve(writer.GetLength() + listed * charactersPerKanban);
    }
    int count = 0;
    const PDKanban* loopP = nullptr;
    // A list may still hold the place of a kanban that left the model.
    auto shown = [&](const PDKanban* prmKanbanP)
    {
        return prmKanbanP != nullptr && !prmKanbanP->IsRemoved() &&
               Keeps(*prmKanbanP, prmMode, prmCategory, prmSources, prmType);
    };
    for (const PDKanbanSources::List* listP : lists)
    {
        const AheadOfTheWalk ahead(*listP, categories);
        for (auto pos = listP->begin(); pos != listP->end(); ++pos)
        {
            if (!ahead.Reads(*pos))
            {
                continue;
            }
            ahead.Before(pos);
            const PDKanban* kanbanP = pos->kanbanP;
            if (!shown(kanbanP))
            {
                continue;
            }
            if (loopP == nullptr || !SameLoop(*loopP, *kanbanP))
            {
                if (loopP != nullptr)
                {
                    CloseLoop(writer);
                }
                loopP = kanbanP;
                OpenLoop(writer, *kanbanP);
            }
            WriteKanban(writer, *kanbanP);
            ++count;
        }
    }
    if (loopP != nullptr)
    {
        CloseLoop(writer);
    }
    prmXml = writer.Finish();
    timer.LogElapsed(
        HCString::Formatted(L"Generate KSB type:%s, Nb:%d ", prmMode == 0 ? L"OT" : L"RP", count), 2, true);
    return S_OK;
}
