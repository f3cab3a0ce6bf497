/*
 * Builds, lays out and paints a tree of kanban cards, each card drawn as a fixed stack of text
 * lines with a coloured status box and a red mark when late. Cards come from AddNode, and
 * DoConnectToParent can later hang parentless cards under the card their parent or sales-order
 * fields name. Organize gives every card one shared cell size, places the tree under Root, then
 * places each remaining parentless card's tree below or beside it, and resizes the scroll bars.
 * DrawTree paints the base tree and then its own arrows between card edges. The counts and lists
 * read only the cards reachable from Root.
 */
#include "controls/KVBitmapTree_CMP.h"

#include "framework/KVMessages_UNT.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/VclString.h"

#include <algorithm>

namespace
{
// The smallest card width in pixels; the widest card content can only enlarge it.
constexpr int MinCellWidth = 80;
// Pixels per scroll step; UpdateScrollBars expresses page size and range in these units.
constexpr int ScrollIncrement = 50;
// Empty room kept beyond the right-most and lowest card edges when sizing the scroll bars.
constexpr int ScrollMargin = 30;
// Radius of the red late circle centred on the card's top-right corner.
constexpr int LateMarkRadius = 8;

// Puts back the colours, font style and font size a card line or the status box changes.
class TCardCanvasScope
{
public:
    // Captures the state on construction; the destructor writes it back, so each card line or
    // status box leaves the canvas as it found it, apart from the pen width.
    explicit TCardCanvasScope(TCanvas& prmCanvas)
        : canvas_(prmCanvas), penColor_(prmCanvas.Pen.Color), brushColor_(prmCanvas.Brush.Color),
          brushStyle_(prmCanvas.Brush.Style), fontColor_(prmCanvas.Font.Color),
          fontStyle_(prmCanvas.Font.Style), fontSize_(prmCanvas.Font.Size)
    {
    }
    TCardCanvasScope(const TCardCanvasScope&) = delete;
    TCardCanvasScope& operator=(const TCardCanvasScope&) = delete;
    ~TCardCanvasScope()
    {
        canvas_.Pen.Color = penColor_;
        canvas_.Brush.Color = brushColor_;
        canvas_.Brush.Style = brushStyle_;
        canvas_.Font.Color = fontColor_;
        canvas_.Font.Style = fontStyle_;
        canvas_.Font.Size = fontSize_;
    }

private:
    TCanvas& canvas_;
    TColor penColor_;
    TColor brushColor_;
    TBrushStyle brushStyle_;
    TColor fontColor_;
    TFontStyles fontStyle_;
    int fontSize_;
};

// Both the one-time and the replenishment variants count.
bool IsProductionKind(TKVKanbanKind prmKind)
{
    return prmKind == kvkkProductionOneTime || prmKind == kvkkProductionReplenishment;
}

bool IsPurchaseKind(TKVKanbanKind prmKind)
{
    return prmKind == kvkkPurchaseOneTime || prmKind == kvkkPurchaseReplenishment;
}

// The statuses shown in a coloured box; the first three with black text, the others white.
bool HasStatusBox(TKVKanbanStatus prmStatus)
{
    return prmStatus == kvksCompleted || prmStatus == kvksShipped || prmStatus == kvksReleased ||
           prmStatus == kvksInProcess || prmStatus == kvksEmpty;
}

// Positive levels are drawn white, level 0 sky blue and negative levels in the info background
// colour; ListOf treats negative levels as parents and positive ones as descendants.
TColor LevelColor(int prmLevel)
{
    return prmLevel > 0 ? clWhite : prmLevel == 0 ? clSkyBlue : clInfoBk;
}

// The card's depth in the tree, its number of ancestors.
int Depth(const TTreeNodeShape* prmNode)
{
    // Calls the base class's Level(), which is separate from the card's own Level field that
    // AddNode sets.
    return prmNode->TTreeNodeShape::Level();
}

// The bitmap-node children of a node not visited yet, in child order; marks them visited.
std::vector<TKVBitmapNode*> UnvisitedChildren(const TTreeNodeShape* prmNode, TKVBitmapNodeSet& prmVisited)
{
    // A child that is not a bitmap node is skipped, and insert().second is true only the first
    // time, so a child reachable by two paths is handed out once.
    std::vector<TKVBitmapNode*> children;
    for (int i = 0; i < prmNode->Count(); ++i)
    {
        auto* child = dynamic_cast<TKVBitmapNode*>(prmNode->Children(i));
        if (child != nullptr && prmVisited.insert(child).second)
        {
            children.push_back(child);
        }
    }
    return children;
}
} // namespace

