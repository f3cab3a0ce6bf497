/*
 * Builds and draws the board's kanban cards and the drag objects that carry them between controls.
 * A card copies its data at construction, builds its two text lines from that data, and draws its
 * status mark centred above its bounds. PointInShape counts that mark's area as part of the card.
 * The late look comes from the card itself or, through TKVKanbanCardHolder, from its tree.
 * SelectedKanbansDragObject gathers the selected cards for a drag, and KanbanDragObject accepts a
 * drag source only when it carries at least one card.
 */
#include "controls/KVKanbanCard_CMP.h"

#include "framework/KVMessages_UNT.h"
#include "vcl/diagram/TTree.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"

namespace
{
constexpr int IdCharactersShown = 12;
constexpr int MarkWidth = 20;
constexpr int MarkHeight = 20;
} // namespace

TKVKanbanNode::TKVKanbanNode(TComponent* prmOwner, TTree* prmTree, const TKVKanbanCardData& prmData)
    : TTreeNodeShape(prmOwner), TKVKanbanCardData(prmData)
{
    AutoSize = false;
    BorderVisible = false;
    Brush.Color = clSilver;
    Font.Size = 7;
    ImageAlignment = iaTop;
    ImageIndex = tiNone;
    ImageBitmap.Transparent = true;
    ImageBitmap.SetTransparentColor(clSilver);
    SetTree(prmTree);
}

void TKVKanbanNode::BuildText(int prmUnitsMode)
{
    Text.Clear();
    // Example: an id of 15 characters shows only its first 12, followed by "/" and the sequence
    // number, such as "/3".
    Text.Add(KanbanId.substr(0, IdCharactersShown) + L"/" + std::to_wstring(SequenceNumber));
    if (prmUnitsMode != 0)
    {
        Text.Add(LoadMessage(12077) + FloatToStrF(Quantity, ffFixed, 15, 2));
    }
    else
    {
        Text.Add(DurationText);
    }
    Changed();
}

void TKVKanbanNode::SetDuration(const String& prmDurationText, double prmDuration)
{
    DurationText = prmDurationText;
    Duration = prmDuration;
    RefreshText();
}

void TKVKanbanNode::GetTableLine(String& prmLine, bool prmWithRemaining) const
{
    // Tab-separated fields in the order of the table headers; with prmWithRemaining the remaining
    // quantity sits after the value, matching the sequencing header's extra column.
    prmLine = KanbanId + L"\t" + std::to_wstring(SequenceNumber) + L"\t" + Item + L"\t" + DateToStr(DueDate) +
              L"\t" + std::to_wstring(static_cast<int>(Status)) + L"\t" + FloatToStr(Quantity) + L"\t";
    if (prmWithRemaining)
    {
        prmLine += FloatToStr(RemainingQuantity) + L"\t";
    }
    prmLine += DurationText + L"\t" + Reason + L"\t" + std::to_wstring(CenterX()) + L"\t" +
               std::to_wstring(CenterY()) + L"\t" + (Late ? L"1" : L"0");
}

void TKVKanbanNode::Draw(TCanvas& prmCanvas)
{
    TTreeNodeShape::Draw(prmCanvas);
    const auto* holder = dynamic_cast<const TKVKanbanCardHolder*>(Tree());
    // A tree that marks every card late overrides the card's own flag, as the explorer does when
    // OnHoldMarks is set.
    const bool late = Late || (holder != nullptr && holder->MarksEveryCardLate());
    const TBitmap* mark = GetKanbanBitmap(Status, Kind, late, Category);
    const TRect r = ViewBounds();
    if (mark != nullptr)
    {
        // The 20 by 20 mark is centred horizontally on the card, with its bottom edge on the
        // card's top edge.
        prmCanvas.Draw(r.Left + (r.Right - r.Left) / 2 - MarkWidth / 2, r.Top - MarkHeight, *mark);
    }
}

bool TKVKanbanNode::PointInShape(int prmX, int prmY) const
{
    if (TTreeNodeShape::PointInShape(prmX, prmY))
    {
        return true;
    }
    const int left = CenterX() - MarkWidth / 2;
    // The mark's area is a half-open 20 by 20 box directly above Y0, centred on CenterX.
    return prmX >= left && prmX < left + MarkWidth && prmY >= Y0 - MarkHeight && prmY < Y0;
}

TKVKanbanNodeDragObject* KanbanDragObject(TObject* prmSource)
{
    auto* object = dynamic_cast<TKVKanbanNodeDragObject*>(prmSource);
    // An object with an empty list counts as no kanban drag, so callers may take Kanbans.front()
    // without a check.
    return object != nullptr && !object->Kanbans.empty() ? object : nullptr;
}

TKVKanbanNodeDragObject* SelectedKanbansDragObject(const TTree& prmTree)
{
    if (prmTree.SelectedCount() == 0)
    {
        return nullptr;
    }
    // Selected shapes that are not kanban cards are skipped, so the list may end up empty, and
    // KanbanDragObject then treats the object as carrying nothing.
    auto* object = new TKVKanbanNodeDragObject;
    for (int i = 0; i < prmTree.SelectedCount(); ++i)
    {
        if (auto* card = dynamic_cast<TKVKanbanNode*>(prmTree.SelectedShape(i)))
        {
            object->Kanbans.push_back(card);
        }
    }
    return object;
}
