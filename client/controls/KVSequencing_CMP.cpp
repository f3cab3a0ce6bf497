/*
 * Lays kanban cards out in flow-line columns in production-sequence order, with a capacity meter
 * for each line in the bottom panel and row numbers in the left panel. Each line keeps its cards
 * sorted by ProdSeq: AddKanban and ChangeLineOrder insert by that key. Deleting a card takes it
 * out of every line through ShapeRemoved. Organize places the meters, takes each meter's value and
 * hint from OnMeterGetHint, and sets card bounds from the line index and position. A drop turns
 * the cell under the cursor into a ProdSeq midway between its neighbours and lets OnDropNode
 * accept, replace or erase the card. When the gap can no longer be split, it asks OnReschedule
 * instead.
 */
#include "controls/KVSequencing_CMP.h"

#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ColumnWidth = 90;
constexpr int RowHeight = 60;
constexpr int SequencingLeftPanelWidth = 40;
constexpr int SequencingBottomPanelHeight = 50;
constexpr int MeterHeight = 25;
} // namespace

// Half the gap, truncated to six decimals, is added to the previous value. Example: 1 and 2 give
// 1.5, while 1 and 1.000001 give trunc(0.5) = 0 and so 1 itself.
double MidpointSequence(double prmPrevious, double prmNext)
{
    return prmPrevious + std::trunc((prmNext - prmPrevious) / 2 * 1000000) / 1000000;
}

TKVFlowLine::TKVFlowLine(TKVSequencing& prmOwner, int prmIndex)
    : Index(prmIndex), Meter(new TKVMeter(nullptr))
{
    // The meter has no owner; it is parented to the bottom panel and freed by the destructor. It
    // starts at Max 100 with a green bar and black text.
    Meter->SetParent(prmOwner.BottomPanel());
    Meter->SetMax(100);
    Meter->SetDirection(dirRight);
    Meter->SetBackColor(0xC0C0C0);
    Meter->SetBarColor(0x00FF00);
    Meter->SetFontColor(clBlack);
    Meter->SetMeterType(mtBar3D);
    Meter->SetShowHint(true);
}

TKVFlowLine::~TKVFlowLine()
{
    delete Meter;
}

int TKVFlowLine::IndexOf(const TKVKanbanNode* prmCard) const
{
    const auto it = std::find(Kanbans.begin(), Kanbans.end(), prmCard);
    // The card's position in the line, or -1 when the card is not in it.
    return it == Kanbans.end() ? -1 : static_cast<int>(it - Kanbans.begin());
}

TKVSequencing::TKVSequencing(TComponent* prmOwner) : TKVTree(prmOwner), header_(CreateControlHeader(*this))
{
    // The left panel holds the row numbers and the bottom panel the meters and line names;
    // scrolling steps one column or one row at a time.
    LeftPanel()->SetWidth(SequencingLeftPanelWidth);
    LeftPanel()->SetVisible(true);
    BottomPanel()->SetHeight(SequencingBottomPanelHeight);
    BottomPanel()->SetVisible(true);
    SetWidthScrollIncrement(ColumnWidth);
    SetHeightScrollIncrement(RowHeight);
    PlaceHeader();
}

TKVSequencing::~TKVSequencing()
{
    // The lines refer to the cards; they go first, the cards with the tree.
    flowLines_.clear();
}

void TKVSequencing::SetHeader(const String& prmHeader)
{
    SetControlHeader(*header_, *this, prmHeader);
}

