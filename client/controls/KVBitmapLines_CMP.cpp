/*
 * Shows kanbans as rows of bitmap tiles, one row per status line, over a dotted grid, and keeps an
 * attached string grid's top row in step with the vertical scroll. Lines list their nodes, which
 * the tree's shapes own, and each node points back at its line; the node's destructor leaves its
 * line and the line's destructor clears those back pointers, so either may be freed first. Adding
 * lines or kanbans sets OrganizePending, and Organize then decides each line's visibility, sorts
 * it with StatusLineNodeBefore and places its nodes. A lazily built index by upper-cased code
 * answers KanbansOf and is forgotten on every change to a line's kanbans.
 */
#include "controls/KVBitmapLines_CMP.h"

#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/controls/PaintedCanvas.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/TList.h"
#include "vcl/rtl/VclString.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
// Pixels per line, set in the constructor as both scroll increments; with it Organize puts the
// n-th visible line (from 1) at 31·n + 6, so the first at 37 and the second at 68.
constexpr int LineStep = 31;
// Column step: Organize puts node i at X0 = 30·i + 30, so node 0 spans 30..51 and node 1 spans
// 60..81.
constexpr int NodeStep = 30;
constexpr int NodeWidth = 21;
constexpr int NodeHeight = 20;
// The first dotted grid line, in graph coordinates; a node whose top lies above it once scrolled
// is in the title band and is neither drawn nor hit.
constexpr int FirstGridLine = 30;
// 1 January 1970: date-times up to it are "none".
constexpr TDateTime UnixEpoch = 25569;
// What a node shows before its line sets its status name and item.
const String NoText;

bool IsOneTime(TKVKanbanKind prmKind)
{
    return prmKind == kvkkProductionOneTime || prmKind == kvkkPurchaseOneTime;
}

bool IsProduction(TKVKanbanKind prmKind)
{
    return prmKind == kvkkProductionOneTime || prmKind == kvkkProductionReplenishment;
}

// One-time loops read from done to empty, replenishment loops from empty to done.
int Rank(const TKVStatusLineNode& prmNode)
{
    // Higher ranks sort first; e.g. status 1 gives rank 3 for a one-time kind but rank 1 for a
    // replenishment kind.
    const int status = static_cast<int>(prmNode.Status);
    return IsOneTime(prmNode.Kind) ? 4 - status : status;
}

// Turns the day count into whole seconds from the epoch and asks for the local offset at that
// instant, so daylight saving of that date applies; an offset of 3600 s adds 1/24 day.
TDateTime UtcToLocal(TDateTime prmUtc)
{
    const double seconds = std::round((prmUtc - UnixEpoch) * 86400.0);
    const auto whole = static_cast<time_t>(seconds);
    std::tm local{};
    localtime_r(&whole, &local);
    return prmUtc + static_cast<double>(local.tm_gmtoff) / 86400.0;
}

String DateText(TDateTime prmValue)
{
    // A date of 0 shows as an empty text.
    return prmValue == 0 ? String() : DateToStr(prmValue);
}

// Values up to the epoch show empty, others in local time.
String UtcDateTimeText(TDateTime prmValue)
{
    return prmValue > UnixEpoch ? DateTimeToStr(UtcToLocal(prmValue)) : String();
}

String NumberText(double prmValue)
{
    String text;
    FormatNumber(prmValue, text);
    return text;
}
} // namespace

// A strict order for stable_sort: higher rank first, then late or on-hold before unflagged, then
// code ascending without regard to case, then sequence number ascending; equal keys give false
// both ways.
bool StatusLineNodeBefore(const TKVStatusLineNode& prmA, const TKVStatusLineNode& prmB)
{
    const int rankA = Rank(prmA);
    const int rankB = Rank(prmB);
    if (rankA != rankB)
    {
        return rankA > rankB;
    }
    const bool flaggedA = prmA.Late || prmA.OnHold;
    const bool flaggedB = prmB.Late || prmB.OnHold;
    if (flaggedA != flaggedB)
    {
        return flaggedA;
    }
    const int byId = AnsiCompareText(prmA.Code(), prmB.Code());
    if (byId != 0)
    {
        return byId < 0;
    }
    return prmA.SequenceNumber < prmB.SequenceNumber;
}