// Stays empty for sales orders, which is also what the table line and the width measurement then
// use.
String TKVBitmapNode::StatusName() const
{
    String name;
    if (!IsSalesOrder())
    {
        KanbanStatusName(Status, Kind, name);
    }
    return name;
}

String TKVBitmapNode::QuantityLine() const
{
    // Message 12083 is formatted with the quantity and its unit; sales orders get an empty line.
    return IsSalesOrder() ? String() : Format(LoadMessage(12083), {Quantity, QuantityUnit});
}

void TKVBitmapNode::GetTableLine(String& prmLine)
{
    // Tab-separated in the column order of GetTableHeader; X0 and Y0 are model coordinates, not
    // view ones.
    prmLine = Code() + L"\t" + std::to_wstring(SequenceNumber) + L"\t" + DateToStr(Date()) + L"\t" +
              StatusName() + L"\t" + FloatToStr(Quantity) + L"\t" + Item + L"\t" + std::to_wstring(X0) +
              L"\t" + std::to_wstring(Y0);
}

void TKVBitmapNode::Draw(TCanvas& prmCanvas)
{
    // The base shape paints the cell first; the card's text and marks are then drawn over it.
    TKVTreeNodeShape::Draw(prmCanvas);
    const TRect r = ViewBounds();
    // SelectedColor is read from the tree, so a node without a tree is drawn unselected.
    const bool selected = Selected() && Tree() != nullptr;
    const TColor background = selected ? Tree()->SelectedColor : Brush.Color;
    const TColor textColor = selected ? clHighlightText : clBlack;
    const int savedSize = prmCanvas.Font.Size;
    prmCanvas.Font.Size = TKVBitmapTree::CardFontSize;
    // Must match LineHeight(), which Organize uses to size cells to this same layout.
    const int lineHeight = prmCanvas.TextHeight(L"ZLY") + 2;
    const int centre = (r.Left + r.Right) / 2;
    int y = r.Top + 4;

    // Centres the trimmed text on the card and moves down one line; the text is drawn on the
    // card's background, or on the selection colour when selected.
    auto line = [&](const String& prmText)
    {
        const TCardCanvasScope scope(prmCanvas);
        const String text = Trim(prmText);
        prmCanvas.Brush.Color = background;
        prmCanvas.Brush.Style = bsSolid;
        prmCanvas.Font.Color = textColor;
        prmCanvas.TextOut(centre - prmCanvas.TextWidth(text) / 2, y, text);
        y += lineHeight;
    };
    // Draws a rule 6 pixels in from each side and takes 3 pixels of height.
    auto separator = [&]
    {
        prmCanvas.Pen.Color = clBlack;
        prmCanvas.MoveTo(r.Left + 6, y + 2);
        prmCanvas.LineTo(r.Right - 6, y + 2);
        y += 3;
    };

    // The first line names the kind: one message for production, another for purchase, and fixed
    // text otherwise.
    line(IsProductionKind(Kind) ? LoadMessage(12118)
         : IsPurchaseKind(Kind) ? LoadMessage(12185)
                                : L"Sales Order");
    separator();
    line(IdText());
    line(Item);
    separator();
    // Sales orders show a blank line in place of the quantity, so the date stays on the same row
    // as on other cards.
    if (IsSalesOrder())
    {
        line(String());
        line(L"Delivery date");
    }
    else
    {
        line(QuantityLine());
        line(LoadMessage(12041));
    }
    line(DateToStr(Date()));
    // The box is filled with the status colour and labelled in bold; statuses without a box get a
    // blank line instead, keeping the card at seven lines.
    if (!IsSalesOrder() && HasStatusBox(Status))
    {
        const TCardCanvasScope scope(prmCanvas);
        prmCanvas.Font.Style = TFontStyles{fsBold};
        const int boxHeight = prmCanvas.TextHeight(L"ZyW") + 2;
        prmCanvas.Pen.Color = clBlack;
        prmCanvas.Brush.Color = KanbanStatusColor(Status, Kind);
        prmCanvas.Brush.Style = bsSolid;
        prmCanvas.Rectangle(r.Left + 4, y, r.Right - 4, y + boxHeight);
        prmCanvas.Font.Color = Status == kvksInProcess || Status == kvksEmpty ? clWhite : clBlack;
        const String name = StatusName();
        prmCanvas.TextOut(centre - prmCanvas.TextWidth(name) / 2, y + 1, name);
        y += boxHeight + 2;
    }
    else
    {
        line(String());
    }
    // Restored by hand because this font size is set outside every TCardCanvasScope.
    prmCanvas.Font.Size = savedSize;
    // The card ends where its content ends; y is in view coordinates.
    Y1 = y - (r.Top - Y0);

    // A red disc on the top-right corner with a short stroke and a dot above each other; the pen
    // width is set back to 1 afterwards.
    if (Late)
    {
        prmCanvas.Brush.Color = clRed;
        prmCanvas.Brush.Style = bsSolid;
        prmCanvas.Pen.Color = clBlack;
        prmCanvas.Pen.Width = 1;
        prmCanvas.Ellipse(r.Right - LateMarkRadius, r.Top - LateMarkRadius, r.Right + LateMarkRadius,
                          r.Top + LateMarkRadius);
        prmCanvas.Pen.Width = 2;
        prmCanvas.MoveTo(r.Right, r.Top - 4);
        prmCanvas.LineTo(r.Right, r.Top + 1);
        prmCanvas.MoveTo(r.Right, r.Top + 3);
        prmCanvas.LineTo(r.Right, r.Top + 4);
        prmCanvas.Pen.Width = 1;
    }
}