TKVFlowLine* TKVSequencing::FlowLines(int prmIndex) const
{
    // Any index outside 0 to FlowLineCount - 1 raises the list index error instead of being read.
    if (prmIndex < 0 || prmIndex >= FlowLineCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return flowLines_[static_cast<size_t>(prmIndex)].get();
}

int TKVSequencing::CurrentLineKanbanCount() const
{
    // CurrentLine goes through FlowLines, so an index out of range raises.
    return static_cast<int>(FlowLines(CurrentLine)->Kanbans.size());
}

String TKVSequencing::CurrentLineKanbanList() const
{
    String list;
    for (const TKVKanbanNode* card : FlowLines(CurrentLine)->Kanbans)
    {
        list += card->ListEntry();
    }
    return list;
}

int TKVSequencing::CurrentLineCapacityUsed() const
{
    // This is the meter's own value, which Organize takes from OnMeterGetHint, not a sum over the
    // cards.
    return FlowLines(CurrentLine)->Meter->Value();
}

void TKVSequencing::SetFlowLineCount(int prmCount)
{
    // Lines are created only once; later calls change nothing until Clear empties the list.
    if (!flowLines_.empty())
    {
        return;
    }
    for (int i = 0; i < prmCount; ++i)
    {
        flowLines_.push_back(std::make_unique<TKVFlowLine>(*this, i));
    }
    // The new columns are laid out, the bars sized and the axes repainted at once.
    Organize();
    UpdateScrollBars();
    RepaintAxes();
}

void TKVSequencing::SetFlowLineConsumedCapacity(int prmIndex, double prmValue)
{
    FlowLines(prmIndex)->ConsumedCapacity = prmValue;
    // Only marks the layout pending; the meters get new values at the next Organize.
    OrganizePending = true;
}

double TKVSequencing::GetFlowLineConsumedCapacity(int prmIndex) const
{
    return FlowLines(prmIndex)->ConsumedCapacity;
}

TKVKanbanNode* TKVSequencing::AddKanban(const TKVKanbanCardData& prmData, int prmLineIndex, double prmProdSeq)
{
    // The line is looked up first, so an invalid index raises before any card is created.
    TKVFlowLine* line = FlowLines(prmLineIndex);
    auto* card = new TKVKanbanNode(this, this, prmData);
    // A remark is an on-hold reason: a card scheduled on a line has none.
    card->Reason.clear();
    card->UnitsMode = 0;
    card->ProdSeq = prmProdSeq;
    // The text follows the control's units mode, while the card's own UnitsMode stays 0, which a
    // later RefreshText would use.
    card->BuildText(UnitsMode);
    cardWidth_ = 60;
    // The card goes before the first card with an equal or greater ProdSeq. Example: with 1, 2 and
    // 3 in the line, a new 2 lands at index 1, ahead of the old 2.
    const auto at =
        std::find_if(line->Kanbans.begin(), line->Kanbans.end(),
                     [prmProdSeq](const TKVKanbanNode* prmOther) { return prmOther->ProdSeq >= prmProdSeq; });
    line->Kanbans.insert(at, card);
    OrganizePending = true;
    return card;
}

TKVFlowLine* TKVSequencing::LineOf(const TKVKanbanNode* prmCard) const
{
    for (const auto& line : flowLines_)
    {
        // Searches each line in turn; the result is nullptr when the card is on no line.
        if (line->IndexOf(prmCard) >= 0)
        {
            return line.get();
        }
    }
    return nullptr;
}

void TKVSequencing::DeleteKanban(TKVKanbanNode* prmCard)
{
    // Only a card on a line of this control is deleted; any other raises.
    if (LineOf(prmCard) == nullptr)
    {
        throw Exception(L"Delete Kanban failed: invalid source object");
    }
    // Freeing the card takes it out of its line (ShapeRemoved).
    delete prmCard;
    OrganizePending = true;
}

void TKVSequencing::ChangeLineOrder(TKVKanbanNode* prmCard, int prmLineIndex, double prmProdSeq)
{
    TKVFlowLine* source = LineOf(prmCard);
    if (source == nullptr)
    {
        throw Exception(L"Change Line Order failed: invalid source object");
    }
    TKVFlowLine* target = FlowLines(prmLineIndex);
    // When source and target are the same line, the search below also meets the card itself, with
    // its old ProdSeq.
    const int index = source->IndexOf(prmCard);
    int insertAt = static_cast<int>(target->Kanbans.size());
    for (int k = 0; k < static_cast<int>(target->Kanbans.size()); ++k)
    {
        if (target->Kanbans[static_cast<size_t>(k)]->ProdSeq >= prmProdSeq)
        {
            insertAt = k;
            break;
        }
    }
    if (source != target)
    {
        // Across lines, the card leaves the source and enters the target at the found place; the
        // target never held the card, so the index stands.
        source->Kanbans.erase(source->Kanbans.begin() + index);
        target->Kanbans.insert(target->Kanbans.begin() + insertAt, prmCard);
    }
    else if (insertAt != index)
    {
        // Within one line, erasing moves every later card one place forward. Example: [a, b, c, d,
        // e] with b at 1 and insertAt 4 becomes [a, c, d, e]; insertAt 3 puts b before e again.
        source->Kanbans.erase(source->Kanbans.begin() + index);
        if (index < insertAt)
        {
            --insertAt;
        }
        insertAt = std::min(insertAt, static_cast<int>(source->Kanbans.size()));
        source->Kanbans.insert(source->Kanbans.begin() + insertAt, prmCard);
    }
    // The new sequence is stored only after the move, so the search above used the card's old
    // ProdSeq.
    prmCard->ProdSeq = prmProdSeq;
    OrganizePending = true;
    Refresh();
}

void TKVSequencing::Clear()
{
    // The lines are emptied before the shapes, so ShapeRemoved finds no line to search while the
    // cards are freed.
    flowLines_.clear();
    ClearShapes();
    OrganizePending = true;
    Invalidate();
}

void TKVSequencing::FindKanbanLine(const TKVKanbanNode* prmCard, int& prmLineNumber, double& prmProdSeq) const
{
    const TKVFlowLine* line = LineOf(prmCard);
    // Line numbers here are 1-based; both outputs are -1 when the card is on no line.
    prmLineNumber = line != nullptr ? line->Index + 1 : -1;
    prmProdSeq = line != nullptr ? prmCard->ProdSeq : -1.0;
}

// Example: consumed capacity 4 with cards of 2 and 3 hours gives 9 in duration mode; units mode
// sums the quantities instead.
double TKVSequencing::FlowLineUsedCapacity(const TKVFlowLine& prmFlowLine, int prmUnitsMode) const
{
    double used = prmFlowLine.ConsumedCapacity;
    for (const TKVKanbanNode* card : prmFlowLine.Kanbans)
    {
        used += prmUnitsMode != 0 ? card->Quantity : card->Duration;
    }
    return used;
}

bool TKVSequencing::MeterAt(TPoint prmPoint) const
{
    const TKVAxisPanel* panel = BottomPanel();
    if (!panel->Visible())
    {
        return false;
    }
    // The point is moved into the panel's coordinates, in which the meters' bounds are given.
    const int x = prmPoint.X - panel->Left();
    const int y = prmPoint.Y - panel->Top();
    return std::any_of(flowLines_.begin(), flowLines_.end(),
                       [x, y](const auto& prmLine)
                       {
                           const TRect r = prmLine->Meter->BoundsRect();
                           return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                       });
}

void TKVSequencing::CellAt(int prmX, int prmY, int& prmColumn, int& prmRow) const
{
    // The column is capped at the last line. Division truncates toward zero, so a point up to one
    // column left of the lines still gives column 0. Rows start 30 pixels down. Example: left
    // panel 40, no scroll and x 230 give (230 - 40) / 90 = 2.
    prmColumn = std::min((prmX - HorzOffset() - LeftPanel()->Width()) / ColumnWidth, FlowLineCount() - 1);
    prmRow = (prmY - VertOffset() - 30) / RowHeight;
    if (prmColumn >= 0)
    {
        // The row is capped at the line's card count, which is the slot just after its last card.
        prmRow = std::min(prmRow, static_cast<int>(FlowLines(prmColumn)->Kanbans.size()));
    }
}

int TKVSequencing::MaxRows() const
{
    if (flowLines_.empty())
    {
        return 0;
    }
    size_t most = 0;
    for (const auto& line : flowLines_)
    {
        most = std::max(most, line->Kanbans.size());
    }
    // The grid and the row numbers reach five rows beyond the longest line.
    return static_cast<int>(most) + 5;
}

int TKVSequencing::LinesWidth() const
{
    // The axis panel below the plot ends 4 pixels short of the control's edge.
    return LeftPanel()->Width() + FlowLineCount() * ColumnWidth + 4;
}

void TKVSequencing::PlaceMeters()
{
    for (const auto& line : flowLines_)
    {
        // Each meter sits over its column, follows the horizontal offset, and is one pixel
        // narrower than the column.
        line->Meter->SetBounds(line->Index * ColumnWidth + HorzOffset(), 0, ColumnWidth - 1, MeterHeight);
        line->Meter->Refresh();
    }
}

void TKVSequencing::Organize()
{
    // The meters are placed before their values and hints are set.
    TKVTree::Organize();
    PlaceMeters();
    for (const auto& line : flowLines_)
    {
        TStringList hint;
        int value = 0;
        // Without a handler, every meter shows 0 and an empty hint.
        if (OnMeterGetHint)
        {
            OnMeterGetHint(this, line.get(), &hint, value);
        }
        line->Meter->SetValue(value);
        line->Meter->SetHint(hint.Text());
        for (size_t j = 0; j < line->Kanbans.size(); ++j)
        {
            TKVKanbanNode* card = line->Kanbans[j];
            card->X0 = LeftPanel()->Width() + ColumnWidth * line->Index + 18;
            card->X1 = card->X0 + cardWidth_;
            card->Y0 = RowHeight * static_cast<int>(j) + 60;
            card->Y1 = card->Y0 + 28;
        }
    }
}

void TKVSequencing::Resized()
{
    TKVTree::Resized();
    PlaceHeader();
}

void TKVSequencing::PlaceHeader()
{
    // Over the plot, placed when the size changes: a drawing moves nothing.
    if (header_ != nullptr)
    {
        header_->SetBounds(LeftPanel()->Width(), 0, Width() - LeftPanel()->Width(), 30);
    }
}

void TKVSequencing::DrawGrid(TCanvas& prmCanvas)
{
    prmCanvas.Pen.Color = clBlack;
    prmCanvas.Pen.Style = psDot;
    prmCanvas.Pen.Width = 1;
    for (const auto& line : flowLines_)
    {
        // A dotted rule runs one pixel left of each column from y 40 down, then a horizontal rule
        // at each of the MaxRows + 1 row boundaries, shifted by VertOffset.
        const int x = LeftPanel()->Width() + line->Index * ColumnWidth - 1;
        prmCanvas.MoveTo(x, 40);
        prmCanvas.LineTo(x, Height());
    }
    const int rows = MaxRows();
    for (int r = 0; r <= rows; ++r)
    {
        const int y = VertOffset() + r * RowHeight + 30;
        prmCanvas.MoveTo(0, y);
        prmCanvas.LineTo(Width(), y);
    }
    prmCanvas.Pen.Style = psSolid;
}

void TKVSequencing::PaintAxis(TKVAxisPanel* prmPanel)
{
    TCanvas* canvas = prmPanel->Canvas();
    if (canvas != nullptr)
    {
        canvas->Brush.Color = clSilver;
        canvas->Brush.Style = bsSolid;
        canvas->Font.Assign(Font());
        if (prmPanel == BottomPanel())
        {
            canvas->FillRect(Rect(0, 2, prmPanel->Width(), prmPanel->Height()));
            for (const auto& line : flowLines_)
            {
                // Line names are 1-based, centred under their column's meter and shifted with the
                // horizontal scroll.
                const String name = L"Line-" + std::to_wstring(line->Index + 1);
                // The meters above the names are the panel's children: they paint with it.
                canvas->TextOut((ColumnWidth - canvas->TextWidth(name)) / 2 + line->Index * ColumnWidth +
                                    HorzOffset() - 1,
                                30, name);
            }
        }
        else if (prmPanel == LeftPanel())
        {
            canvas->FillRect(Rect(0, 0, prmPanel->Width() - 5, prmPanel->Height()));
            if (!flowLines_.empty())
            {
                // Row numbers are 1-based, drawn at font size 12 and centred in their rows;
                // drawing stops once a number would come within 25 pixels of the bottom panel.
                canvas->Font.Size = 12;
                const int rows = MaxRows();
                for (int r = 0; r <= rows; ++r)
                {
                    const String number = std::to_wstring(r + 1);
                    const int y =
                        (RowHeight - canvas->TextHeight(number)) / 2 + r * RowHeight + VertOffset() + 30;
                    if (y >= prmPanel->Height() - BottomPanel()->Height() - 25)
                    {
                        break;
                    }
                    canvas->TextOut((prmPanel->Width() - canvas->TextWidth(number)) / 2, y, number);
                }
            }
        }
    }
    TKVTree::PaintAxis(prmPanel);
}

void TKVSequencing::UpdateScrollBars()
{
    if (TScrollBar* bar = HorizScrollBar())
    {
        // Example: a plot 300 wide shows 3 columns; with 5 lines the bar ranges from 1 to 5 with a
        // page of 3.
        const int visibleColumns = PlotWidth() / ColumnWidth;
        if (!flowLines_.empty() && visibleColumns < FlowLineCount())
        {
            bar->SetEnabled(true);
            bar->SetPageSize(visibleColumns);
            bar->SetParams(bar->Position(), 1, FlowLineCount());
        }
        else
        {
            bar->SetEnabled(false);
            bar->SetPosition(0);
            SetHorzOffset(0);
        }
    }
    if (TScrollBar* bar = VertiScrollBar())
    {
        // With no cards there are no rows, so the bar is disabled and the view goes back to the
        // top.
        const int rows = ShapeCount() > 0 ? MaxRows() + 1 : 0;
        const int visibleRows = PlotHeight() / RowHeight;
        if (rows >= 2 && visibleRows < rows)
        {
            bar->SetEnabled(true);
            bar->SetPageSize(visibleRows);
            bar->SetParams(bar->Position(), 1, rows);
        }
        else
        {
            bar->SetEnabled(false);
            bar->SetPosition(0);
            SetVertOffset(0);
        }
    }
}

void TKVSequencing::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
{
    TKVTree::ScrollBarScroll(Sender, ScrollCode, ScrollPos);
    // The meters take their x from HorzOffset, so they are placed again after every scroll.
    PlaceMeters();
}

void TKVSequencing::GetTableHeader(String& prmHeader)
{
    prmHeader =
        L"Kanban ID\tSequence No. \tItem\tDate\tStatus\tValue\tRemaining Qty.\tDuration\tReason\tX\tY\tLate";
}

void TKVSequencing::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseDown(prmButton, prmShift, prmX, prmY);
    TTreeNodeShape* shape = ShapeAt(prmX, prmY);
    // A drag starts only from a press on a card that is still selected after the base handler ran;
    // ssLeft stands for the left button.
    if (prmShift.Contains(ssLeft) && shape != nullptr && shape->Selected())
    {
        BeginDrag(false, 3);
    }
}