// Status text and item point at the shared empty text until AddKanban points them into the owner's
// pools; AutoSize is off so the bounds Organize sets stand.
TKVStatusLineNode::TKVStatusLineNode(TKVBitmapLines* prmOwner, TKVStatusLine* prmLine)
    : TKVTreeNodeShape(prmOwner), line_(prmLine), statusText_(&NoText), item_(&NoText)
{
    AutoSize = false;
    ImageIndex = tiNone;
    SetTree(prmOwner);
}

TKVStatusLineNode::~TKVStatusLineNode()
{
    // A node freed on its own leaves its line, so a line never lists a freed node.
    if (line_ != nullptr)
    {
        // The index holds node pointers, so it must not outlive this node.
        line_->Owner->ForgetKanbanIndex();
        auto& kanbans = line_->Kanbans;
        kanbans.erase(std::remove(kanbans.begin(), kanbans.end(), this), kanbans.end());
    }
}

void TKVStatusLineNode::GetTableLine(String& prmLine)
{
    // Fourteen tab-separated fields in GetTableHeader's column order; status and kind as integers,
    // OnHold as 1 or 0.
    prmLine = Code() + L"\t" + std::to_wstring(SequenceNumber) + L"\t" +
              std::to_wstring(static_cast<int>(Status)) + L"\t" + std::to_wstring(static_cast<int>(Kind)) +
              L"\t" + FloatToStr(Quantity) + L"\t" + Item() + L"\t" + DateToStr(Date()) + L"\t" +
              DateToStr(ScheduledDate) + L"\t" + DateToStr(ReleaseDate) + L"\t" +
              DateToStr(AcknowledgedDate) + L"\t" + DateToStr(PlannedShipDate) + L"\t" +
              DateToStr(ReceiptDate) + L"\t" + Remark + L"\t" + (OnHold ? L"1" : L"0");
}

void TKVStatusLineNode::Draw(TCanvas& prmCanvas)
{
    const TRect r = ViewBounds();
    // The node draws inside its bounds only: of a board of thousands of kanbans, the few in view
    // are drawn.
    if (Tree() != nullptr && (r.Right < 0 || r.Bottom < 0 || r.Left > Tree()->Width() ||
                              r.Top > Tree()->Height() || InTitleBand()))
    {
        return;
    }
    // The bitmap is picked by status, kind, whether late or on hold counts, and replenishment
    // type, and stretched to the bounds.
    prmCanvas.StretchDraw(r, *GetKanbanBitmap(Status, Kind, Late || OnHold, ReplenishmentType));
    if (Selected() && Tree() != nullptr)
    {
        const TColor color = Tree()->SelectedColor;
        for (int y = r.Top; y <= r.Bottom; ++y)
        {
            // Starting x makes x + y even, so only every other pixel takes the selection colour in
            // a checkerboard and the bitmap shows through the rest; bounds are inclusive.
            for (int x = r.Left + ((r.Left + y) & 1); x <= r.Right; x += 2)
            {
                prmCanvas.SetPixel(x, y, color);
            }
        }
    }
}

bool TKVStatusLineNode::PointInShape(int prmX, int prmY) const
{
    // Matches Draw: a node hidden in the title band cannot be hit.
    return TKVTreeNodeShape::PointInShape(prmX, prmY) && !InTitleBand();
}

bool TKVStatusLineNode::InTitleBand() const
{
    // The view scrolls by whole lines, so the line just above the grid's top row comes to lie in
    // that band; no grid row names it there.
    return Tree() != nullptr && Y0 + Tree()->VertOffset() < FirstGridLine;
}

TKVStatusLine::TKVStatusLine(TKVBitmapLines* prmOwner) : Owner(prmOwner) {}

// The line does not free its nodes; it only unhooks them so a node freed later does not reach into
// this line.
TKVStatusLine::~TKVStatusLine()
{
    for (TKVStatusLineNode* node : Kanbans)
    {
        node->line_ = nullptr;
    }
}