// measure_ is a separate canvas so text widths and heights can be measured outside painting.
TKVBitmapTree::TKVBitmapTree(TComponent* prmOwner) : TKVTree(prmOwner), measure_(std::make_unique<TCanvas>())
{
    // The horizontal step set here is what UpdateScrollBars reads back through
    // WidthScrollIncrement().
    SetWidthScrollIncrement(ScrollIncrement);
    SetHeightScrollIncrement(ScrollIncrement);
    LeftPanel()->SetVisible(false);
    BottomPanel()->SetVisible(false);
}

TKVBitmapTree::~TKVBitmapTree()
{
    Root = nullptr;
}

void TKVBitmapTree::SetCellAlignment(TAlignment prmAlignment)
{
    // Only a real change requests a new layout; Organize runs later because of OrganizePending.
    if (prmAlignment != cellAlignment_)
    {
        cellAlignment_ = prmAlignment;
        OrganizePending = true;
    }
}

void TKVBitmapTree::SetTreeOrientation(TKVTreeOrientation prmOrientation)
{
    if (prmOrientation != treeOrientation_)
    {
        treeOrientation_ = prmOrientation;
        OrganizePending = true;
    }
}

TKVBitmapNode* TKVBitmapTree::AddNode(TKVKanbanKind prmKind, const String& prmCode, int prmSequenceNumber,
                                      const String& prmItem, double prmQuantity,
                                      const String& prmQuantityUnit, TDateTime prmDate, bool prmLate,
                                      TKVKanbanStatus prmStatus, TKVBitmapNode* prmParent, int prmLevel)
{
    // The node is owned by the tree; it is hung under prmParent only when one is given, so
    // DoConnectToParent can attach it later.
    auto* node = new TKVBitmapNode(this);
    node->SetTree(this);
    if (prmParent != nullptr)
    {
        node->SetParent(prmParent);
    }
    node->Kind = prmKind;
    node->SetCode(prmCode);
    node->SequenceNumber = prmSequenceNumber;
    node->Item = prmItem;
    node->Quantity = prmQuantity;
    node->QuantityUnit = prmQuantityUnit;
    node->SetDate(prmDate);
    node->Late = prmLate;
    node->Status = prmStatus;
    node->Level = prmLevel;
    node->Brush.Color = LevelColor(prmLevel);
    node->Style = tssRectangle;
    node->ImageIndex = tiNone;
    node->AutoSize = false;
    // The connectors are drawn by the tree itself, as arrows between card edges.
    node->ShowConnections = false;
    OrganizePending = true;
    return node;
}

