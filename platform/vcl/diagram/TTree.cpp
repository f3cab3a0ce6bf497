/*
 * A custom-painted control that keeps a list of node shapes in drawing order, a separate list of
 * selected shapes, and a scroll offset. Painting fills the background, tiles BackImage, draws
 * connection lines and then draws every visible shape over them. Hit testing walks the same list
 * backwards so the topmost shape wins. Each change calls Invalidate, which schedules a repaint
 * only while auto-repaint is on. Left clicks drive the selection, and the destructor deletes every
 * shape by way of its root.
 */
#include "vcl/diagram/TTree.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"
#include "vcl/graphics/TCanvas.h"

#include <algorithm>

// The painted widget calls PaintTo to draw, and PrepareDraw runs before each paint. Mouse tracking
// makes the widget receive mouse moves even when no button is pressed. The control starts at 400
// by 250.
TTree::TTree(TComponent* prmOwner)
    : TWinControl(prmOwner,
                  MakeControlImpl(new QtPaintedWidget([this](TCanvas& prmCanvas) { PaintTo(prmCanvas); })))
{
    SetColor(clWindow);
    Impl().Widget->setMouseTracking(true);
    PaintedWidget().BeforePaint = [this] { PrepareDraw(); };
    SetBounds(0, 0, 400, 250);
}

TTree::~TTree()
{
    ClearShapes();
}

void TTree::AddShape(TTreeNodeShape* prmShape)
{
    shapes_.push_back(prmShape);
    Invalidate();
}

// ShapeRemoved is told first. The shape then leaves the selection without OnUnSelectShape firing.
// std::next(found).base() turns the reverse iterator into a forward one at the same element.
void TTree::RemoveShape(TTreeNodeShape* prmShape)
{
    ShapeRemoved(prmShape);
    std::erase(selected_, prmShape);
    // The list holds each node once; a tree is cleared from its last node, so look there first.
    const auto found = std::find(shapes_.rbegin(), shapes_.rend(), prmShape);
    if (found != shapes_.rend())
    {
        shapes_.erase(std::next(found).base());
    }
    Invalidate();
}

// The stable sort keeps equal shapes in their current order. The order set here is both the
// painting order and, reversed, the hit-test order.
void TTree::SortShapes(const std::function<bool(const TTreeNodeShape*, const TTreeNodeShape*)>& prmBefore)
{
    std::stable_sort(shapes_.begin(), shapes_.end(), prmBefore);
    Invalidate();
}

void TTree::ClearShapes()
{
    // A freed node takes its descendants with it, so free roots until nothing is left.
    while (!shapes_.empty())
    {
        // The loop ends only if deleting a root takes each of its shapes out of shapes_. Otherwise
        // the same node would be found again.
        TTreeNodeShape* shape = shapes_.back();
        while (shape->Parent() != nullptr)
        {
            shape = shape->Parent();
        }
        delete shape;
    }
}

TTreeNodeShape* TTree::ShapeAt(int prmX, int prmY) const
{
    // Offsets turn control coordinates into shape coordinates. With a horizontal offset of 20, a
    // click at x=50 tests x=30.
    const int x = prmX - horzOffset_;
    const int y = prmY - vertOffset_;
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
    {
        if ((*it)->Visible() && (*it)->PointInShape(x, y))
        {
            return *it;
        }
    }
    return nullptr;
}

void TTree::Select(TTreeNodeShape* prmShape, bool prmAdd)
{
    if (!prmAdd)
    {
        // Iterates over a copy because Unselect erases from selected_. The shape being selected
        // keeps its selection and raises no events.
        const std::vector<TTreeNodeShape*> others = selected_;
        for (TTreeNodeShape* other : others)
        {
            if (other != prmShape)
            {
                Unselect(other);
            }
        }
    }
    // A null or already selected shape stops here after the others are cleared, which is how
    // ClearSelection works. OnSelectShape fires only for a newly added shape.
    if (prmShape == nullptr || std::find(selected_.begin(), selected_.end(), prmShape) != selected_.end())
    {
        return;
    }
    selected_.push_back(prmShape);
    if (OnSelectShape)
    {
        OnSelectShape(this, prmShape);
    }
    Invalidate();
}

void TTree::Unselect(TTreeNodeShape* prmShape)
{
    const auto it = std::find(selected_.begin(), selected_.end(), prmShape);
    if (it == selected_.end())
    {
        return;
    }
    selected_.erase(it);
    if (OnUnSelectShape)
    {
        OnUnSelectShape(this, prmShape);
    }
    Invalidate();
}

