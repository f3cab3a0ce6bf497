/*
 * Keeps a node's links consistent on both sides: its own place in its tree's list, its parent's
 * child list, and the outgoing connections it owns, each mirrored by an entry in the target's
 * incoming_ list. Parenting a node also connects the parent to it, so the tree draws the parent
 * link as an ordinary connection. Freeing a node undoes every link in turn, children first.
 * Drawing and view bounds add the tree's offsets to the stored bounds; hit testing does not.
 */
#include "vcl/diagram/TTreeNodeShape.h"

#include "vcl/diagram/TTree.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

TTreeNodeShape::TTreeNodeShape(TComponent* prmOwner) : TComponent(prmOwner)
{
    Brush.Color = clWhite;
}

TTreeNodeShape::~TTreeNodeShape()
{
    // Children first: each takes itself out of this node's list on the way.
    while (!children_.empty())
    {
        // Each child's destructor calls SetParent(nullptr), which erases it from children_, so the
        // loop shrinks to empty.
        delete children_.back();
    }
    // Drops the parent's connection to this node along with the parent link.
    SetParent(nullptr);
    // Only the nodes that connect to this one can hold a line to it: a tree of many nodes is freed
    // without asking every node about every other.
    while (!incoming_.empty())
    {
        // RemoveConnectionsTo erases every occurrence of that node from incoming_, so each pass
        // makes progress even when one node holds several lines to this one.
        incoming_.back()->RemoveConnectionsTo(this);
    }
    for (const auto& connection : connections_)
    {
        // The targets would otherwise keep pointing back at a freed node.
        std::erase(connection->ToShape->incoming_, this);
    }
    if (tree_ != nullptr)
    {
        tree_->RemoveShape(this);
    }
}

void TTreeNodeShape::SetTree(TTree* prmTree)
{
    // Without this return, setting the same tree again would append the node to the list a second
    // time.
    if (prmTree == tree_)
    {
        return;
    }
    if (tree_ != nullptr)
    {
        tree_->RemoveShape(this);
    }
    tree_ = prmTree;
    if (tree_ != nullptr)
    {
        tree_->AddShape(this);
    }
}

TRect TTreeNodeShape::ViewBounds() const
{
    const int dx = tree_ != nullptr ? tree_->HorzOffset() : 0;
    const int dy = tree_ != nullptr ? tree_->VertOffset() : 0;
    // Offsets are negative once scrolled: X0 = 50 with a horizontal offset of -100 draws from -50.
    return Rect(X0 + dx, Y0 + dy, X1 + dx, Y1 + dy);
}

bool TTreeNodeShape::Selected() const
{
    return tree_ != nullptr &&
           std::find(tree_->selected_.begin(), tree_->selected_.end(), this) != tree_->selected_.end();
}

void TTreeNodeShape::SetSelected(bool prmSelected)
{
    if (tree_ == nullptr)
    {
        return;
    }
    if (prmSelected)
    {
        // Adds to the selection instead of replacing it.
        tree_->Select(this, true);
    }
    else
    {
        tree_->Unselect(this);
    }
}

void TTreeNodeShape::SetVisible(bool prmVisible)
{
    visible_ = prmVisible;
    Changed();
}

void TTreeNodeShape::SetParent(TTreeNodeShape* prmParent)
{
    if (prmParent == parent_)
    {
        return;
    }
    // Walks up from the new parent and throws before anything changes, so a refused call leaves
    // the node where it was; a node given itself as parent is caught on the first step.
    for (const TTreeNodeShape* p = prmParent; p != nullptr; p = p->parent_)
    {
        if (p == this)
        {
            throw Exception(L"A node cannot be its own ancestor");
        }
    }
    if (parent_ != nullptr)
    {
        std::erase(parent_->children_, this);
        // Also removes any other connections that parent held to this node.
        parent_->RemoveConnectionsTo(this);
    }
    parent_ = prmParent;
    if (parent_ != nullptr)
    {
        parent_->children_.push_back(this);
        parent_->AddConnection(this);
    }
    Changed();
}