// Depth-first from prmFrom, returning the first match with each node before its children; the
// visited set stops a node reached twice from being searched again. Ids are compared exactly as
// stored.
TKVBitmapNode* TKVBitmapTree::FindNode(TKVBitmapNode* prmFrom, const String& prmId, int prmSequence) const
{
    TKVBitmapNodeSet visited;
    return FindNode(prmFrom, prmId, prmSequence, visited);
}

TKVBitmapNode* TKVBitmapTree::FindNode(TKVBitmapNode* prmFrom, const String& prmId, int prmSequence,
                                       TKVBitmapNodeSet& prmVisited) const
{
    if (prmFrom == nullptr)
    {
        return nullptr;
    }
    prmVisited.insert(prmFrom);
    // The node is marked visited before it is compared, so a path back to it cannot recurse into
    // it.
    if (prmFrom->Code() == prmId && prmFrom->SequenceNumber == prmSequence)
    {
        return prmFrom;
    }
    for (TKVBitmapNode* child : UnvisitedChildren(prmFrom, prmVisited))
    {
        if (TKVBitmapNode* found = FindNode(child, prmId, prmSequence, prmVisited))
        {
            return found;
        }
    }
    return nullptr;
}

// Unlike FindNode, this scans every shape in shape order, including cards outside any tree, and
// returns the first match or nullptr.
TKVBitmapNode* TKVBitmapTree::FirstShape(const String& prmId, int prmSequence) const
{
    for (int i = 0; i < ShapeCount(); ++i)
    {
        auto* node = dynamic_cast<TKVBitmapNode*>(Shapes(i));
        if (node != nullptr && node->Code() == prmId && node->SequenceNumber == prmSequence)
        {
            return node;
        }
    }
    return nullptr;
}

void TKVBitmapTree::DoConnectToParent()
{
    // Walks up from the candidate parent; if prmNode is found there, or is the candidate itself,
    // linking would form a cycle and nothing is done.
    auto link = [this](TKVBitmapNode* prmNode, TKVBitmapNode* prmParent)
    {
        if (prmParent == nullptr)
        {
            return;
        }
        for (const TTreeNodeShape* p = prmParent; p != nullptr; p = p->Parent())
        {
            if (p == prmNode)
            {
                return;
            }
        }
        prmNode->SetParent(prmParent);
        // Depth(Root) is taken after SetParent. If Root itself just got a parent at depth 0, its
        // depth becomes 1 > 0, so Root moves up to that parent.
        if (Root != nullptr && Depth(prmParent) < Depth(Root))
        {
            Root = prmParent;
        }
    };
    for (int i = 0; i < ShapeCount(); ++i)
    {
        auto* node = dynamic_cast<TKVBitmapNode*>(Shapes(i));
        if (node == nullptr)
        {
            continue;
        }
        if (!node->ParentKanbanId.empty() && node->Parent() == nullptr)
        {
            link(node, FirstShape(node->ParentKanbanId, node->ParentSeqNo));
        }
        // Only tried while the card still has no parent, so a parent-kanban link found above takes
        // precedence over the sales-order link.
        if (!node->SalesOrderId.empty() && node->Parent() == nullptr)
        {
            link(node, FirstShape(node->SalesOrderId, node->PositionNumber));
        }
    }
}