void TKVSequencing::DoStartDrag(TDragObject*& DragObject)
{
    DragObject = SelectedKanbansDragObject(*this);
    TKVTree::DoStartDrag(DragObject);
}

void TKVSequencing::DragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    // Cards from any control, this one included, are accepted as long as there is a line to drop
    // into.
    Accept = KanbanDragObject(Source) != nullptr && FlowLineCount() > 0;
}

void TKVSequencing::DragDrop(TObject* Source, int X, int Y)
{
    TKVKanbanNodeDragObject* object = KanbanDragObject(Source);
    if (object == nullptr || flowLines_.empty())
    {
        TKVTree::DragDrop(Source, X, Y);
        return;
    }
    TTree* sourceTree = object->Kanbans.front()->Tree();
    int column = 0;
    int row = 0;
    // A point left of or above the lines is taken as column 0 or row 0.
    CellAt(X, Y, column, row);
    column = std::max(column, 0);
    row = std::max(row, 0);
    for (TKVKanbanNode* card : object->Kanbans)
    {
        if (sourceTree == this)
        {
            // Within the card's own line, the row is capped at the line's size, since the row
            // grows by one for each dropped card.
            const TKVFlowLine* own = LineOf(card);
            if (own != nullptr && own->Index == column)
            {
                row = std::min(row, static_cast<int>(own->Kanbans.size()));
            }
        }
        bool accept = true;
        bool erase = false;
        const std::vector<TKVKanbanNode*>& target = FlowLines(column)->Kanbans;
        // The neighbours' sequences at the drop row are 0 before the first card and previous + 2
        // after the last. Example: row 2 of a line holding 1, 2 and 3 gives 2.5; the end of that
        // line gives 3 and 5, so 4.
        const double previous = row > 0 ? target[static_cast<size_t>(row - 1)]->ProdSeq : 0;
        const double next =
            static_cast<int>(target.size()) > row ? target[static_cast<size_t>(row)]->ProdSeq : previous + 2;
        const double sequence = MidpointSequence(previous, next);
        if (OnDropNode)
        {
            HideHint();
            TKVKanbanNode* node = card;
            OnDropNode(this, node, column + 1, sequence, card->Status, false, accept, erase);
            // A refused card may already be gone (the board reloads): nothing more touches it, and
            // no line is renumbered for it.
            if (!accept)
            {
                return;
            }
            card = node;
            // A card the handler has completed is placed in no line, and the rest of the dragged
            // cards are left too.
            if (card->Status == kvksCompleted)
            {
                return;
            }
            // A second split between previous and the new sequence tests whether six decimals
            // still leave room. When they do not, OnReschedule is asked for the column and nothing
            // moves. Example: previous 1 and sequence 1.000001 give a check equal to previous.
            const double check = MidpointSequence(previous, sequence);
            if (check == previous || check == sequence)
            {
                if (OnReschedule)
                {
                    OnReschedule(this, column);
                }
                return;
            }
        }
        if (dynamic_cast<TKVSequencing*>(sourceTree) != nullptr)
        {
            // A card of another sequencing control is in no line of this one: refused.
            ChangeLineOrder(card, column, sequence);
        }
        else if (auto* holder = dynamic_cast<TKVKanbanCardHolder*>(sourceTree))
        {
            // A copy goes into the line unless erase is set, and the holder gives up the original
            // either way.
            if (!erase)
            {
                AddKanban(*card, column, sequence);
            }
            holder->GiveUpKanban(card);
        }
        else
        {
            throw Exception(L"Invalid TKVTree");
        }
        // Each further dragged card goes one row lower, after the one just placed.
        ++row;
    }
    if (auto* source = dynamic_cast<TKVTree*>(sourceTree))
    {
        source->OrganizePending = true;
        source->Invalidate();
    }
    OrganizePending = true;
    Invalidate();
}

void TKVSequencing::ShapeRemoved(TTreeNodeShape* prmShape)
{
    TKVTree::ShapeRemoved(prmShape);
    for (const auto& line : flowLines_)
    {
        // A removed card leaves every line, so no line keeps a freed card.
        std::erase(line->Kanbans, prmShape);
    }
}