// The node is created on the tree, which owns it; its position is only set by the next Organize,
// which AddKanban asks for.
TKVStatusLineNode* TKVStatusLine::AddKanban(int prmSequenceNumber, const String& prmCode,
                                            TKVKanbanKind prmKind, TKVKanbanStatus prmStatus,
                                            const String& prmStatusText, const String& prmItem,
                                            double prmQuantity, TDateTime prmDueDate,
                                            TDateTime prmScheduledDate, bool prmLate, bool prmOnHold)
{
    auto* node = new TKVStatusLineNode(Owner, this);
    node->SequenceNumber = prmSequenceNumber;
    node->SetCode(prmCode);
    node->Kind = prmKind;
    node->Status = prmStatus;
    // The node keeps pointers into the owner's pools, which Clear empties only when no shapes
    // remain.
    node->statusText_ = &Owner->statusTexts_.Share(prmStatusText);
    node->item_ = &Owner->items_.Share(prmItem);
    node->Quantity = prmQuantity;
    node->SetDate(prmDueDate);
    node->ScheduledDate = prmScheduledDate;
    node->Late = prmLate;
    node->OnHold = prmOnHold;
    Kanbans.push_back(node);
    Owner->ForgetKanbanIndex();
    Owner->OrganizePending = true;
    return node;
}

TKVBitmapLines::TKVBitmapLines(TComponent* prmOwner) : TKVTree(prmOwner)
{
    // The axis panels stay hidden; rows and columns scroll by one line step each.
    LeftPanel()->SetVisible(false);
    BottomPanel()->SetVisible(false);
    SetHeightScrollIncrement(LineStep);
    SetWidthScrollIncrement(LineStep);
}

TKVBitmapLines::~TKVBitmapLines()
{
    // Detaching the grid drops its free notification before this control goes.
    SetStringGrid(nullptr);
    // The nodes go with the base's shapes; they must not point at freed lines meanwhile.
    ForgetKanbanIndex();
    lines_.clear();
}

TKVStatusLine* TKVBitmapLines::AddLine(const String& prmItem, const String& prmSupplyingSource,
                                       const String& prmDestination, const String& prmDescription,
                                       const String& prmSupplierPartNumber)
{
    // lines_ owns the line; the returned pointer holds until Clear or destruction.
    auto line = std::make_unique<TKVStatusLine>(this);
    line->Item = prmItem;
    line->SupplyingSource = prmSupplyingSource;
    line->Destination = prmDestination;
    line->Description = prmDescription;
    line->SupplierPartNumber = prmSupplierPartNumber;
    lines_.push_back(std::move(line));
    OrganizePending = true;
    return lines_.back().get();
}

// Frees the lines, which unhooks their nodes, but the nodes stay as shapes; the pools are kept
// while any shape remains because nodes still point into them.
void TKVBitmapLines::Clear()
{
    ForgetKanbanIndex();
    lines_.clear();
    if (ShapeCount() == 0)
    {
        statusTexts_.Clear();
        items_.Clear();
    }
    if (HorizScrollBar() != nullptr)
    {
        HorizScrollBar()->SetPosition(0);
    }
    if (VertiScrollBar() != nullptr)
    {
        VertiScrollBar()->SetPosition(0);
    }
    OrganizePending = true;
}

TKVStatusLine* TKVBitmapLines::Lines(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= TotalLineCount())
    {
        // Any index outside 0..TotalLineCount()-1 raises.
        RaiseListIndexError(prmIndex);
    }
    return lines_[static_cast<size_t>(prmIndex)].get();
}

void TKVBitmapLines::SetStringGrid(TStringGrid* prmGrid)
{
    // Re-setting the same grid keeps its notification; only a different earlier grid is released.
    if (stringGrid_ != nullptr && stringGrid_ != prmGrid)
    {
        stringGrid_->RemoveFreeNotification(this);
    }
    stringGrid_ = prmGrid;
    if (prmGrid != nullptr)
    {
        prmGrid->FreeNotification(this);
    }
}

void TKVBitmapLines::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TKVTree::Notification(prmComponent, prmOperation);
    // A freed grid clears the pointer, so scroll syncing stops instead of touching it.
    if (prmOperation == opRemove && prmComponent == stringGrid_)
    {
        stringGrid_ = nullptr;
    }
}

void TKVBitmapLines::SetShowEmptyLines(bool prmShow)
{
    showEmptyLines_ = prmShow;
    OrganizePending = true;
    UpdateScrollBars();
    Invalidate();
}

void TKVBitmapLines::SetCurrentVisibleLine(int prmLine)
{
    // The check is against all lines: with counts [0,3,0,2], 2 passes it, finds no match and
    // leaves both indices at -1.
    if (prmLine < 0 || prmLine >= TotalLineCount())
    {
        return;
    }
    CurrentLine = -1;
    currentVisibleLine_ = -1;
    int count = 0;
    for (int i = 0; i < TotalLineCount(); ++i)
    {
        if (lines_[static_cast<size_t>(i)]->Kanbans.empty())
        {
            continue;
        }
        if (count == prmLine)
        {
            CurrentLine = i;
            currentVisibleLine_ = prmLine;
            return;
        }
        ++count;
    }
}