std::vector<TKVBitmapNode*> TKVBitmapTree::ReachableNodes() const
{
    std::vector<TKVBitmapNode*> nodes;
    if (Root == nullptr)
    {
        return nodes;
    }
    // Root is marked visited up front so a child pointing back to it is not listed a second time.
    TKVBitmapNodeSet visited{Root};
    // Depth-first with each node before its children: a stack of children still to visit.
    std::vector<TKVBitmapNode*> pending{Root};
    while (!pending.empty())
    {
        TKVBitmapNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        const std::vector<TKVBitmapNode*> children = UnvisitedChildren(node, visited);
        // Children are pushed in reverse so the first child is popped first, giving child order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nodes;
}

// Sums the direct child counts of reachable nodes at level 0 or above; negative-level nodes are
// left out.
int TKVBitmapTree::ChildCount() const
{
    int count = 0;
    for (const TKVBitmapNode* node : ReachableNodes())
    {
        if (node->Level >= 0)
        {
            count += node->Count();
        }
    }
    return count;
}

int TKVBitmapTree::ParentCount() const
{
    const std::vector<TKVBitmapNode*> nodes = ReachableNodes();
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(),
                                          [](const TKVBitmapNode* prmNode) { return prmNode->Level < 0; }));
}

String TKVBitmapTree::ListOf(bool prmDescendants) const
{
    String list;
    for (const TKVBitmapNode* node : ReachableNodes())
    {
        // Level 0 is in neither list; each id is followed by ";".
        if (prmDescendants ? node->Level > 0 : node->Level < 0)
        {
            list += node->IdText() + L";";
        }
    }
    return list;
}

String TKVBitmapTree::ChildsList() const
{
    return ListOf(true);
}

String TKVBitmapTree::ParentsList() const
{
    return ListOf(false);
}

int TKVBitmapTree::LineHeight() const
{
    // Assigning the tree's font resets any bold style a previous measurement left on the measuring
    // canvas.
    measure_->Font.Assign(Font());
    measure_->Font.Size = CardFontSize;
    return measure_->TextHeight(L"ZLY") + 2;
}

int TKVBitmapTree::NodeContentWidth(const TKVBitmapNode& prmNode) const
{
    TCanvas& canvas = *measure_;
    canvas.Font.Assign(Font());
    canvas.Font.Size = CardFontSize;
    int width = 0;
    for (const String& text : {LoadMessage(12118), prmNode.IdText(), prmNode.Item, prmNode.QuantityLine(),
                               DateToStr(prmNode.Date())})
    {
        width = std::max(width, canvas.TextWidth(text));
    }
    canvas.Font.Style = TFontStyles{fsBold};
    width = std::max(width, canvas.TextWidth(prmNode.StatusName()));
    // Adds 10 pixels of margin to the widest text.
    return width + 10;
}

