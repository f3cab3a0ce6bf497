#pragma once
// Small fixtures of the board-control tests: card data and the kanban lists of the controls.
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVSequencing_CMP.h"

inline TKVKanbanCardData Card(const String& prmId, double prmProdSeq = 0, int prmSequence = 1)
{
    TKVKanbanCardData data;
    data.KanbanId = prmId;
    data.SequenceNumber = prmSequence;
    data.Item = L"ITEM-" + prmId;
    data.Quantity = 12.5;
    data.RemainingQuantity = 4;
    data.Duration = 1.5;
    data.DurationText = L"1.50 h";
    data.Kind = kvkkPurchaseOneTime;
    data.Status = kvksReleased;
    data.DueDate = 46371; // 15 December 2026
    data.ProdSeq = prmProdSeq;
    return data;
}

// The ids of a flow line's cards, in order, joined by blanks.
inline String LineIds(const TKVSequencing& prmControl, int prmLine)
{
    String ids;
    for (const TKVKanbanNode* card : prmControl.FlowLines(prmLine)->Kanbans)
    {
        ids += (ids.empty() ? L"" : L" ") + card->KanbanId;
    }
    return ids;
}

inline String ExplorerIds(const TKVKanbanExplorer& prmControl)
{
    String ids;
    for (int i = 0; i < prmControl.KanbanCount(); ++i)
    {
        ids += (ids.empty() ? L"" : L" ") + prmControl.Kanbans(i)->KanbanId;
    }
    return ids;
}

// A drag object with the given cards, as a drag start makes it.
inline std::unique_ptr<TKVKanbanNodeDragObject> Dragging(std::initializer_list<TKVKanbanNode*> prmCards)
{
    auto object = std::make_unique<TKVKanbanNodeDragObject>();
    object->Kanbans.assign(prmCards);
    return object;
}