int TKVBitmapLines::CurrentLineKanbanCount() const
{
    // Raises through Lines when no current line is set, unlike the list below.
    return static_cast<int>(Lines(CurrentLine)->Kanbans.size());
}

String TKVBitmapLines::CurrentLineKanbanList() const
{
    String list;
    if (CurrentLine < 0 || CurrentLine >= TotalLineCount())
    {
        return list;
    }
    for (const TKVStatusLineNode* node : lines_[static_cast<size_t>(CurrentLine)]->Kanbans)
    {
        // Yields "code/seq;" per kanban in the line's order as last sorted, e.g. "A1/3;A1/4;".
        list += node->Code() + L"/" + std::to_wstring(node->SequenceNumber) + L";";
    }
    return list;
}

void TKVBitmapLines::ForgetKanbanIndex()
{
    // Each freed node calls this: an index already forgotten costs nothing.
    if (kanbanIndexed_)
    {
        kanbanIndex_ = {};
        kanbanIndexed_ = false;
    }
}

// The first call after a change indexes every node under its upper-cased code; upper-casing the
// query makes the lookup case-blind. Nodes with the same code and sequence number on several lines
// are all returned, none gives an empty vector.
std::vector<TKVStatusLineNode*> TKVBitmapLines::KanbansOf(const String& prmId, int prmSequenceNumber) const
{
    if (!kanbanIndexed_)
    {
        for (const auto& line : lines_)
        {
            for (TKVStatusLineNode* node : line->Kanbans)
            {
                kanbanIndex_[UpperCase(node->Code())].push_back(node);
            }
        }
        kanbanIndexed_ = true;
    }
    std::vector<TKVStatusLineNode*> found;
    const auto entry = kanbanIndex_.find(UpperCase(prmId));
    if (entry != kanbanIndex_.end())
    {
        for (TKVStatusLineNode* node : entry->second)
        {
            if (node->SequenceNumber == prmSequenceNumber)
            {
                found.push_back(node);
            }
        }
    }
    return found;
}

String TKVBitmapLines::SelectedKanbanCode() const
{
    const TKVTreeNodeShape* node = SelectedKanban();
    return node != nullptr ? node->Code() : String();
}

int TKVBitmapLines::SelectedKanbanSeqNo() const
{
    const TKVTreeNodeShape* node = SelectedKanban();
    // -1 when nothing is selected.
    return node != nullptr ? node->SequenceNumber : -1;
}

int TKVBitmapLines::SelectedKanbanStatus() const
{
    const auto* node = dynamic_cast<const TKVStatusLineNode*>(SelectedKanban());
    // 255 when nothing is selected or the selection is not a status node.
    return node != nullptr ? static_cast<int>(node->Status) : 255;
}

TColor TKVBitmapLines::SelectedKanbanColor() const
{
    const TKVTreeNodeShape* node = SelectedKanban();
    if (node == nullptr)
    {
        return clNone;
    }
    // The middle of the drawn bitmap; a checkerboard pixel there shows the selection, so its
    // neighbour on the right is read instead, which still shows the bitmap.
    const TRect r = node->ViewBounds();
    int x = (r.Left + r.Right) / 2;
    const int y = (r.Top + r.Bottom) / 2;
    if (((x + y) & 1) == 0)
    {
        ++x;
    }
    TCanvas* canvas = PaintedControlCanvas(*this);
    // clNone when the control has no painted canvas.
    return canvas != nullptr ? canvas->Pixel(x, y) : clNone;
}