void TKVBitmapTree::Organize()
{
    TKVTree::Organize();
    // Seven text lines of LineHeight; the 12 covers the 4-pixel top margin and the two 3-pixel
    // separators, with 2 to spare.
    cellHeight_ = 7 * LineHeight() + 12;
    // One width for every card: the widest content among all bitmap nodes, but at least
    // MinCellWidth.
    cellWidth_ = MinCellWidth;
    for (int i = 0; i < ShapeCount(); ++i)
    {
        if (const auto* node = dynamic_cast<const TKVBitmapNode*>(Shapes(i)))
        {
            cellWidth_ = std::max(cellWidth_, NodeContentWidth(*node));
        }
    }
    if (Root == nullptr)
    {
        UpdateScrollBars();
        return;
    }
    // The tree starts at x = VerticalCellSpace, y = HorizontalCellSpace.
    int y = HorizontalCellSpace;
    int x = VerticalCellSpace;
    TKVBitmapNodeSet visited{Root};
    Layout(Root, y, x, visited);
    // Cards whose parent was never found would all lie on top of each other: each follows as a
    // tree of its own, below the others (left to right) or beside them (top to bottom).
    for (int i = 0; i < ShapeCount(); ++i)
    {
        auto* node = dynamic_cast<TKVBitmapNode*>(Shapes(i));
        if (node == nullptr || node->Parent() != nullptr || visited.count(node) != 0)
        {
            continue;
        }
        int right = 0;
        int bottom = 0;
        // Extents are taken over every card placed so far, including earlier orphan trees, so no
        // two trees overlap.
        for (const TTreeNodeShape* placed : visited)
        {
            right = std::max(right, placed->X1);
            bottom = std::max(bottom, placed->Y1);
        }
        x = treeOrientation_ == kvtoLeftRight ? VerticalCellSpace : right + HorizontalCellSpace;
        y = treeOrientation_ == kvtoLeftRight ? bottom + VerticalCellSpace : HorizontalCellSpace;
        visited.insert(node);
        Layout(node, y, x, visited);
    }
    UpdateScrollBars();
}

// prmY and prmX are a cursor shared by the whole recursion: each subtree leaves it at its last
// cell, so the next sibling starts past it.
void TKVBitmapTree::Layout(TKVBitmapNode* prmNode, int& prmY, int& prmX, TKVBitmapNodeSet& prmVisited)
{
    const int x0 = prmX;
    const int y0 = prmY;
    const bool leftRight = treeOrientation_ == kvtoLeftRight;
    for (int i = 0; i < prmNode->ConnectionCount(); ++i)
    {
        // Arrowheads on the base connections are cleared because DrawTree draws its own arrows.
        prmNode->Connections(i).ArrowFrom = asNone;
        prmNode->Connections(i).ArrowTo = asNone;
    }
    prmNode->Expanded = true;
    prmNode->ShowCross = false;

    const std::vector<TKVBitmapNode*> children = UnvisitedChildren(prmNode, prmVisited);
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (leftRight)
        {
            // In left-to-right layout every child sits one column right of the parent. The first
            // child shares the parent's row, and each later child goes one cell plus
            // VerticalCellSpace below where the previous subtree ended.
            prmX = x0 + cellWidth_ + HorizontalCellSpace;
            if (i > 0)
            {
                prmY += cellHeight_ + VerticalCellSpace;
            }
        }
        else
        {
            // Top to bottom is the same with rows and columns swapped: one row down, and each
            // later child goes right of the previous subtree.
            prmY = y0 + cellHeight_ + VerticalCellSpace;
            if (i > 0)
            {
                prmX += cellWidth_ + HorizontalCellSpace;
            }
        }
        Layout(children[i], prmY, prmX, prmVisited);
    }

    // Across the direction of growth the parent follows its children by the alignment.
    auto across = [&](const TKVBitmapNode* prmChild) { return leftRight ? prmChild->Y0 : prmChild->X0; };
    // A leaf keeps the cursor. With cells 100 high, VerticalCellSpace 20 and two leaf children at
    // y = 10 and y = 130, centring puts the parent at y = 70; right justify gives 130, and
    // otherwise it gets 10.
    int position = leftRight ? prmY : prmX;
    if (children.size() >= 2 && cellAlignment_ == taCenter)
    {
        position = (across(children.front()) + across(children.back())) / 2;
    }
    else if (children.size() >= 2 && cellAlignment_ == taRightJustify)
    {
        position = across(children.back());
    }
    else if (!children.empty())
    {
        position = across(children.front());
    }
    if (leftRight)
    {
        prmNode->X0 = x0;
        prmNode->Y0 = position;
    }
    else
    {
        prmNode->X0 = position;
        prmNode->Y0 = y0;
    }
    // Every cell gets the same size here; Draw may later set Y1 to the real content bottom.
    prmNode->X1 = prmNode->X0 + cellWidth_;
    prmNode->Y1 = prmNode->Y0 + cellHeight_;
}