int TTreeNodeShape::Level() const
{
    int level = 0;
    // Counts ancestors: a grandchild of a root gives 2.
    for (const TTreeNodeShape* p = parent_; p != nullptr; p = p->parent_)
    {
        ++level;
    }
    return level;
}

TTreeConnection& TTreeNodeShape::AddConnection(TTreeNodeShape* prmToShape)
{
    connections_.push_back(std::make_unique<TTreeConnection>(this, prmToShape));
    // One incoming entry per connection, so duplicate connections stay balanced when
    // RemoveConnectionsTo takes them all.
    prmToShape->incoming_.push_back(this);
    // The connection lives behind a unique_ptr, so the reference stays valid when connections_
    // grows.
    return *connections_.back();
}

void TTreeNodeShape::RemoveConnectionsTo(TTreeNodeShape* prmShape)
{
    std::erase_if(connections_,
                  [prmShape](const auto& prmConnection) { return prmConnection->ToShape == prmShape; });
    std::erase(prmShape->incoming_, this);
}

void TTreeNodeShape::Changed() const
{
    if (tree_ != nullptr)
    {
        tree_->Invalidate();
    }
}

void TTreeNodeShape::Draw(TCanvas& prmCanvas)
{
    const TRect r = ViewBounds();
    prmCanvas.Brush.Assign(Brush);
    if (Selected() && tree_ != nullptr)
    {
        prmCanvas.Brush.Color = tree_->SelectedColor;
    }
    prmCanvas.Pen.Style = BorderVisible ? psSolid : psClear;
    prmCanvas.Pen.Color = BorderColor;
    prmCanvas.Pen.Width = 1;
    switch (Style)
    {
    case tssRectangle:
    case tssRoundRectangle:
        prmCanvas.Rectangle(r);
        break;
    case tssEllipse:
        prmCanvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        break;
    case tssNone:
        break;
    }
    // The image goes over the filled shape and the text over both.
    DrawImage(prmCanvas);
    prmCanvas.Font.Assign(Font);
    if (Selected())
    {
        prmCanvas.Font.Color = clHighlightText;
    }
    // Keeps the text from painting a filled background over the shape and image.
    prmCanvas.Brush.Style = bsClear;
    int height = 0;
    for (int i = 0; i < Text.Count(); ++i)
    {
        // An empty line is measured as "X", so blank lines still take up a line's height.
        height += prmCanvas.TextHeight(Text[i].empty() ? String(L"X") : Text[i]);
    }
    // Centres the block vertically: Top 20, height 40 and two lines of 15 start the text at 25.
    int y = r.Top + (r.Height() - height) / 2;
    for (int i = 0; i < Text.Count(); ++i)
    {
        prmCanvas.TextOut(r.Left + (r.Width() - prmCanvas.TextWidth(Text[i])) / 2, y, Text[i]);
        y += prmCanvas.TextHeight(Text[i].empty() ? String(L"X") : Text[i]);
    }
}

void TTreeNodeShape::DrawImage(TCanvas& prmCanvas) const
{
    if (ImageBitmap.Empty())
    {
        return;
    }
    const TRect r = ViewBounds();
    int x = r.Left + (r.Width() - ImageBitmap.Width()) / 2;
    int y = r.Top + (r.Height() - ImageBitmap.Height()) / 2;
    // Top alignment keeps the horizontal centre; left alignment keeps the vertical centre; the
    // other values leave both centred.
    if (ImageAlignment == iaTop)
    {
        y = r.Top;
    }
    else if (ImageAlignment == iaLeft)
    {
        x = r.Left;
    }
    prmCanvas.Draw(x, y, ImageBitmap);
}

bool TTreeNodeShape::PointInShape(int prmX, int prmY) const
{
    // Works with corners in either order; the right and bottom edges are outside, so 0..100 holds
    // 0 but not 100.
    return prmX >= std::min(X0, X1) && prmX < std::max(X0, X1) && prmY >= std::min(Y0, Y1) &&
           prmY < std::max(Y0, Y1);
}