void TKVBitmapLines::Organize()
{
    TKVTree::Organize();
    VisibleLinesCount = 0;
    int counter = 0;
    for (const auto& line : lines_)
    {
        // Empty lines are placed only when showEmptyLines_ is set; hidden lines' nodes keep their
        // old bounds.
        line->Visible = showEmptyLines_ || !line->Kanbans.empty();
        int top = 0;
        if (line->Visible)
        {
            ++VisibleLinesCount;
            ++counter;
            top = HeightScrollIncrement() * counter + 6;
            // Only visible lines are sorted, each time Organize runs.
            std::stable_sort(line->Kanbans.begin(), line->Kanbans.end(),
                             [](const TKVStatusLineNode* a, const TKVStatusLineNode* b)
                             { return StatusLineNodeBefore(*a, *b); });
        }
        for (size_t i = 0; i < line->Kanbans.size(); ++i)
        {
            TKVStatusLineNode* node = line->Kanbans[i];
            // Only a change asks for a repaint: thousands of nodes are laid out at once.
            if (node->Visible() != line->Visible)
            {
                node->SetVisible(line->Visible);
            }
            if (line->Visible)
            {
                node->X0 = NodeStep * static_cast<int>(i) + NodeStep;
                node->X1 = node->X0 + NodeWidth;
                node->Y0 = top;
                node->Y1 = top + NodeHeight;
            }
        }
    }
}

void TKVBitmapLines::DrawGrid(TCanvas& prmCanvas)
{
    const TPenStyle previous = prmCanvas.Pen.Style;
    // Restores the pen style on every exit from the method.
    struct Restore
    {
        TCanvas& Canvas;
        TPenStyle Style;
        ~Restore() { Canvas.Pen.Style = Style; }
    } restore{prmCanvas, previous};
    prmCanvas.Pen.Style = psDot;
    // In the graph's coordinates, drawn moved by the view offsets. The lines scrolled above the
    // view are not drawn: far down a large board they are tens of thousands, at every paint.
    const int step = HeightScrollIncrement();
    // Skips whole steps above the view: offset -310, step 31 gives (310-30)/31 = 9, so drawing
    // starts at y = 309, shown at -1.
    const int above = std::max(0, -VertOffset() - FirstGridLine) / step;
    for (int y = FirstGridLine + above * step; y <= Height() - VertOffset(); y += step)
    {
        prmCanvas.MoveTo(0, y + VertOffset());
        prmCanvas.LineTo(Width(), y + VertOffset());
    }
}

void TKVBitmapLines::UpdateScrollBars()
{
    if (TScrollBar* bar = VertiScrollBar())
    {
        bool shown = false;
        if (VisibleLinesCount > 0)
        {
            // Lines that fit, less the title band: PlotHeight 320 gives 320/31 - 1 = 9; the bar
            // shows once more than 9 lines are visible.
            const int page = PlotHeight() / HeightScrollIncrement() - 1;
            shown = page < VisibleLinesCount;
            PageHeight = page;
            if (shown)
            {
                bar->SetVisible(true);
                bar->SetPageSize(std::max(1, page));
                bar->SetParams(std::max(1, bar->Position()), 1, VisibleLinesCount);
                int position = bar->Position();
                // Replays the current position so the view offset and the grid follow the new page
                // size.
                ScrollBarScroll(bar, scPosition, position);
                bar->SetPosition(position);
            }
        }
        if (!shown)
        {
            bar->SetVisible(false);
            bar->SetPosition(0);
            SetVertOffset(0);
            // Without a scroll bar the view and the grid return to the top.
            if (stringGrid_ != nullptr)
            {
                stringGrid_->SetTopRow(1);
            }
        }
    }
    if (TScrollBar* bar = HorizScrollBar())
    {
        // The widest line sets the horizontal range; hidden lines' kanbans count too.
        size_t most = 0;
        for (const auto& line : lines_)
        {
            most = std::max(most, line->Kanbans.size());
        }
        const int m = static_cast<int>(most);
        const int page = PlotWidth() / WidthScrollIncrement();
        if (m > 0 && page < m)
        {
            bar->SetVisible(true);
            bar->SetPageSize(std::max(1, page));
            bar->SetParams(std::max(1, bar->Position()), 1, m);
        }
        else
        {
            bar->SetVisible(false);
            bar->SetPosition(0);
            SetHorzOffset(0);
        }
    }
}

void TKVBitmapLines::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
{
    const int requested = ScrollPos;
    TKVTree::ScrollBarScroll(Sender, ScrollCode, ScrollPos);
    TScrollBar* bar = VertiScrollBar();
    if (stringGrid_ == nullptr || bar == nullptr || Sender != bar)
    {
        return;
    }
    const int page = PlotHeight() / HeightScrollIncrement() - 1;
    // At the bar's maximum the grid shows a full last page: maximum 12 and PageHeight 9 give top
    // row 4.
    const int top = requested == bar->Max() ? requested - PageHeight + 1 : ScrollPos;
    stringGrid_->SetTopRow(top);
    const int rows = stringGrid_->RowCount();
    // Keeps the grid's top row no lower than rows - page, so its last page stays full.
    if (rows - page < stringGrid_->TopRow())
    {
        stringGrid_->SetTopRow(std::max(0, rows - page));
    }
}