void TKVBitmapTree::UpdateScrollBars()
{
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < ShapeCount(); ++i)
    {
        right = std::max(right, Shapes(i)->X1);
        bottom = std::max(bottom, Shapes(i)->Y1);
    }
    right += ScrollMargin;
    bottom += ScrollMargin;
    if (TScrollBar* bar = VertiScrollBar())
    {
        // Range and page are in 50-pixel steps. Content ending at 1000 plus the 30 margin, in a
        // plot 400 high, gives a page of 8 and a maximum of 20, and the current position is kept.
        if (PlotHeight() < bottom)
        {
            bar->SetVisible(true);
            bar->SetPageSize(PlotHeight() / ScrollIncrement);
            bar->SetParams(bar->Position(), 1, bottom / ScrollIncrement);
        }
        else
        {
            // When everything fits, the bar is hidden and the position and offset go back to 0 so
            // the drawing is not left scrolled.
            bar->SetVisible(false);
            bar->SetPosition(0);
            SetVertOffset(0);
        }
    }
    if (TScrollBar* bar = HorizScrollBar())
    {
        if (PlotWidth() < right)
        {
            bar->SetVisible(true);
            bar->SetPageSize(PlotWidth() / WidthScrollIncrement());
            bar->SetParams(bar->Position(), 1, right / WidthScrollIncrement());
        }
        else
        {
            bar->SetVisible(false);
            bar->SetPosition(0);
            SetHorzOffset(0);
        }
    }
}

void TKVBitmapTree::GetTableHeader(String& prmHeader)
{
    // Columns in the order GetTableLine writes them; "Value" holds the quantity.
    prmHeader = L"Kanban ID\tSequence No. \tDate\tStatus\tValue\tItem\tX\tY";
}

void TKVBitmapTree::DrawTree(TCanvas& prmCanvas)
{
    TKVTree::DrawTree(prmCanvas);
    prmCanvas.Pen.Color = clBlack;
    prmCanvas.Pen.Style = psSolid;
    prmCanvas.Brush.Color = clBlack;
    prmCanvas.Brush.Style = bsSolid;
    // Every card with a parent belongs to a laid-out tree: the root's or one of a card whose parent
    // was never found.
    for (int i = 0; i < ShapeCount(); ++i)
    {
        const TTreeNodeShape* node = Shapes(i);
        if (!node->Visible() || node->Parent() == nullptr)
        {
            continue;
        }
        const TRect from = node->ViewBounds();
        const TRect to = node->Parent()->ViewBounds();
        if (treeOrientation_ == kvtoLeftRight)
        {
            // Joins the child's left-edge middle to the parent's right-edge middle, matching the
            // left-to-right columns.
            prmCanvas.Arrow(true, Point(from.Left, (from.Top + from.Bottom) / 2),
                            Point(to.Right, (to.Top + to.Bottom) / 2), 5, 20, 0);
        }
        else
        {
            // Joins the child's top centre to the parent's bottom centre.
            prmCanvas.Arrow(true, Point((from.Left + from.Right) / 2, from.Top),
                            Point((to.Left + to.Right) / 2, to.Bottom), 5, 20, 0);
        }
    }
}

void TKVBitmapTree::ShapeRemoved(TTreeNodeShape* prmShape)
{
    TKVTree::ShapeRemoved(prmShape);
    // Clearing Root keeps Organize, ReachableNodes and DoConnectToParent from using a shape that
    // has been removed.
    if (prmShape == Root)
    {
        Root = nullptr;
    }
}
