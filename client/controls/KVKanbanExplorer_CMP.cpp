/*
 * Lays the explorer's kanban cards out in wrapped rows and moves cards in and out by drag and
 * drop. AddKanban creates a card with the explorer's units mode and marks the layout pending.
 * Organize then places every card and fixes ItemsPerRow at the first wrap, and UpdateScrollBars
 * counts rows from that figure. A left press with a selection starts a drag. A drop of cards from
 * another control asks OnDropNode about each card, adds a copy unless told to erase it, and has
 * the source holder give up the original.
 */
#include "controls/KVKanbanExplorer_CMP.h"

#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

namespace
{
// The layout spaces rows 80 pixels apart, while the vertical bar steps and counts rows of 92.
constexpr int RowPitch = 80;
constexpr int ScrollRowHeight = 92;
} // namespace

TKVKanbanExplorer::TKVKanbanExplorer(TComponent* prmOwner)
    : TKVTree(prmOwner), header_(CreateControlHeader(*this))
{
    LeftPanel()->SetVisible(false);
    BottomPanel()->SetVisible(false);
    SetHeightScrollIncrement(ScrollRowHeight);
    AllowZoom = false;
    header_->SetBounds(0, 0, Width(), 30);
}

void TKVKanbanExplorer::SetHeader(const String& prmHeader)
{
    SetControlHeader(*header_, *this, prmHeader);
}

TKVKanbanNode* TKVKanbanExplorer::Kanbans(int prmIndex) const
{
    return static_cast<TKVKanbanNode*>(Shapes(prmIndex));
}

String TKVKanbanExplorer::KanbanList() const
{
    String list;
    for (int i = 0; i < KanbanCount(); ++i)
    {
        list += Kanbans(i)->ListEntry();
    }
    return list;
}

TKVKanbanNode* TKVKanbanExplorer::AddKanban(const TKVKanbanCardData& prmData)
{
    auto* card = new TKVKanbanNode(this, this, prmData);
    card->UnitsMode = UnitsMode;
    card->RefreshText();
    // The card width is set to 60, and Organize adds 20 to it for the card's bounds and 30 for the
    // step to the next card.
    cardWidth_ = 60;
    OrganizePending = true;
    return card;
}

void TKVKanbanExplorer::Organize()
{
    TKVTree::Organize();
    const int count = KanbanCount();
    // The row length is found anew when it is unset, when the plot has room for more 60-pixel rows
    // than the cards fill, or when the plot is wider than a full row of card widths. Example: 10
    // cards at 5 per row in a plot 240 high gives 240 / 60 = 4 > 10 / 5 = 2, so the row length is
    // reset.
    if (ItemsPerRow <= 0 || PlotHeight() / 60 > count / ItemsPerRow || PlotWidth() > ItemsPerRow * cardWidth_)
    {
        ItemsPerRow = -1;
    }
    int x = 40;
    int row = 0;
    int inRow = 0;
    for (int i = 0; i < count; ++i)
    {
        // A row always takes its first card.
        const bool wrap = inRow > 0 && ((ItemsPerRow == -1 && ClientWidth() - cardWidth_ - 10 < x) ||
                                        (ItemsPerRow != -1 && inRow == ItemsPerRow));
        // While the row length is unknown, a row wraps once x passes the client width less a card
        // and 10 pixels. Example: client width 400 gives cards at x 40, 130, 220 and 310; at x
        // 400, 330 < 400, so the fifth card wraps and ItemsPerRow becomes 4.
        if (wrap)
        {
            if (ItemsPerRow == -1)
            {
                ItemsPerRow = i;
            }
            inRow = 0;
            // Wrapped rows start at x 30, while the first row starts at x 40.
            x = 30;
            ++row;
        }
        TKVKanbanNode* card = Kanbans(i);
        // Each card is 80 pixels wide and 28 tall; row r lies at 72 + 80 r.
        card->X0 = x;
        card->X1 = x + cardWidth_ + 20;
        card->Y0 = row * RowPitch + 72;
        card->Y1 = row * RowPitch + 100;
        x += cardWidth_ + 30;
        ++inRow;
    }
}

void TKVKanbanExplorer::DrawGrid(TCanvas&) {}