void TKVBitmapLines::ScrollIntoView(TTreeNodeShape* prmNode)
{
    // The vertical view and the grid return to the top before the base scrolls to the node.
    if (VertiScrollBar() != nullptr)
    {
        VertiScrollBar()->SetPosition(0);
    }
    SetVertOffset(0);
    if (stringGrid_ != nullptr)
    {
        stringGrid_->SetTopRow(1);
    }
    TKVTree::ScrollIntoView(prmNode);
}

void TKVBitmapLines::GetHintLines(TStringList& prmLines)
{
    if (auto* node = dynamic_cast<TKVStatusLineNode*>(HintShape()))
    {
        prmLines.Clear();
        prmLines.Add(LoadMessage(12074) + node->Code() + L"/" + std::to_wstring(node->SequenceNumber));
        prmLines.Add(LoadMessage(12076) + node->Item());
        prmLines.Add(LoadMessage(12008) + NumberText(node->Quantity));
        prmLines.Add(LoadMessage(12011) + node->StatusText());
        String typeName;
        ReplenishmentTypeName(node->ReplenishmentType, typeName);
        prmLines.Add(LoadMessage(12180) + typeName);
        const TKVKanbanStatus status = node->Status;
        // Production kanbans show schedule, release, remaining and completion; purchase kanbans
        // show release, acknowledgement, shipping, receipt and order; status comparisons follow
        // the enum's order.
        if (IsProduction(node->Kind))
        {
            prmLines.Add(LoadMessage(12078) + DateText(node->ScheduledDate));
            prmLines.Add(LoadMessage(12010) + DateText(node->Date()));
            if (status <= kvksReleased)
            {
                prmLines.Add(LoadMessage(12079) + UtcDateTimeText(node->ReleaseDate));
            }
            if (status <= kvksInProcess)
            {
                prmLines.Add(LoadMessage(12007) + NumberText(node->RemainingQuantity));
            }
            if (status == kvksCompleted)
            {
                prmLines.Add(LoadMessage(12182) + UtcDateTimeText(node->CompletionDate));
                prmLines.Add(LoadMessage(12191) + L": " + NumberText(node->CompletedQuantity));
            }
        }
        else
        {
            if (status <= kvksReleased)
            {
                prmLines.Add(LoadMessage(12079) + UtcDateTimeText(node->ReleaseDate));
            }
            if (status <= kvksInProcess)
            {
                prmLines.Add(LoadMessage(12080) + DateText(node->AcknowledgedDate));
                prmLines.Add(LoadMessage(12192) + L": " + NumberText(node->AcknowledgedQuantity));
            }
            if (status <= kvksShipped)
            {
                // The document carries no shipped quantity, so no "Shipped Quantity" line follows.
                prmLines.Add(LoadMessage(12081) + DateText(node->PlannedShipDate));
            }
            if (status == kvksCompleted)
            {
                prmLines.Add(LoadMessage(12082) + UtcDateTimeText(node->ReceiptDate));
                prmLines.Add(LoadMessage(12194) + L": " + NumberText(node->AvailableQuantity));
            }
            // A non-zero position follows the order number after a slash; with no position only a
            // non-empty number is shown.
            if (node->POPosition != 0)
            {
                prmLines.Add(LoadMessage(12190) + node->PONumber + L"/" + std::to_wstring(node->POPosition));
            }
            else if (!node->PONumber.empty())
            {
                prmLines.Add(LoadMessage(12190) + node->PONumber);
            }
        }
        prmLines.Add(LoadMessage(12012) + node->Remark);
    }
    // Fires for any hinted shape, with the lines left as given when it is not a status node.
    if (OnGetHint)
    {
        OnGetHint(this, HintShape(), &prmLines);
    }
}

void TKVBitmapLines::GetTableHeader(String& prmHeader)
{
    // Fourteen columns, in the order GetTableLine writes them.
    prmHeader = L"Kanban ID\tSequence No. \tStatus\tType\tQuantity\tItem\tDue Date\tScheduled Date\tReleased "
                L"Date\tAcknowledged Date\tPlanned Ship Date\tReceipt Date\tRemarks\tOnHold";
}