void TTree::ClearSelection()
{
    Select(nullptr, false);
}

void TTree::SetHorzOffset(int prmOffset)
{
    horzOffset_ = prmOffset;
    Invalidate();
}

void TTree::SetVertOffset(int prmOffset)
{
    vertOffset_ = prmOffset;
    Invalidate();
}

void TTree::SetAutoRepaint(bool prmAutoRepaint)
{
    autoRepaint_ = prmAutoRepaint;
    Invalidate();
}

void TTree::Invalidate()
{
    if (autoRepaint_)
    {
        PaintedWidget().Schedule();
    }
}

void TTree::Repaint()
{
    PaintedWidget().Now();
}

QtPaintedWidget& TTree::PaintedWidget() const
{
    return *static_cast<QtPaintedWidget*>(Impl().Widget.data());
}

void TTree::SetExpanded(TTreeNodeShape* prmShape, bool prmExpanded)
{
    if (prmShape == nullptr || prmShape->Expanded == prmExpanded)
    {
        return;
    }
    // The handler may change expand. Any change vetoes the request, and the shape stays as it was.
    bool expand = prmExpanded;
    if (OnExpandingCollapsing)
    {
        OnExpandingCollapsing(this, prmShape, expand);
    }
    if (expand == prmExpanded)
    {
        prmShape->Expanded = prmExpanded;
        Invalidate();
    }
}

void TTree::PaintTo(TCanvas& prmCanvas)
{
    prmCanvas.Font.Assign(Font());
    DrawTree(prmCanvas);
}

void TTree::DrawTree(TCanvas& prmCanvas)
{
    DrawBackground(prmCanvas);
    DrawShapes(prmCanvas);
}

void TTree::DrawBackground(TCanvas& prmCanvas)
{
    prmCanvas.Brush.Color = Color();
    prmCanvas.Brush.Style = bsSolid;
    prmCanvas.FillRect(ClientRect());
    prmCanvas.TileDraw(Width(), Height(), BackImage);
}

void TTree::DrawShapes(TCanvas& prmCanvas)
{
    // Lines are drawn with a one-pixel black pen from the centre of one shape's view bounds to the
    // other's. This happens before any shape is drawn, so shapes cover the line ends. A connection
    // is skipped if either end is hidden.
    prmCanvas.Pen.Style = psSolid;
    prmCanvas.Pen.Color = clBlack;
    prmCanvas.Pen.Width = 1;
    for (TTreeNodeShape* shape : shapes_)
    {
        for (int i = 0; shape->ShowConnections && i < shape->ConnectionCount(); ++i)
        {
            const TTreeConnection& c = shape->Connections(i);
            if (!c.FromShape->Visible() || !c.ToShape->Visible())
            {
                continue;
            }
            const TRect from = c.FromShape->ViewBounds();
            const TRect to = c.ToShape->ViewBounds();
            const TPoint a = Point((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
            const TPoint b = Point((to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2);
            if (c.ArrowTo == asSolid)
            {
                prmCanvas.Brush.Color = clBlack;
                prmCanvas.Brush.Style = bsSolid;
                // A solid arrow head is filled with the black brush set just above.
                prmCanvas.Arrow(true, a, b, 5, 10);
            }
            else
            {
                prmCanvas.MoveTo(a.X, a.Y);
                prmCanvas.LineTo(b.X, b.Y);
            }
        }
    }
    for (TTreeNodeShape* shape : shapes_)
    {
        if (shape->Visible())
        {
            shape->Draw(prmCanvas);
        }
    }
}

void TTree::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // A click on empty space clears the selection. Ctrl toggles the clicked shape. A plain click
    // on an unselected shape makes it the only selection, while a plain click on a shape already
    // selected keeps a multiple selection. The base handler runs for every button.
    if (prmButton == mbLeft)
    {
        TTreeNodeShape* shape = ShapeAt(prmX, prmY);
        if (shape == nullptr)
        {
            ClearSelection();
        }
        else if (prmShift.Contains(ssCtrl))
        {
            shape->SetSelected(!shape->Selected());
        }
        else if (!shape->Selected())
        {
            Select(shape, false);
        }
    }
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}

void TTree::Resized()
{
    TWinControl::Resized();
    // A resize changes the client area the background fills, so a repaint is requested.
    Invalidate();
}