void TKVKanbanExplorer::UpdateScrollBars()
{
    // The pool only scrolls vertically.
    if (HorizScrollBar() != nullptr)
    {
        HorizScrollBar()->SetVisible(false);
    }
    TScrollBar* bar = VertiScrollBar();
    if (bar == nullptr)
    {
        return;
    }
    if (KanbanCount() == 0)
    {
        bar->SetVisible(false);
        return;
    }
    bar->SetVisible(true);
    SetHeightScrollIncrement(ScrollRowHeight);
    const int visibleRows = PlotHeight() / ScrollRowHeight;
    // Before the first layout the row length is not known: one row.
    const int totalRows = ItemsPerRow > 0 ? KanbanCount() / ItemsPerRow + 1 : 1;
    // Example: 13 cards at 4 per row gives 13 / 4 + 1 = 4 rows; a plot 200 high shows 200 / 92 =
    // 2, so the bar ranges from 1 to 4 with a page of 2.
    if (visibleRows < totalRows)
    {
        bar->SetEnabled(true);
        bar->SetPageSize(visibleRows);
        bar->SetParams(bar->Position(), 1, totalRows);
    }
    else
    {
        // When every row fits, the view returns to the top, so no row stays scrolled out of sight.
        bar->SetEnabled(false);
        bar->SetPosition(0);
        SetVertOffset(0);
    }
}

void TKVKanbanExplorer::GetTableHeader(String& prmHeader)
{
    prmHeader = L"Kanban ID\tSequence No. \tItem\tDate\tStatus\tValue\tDuration\tReason\tX\tY\tLate";
}

void TKVKanbanExplorer::Resized()
{
    TKVTree::Resized();
    // Placed when the size changes: a drawing moves nothing.
    if (header_ != nullptr)
    {
        header_->SetBounds(0, 0, Width(), 30);
    }
}

void TKVKanbanExplorer::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseDown(prmButton, prmShift, prmX, prmY);
    if (prmButton == mbLeft && SelectedCount() > 0)
    {
        // The drag is not immediate: it starts only after the mouse moves 3 pixels, so a plain
        // click still just selects.
        BeginDrag(false, 3);
    }
}

void TKVKanbanExplorer::DoStartDrag(TDragObject*& DragObject)
{
    DragObject = SelectedKanbansDragObject(*this);
    if (DragObject == nullptr)
    {
        // This is reached only when nothing is selected; a selection without any kanban card still
        // yields an object with an empty list.
        throw Exception(L"Invalid drag&drop");
    }
    TKVTree::DoStartDrag(DragObject);
}

void TKVKanbanExplorer::DragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    const TKVKanbanNodeDragObject* object = KanbanDragObject(Source);
    // Only the first card's tree is checked; cards already in this explorer are refused.
    Accept = object != nullptr && object->Kanbans.front()->Tree() != this;
}

void TKVKanbanExplorer::GiveUpKanban(TKVKanbanNode* prmCard)
{
    // Deleting the card leaves prmCard dangling for the caller.
    delete prmCard;
}

void TKVKanbanExplorer::DragDrop(TObject* Source, int X, int Y)
{
    TKVKanbanNodeDragObject* object = KanbanDragObject(Source);
    if (object == nullptr)
    {
        TKVTree::DragDrop(Source, X, Y);
        return;
    }
    // The first card's tree stands for every dragged card, both for the holder asked to give the
    // cards up and for the control laid out again.
    auto* sourceTree = dynamic_cast<TKVTree*>(object->Kanbans.front()->Tree());
    for (TKVKanbanNode* card : object->Kanbans)
    {
        bool accept = true;
        bool erase = false;
        String holdReason;
        if (OnDropNode)
        {
            HideHint();
            TKVKanbanNode* node = card;
            // The handler may replace the card through node and set erase so that no copy is made;
            // the line number and sequence are -1, as the pool has neither.
            OnDropNode(this, node, -1, -1, card->Status, accept, erase, holdReason);
            // A refused card may already be gone (the board reloads): nothing more touches it.
            if (!accept)
            {
                return;
            }
            card = node;
        }
        if (!erase)
        {
            // A copy of the card's data, with the handler's hold reason as its remark, becomes a
            // new card in this explorer.
            TKVKanbanCardData data = *card;
            data.Reason = holdReason;
            AddKanban(data);
        }
        // The source gives up the original whether or not a copy was made; a source that is no
        // card holder keeps it.
        if (auto* holder = dynamic_cast<TKVKanbanCardHolder*>(sourceTree))
        {
            holder->GiveUpKanban(card);
        }
    }
    // Both controls are marked for layout and repainted.
    if (sourceTree != nullptr)
    {
        sourceTree->OrganizePending = true;
        sourceTree->Invalidate();
    }
    OrganizePending = true;
    Invalidate();
}
