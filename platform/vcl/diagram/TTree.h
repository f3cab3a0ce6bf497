#pragma once
// The tree-diagram control: a painted control with its own node list. The list keeps creation order
// unless sorted; that order is both the drawing order and, from the last node back, the order in
// which ShapeAt asks the nodes. Nodes are placed by their owners; the view scrolls by offsets that
// are negative once scrolled.
#include "vcl/controls/TWinControl.h"
#include "vcl/diagram/TTreeNodeShape.h"

#include <functional>
#include <vector>

class TCanvas;
class QtPaintedWidget;

class TTree : public TWinControl
{
    VCL_CLASS(TTree, TWinControl)

    explicit TTree(TComponent* prmOwner);
    ~TTree() override;

    int ShapeCount() const { return static_cast<int>(shapes_.size()); }
    TTreeNodeShape* Shapes(int prmIndex) const { return shapes_.at(static_cast<size_t>(prmIndex)); }
    // A stable sort of the node list by a "comes before" test.
    void SortShapes(const std::function<bool(const TTreeNodeShape*, const TTreeNodeShape*)>& prmBefore);
    // Frees every node.
    void ClearShapes();
    // The visible node at a client point, asking from the node drawn last; nullptr for none.
    TTreeNodeShape* ShapeAt(int prmX, int prmY) const;

    // The selection, in the order the nodes were selected.
    int SelectedCount() const { return static_cast<int>(selected_.size()); }
    TTreeNodeShape* SelectedShape(int prmIndex) const { return selected_.at(static_cast<size_t>(prmIndex)); }
    TTreeNodeShape* SelectedFirst() const { return selected_.empty() ? nullptr : selected_.front(); }
    TTreeNodeShape* SelectedLast() const { return selected_.empty() ? nullptr : selected_.back(); }
    // Selects a node, alone or added to the selection.
    void Select(TTreeNodeShape* prmShape, bool prmAdd);
    void Unselect(TTreeNodeShape* prmShape);
    void ClearSelection();
    TTreeShapeEvent OnSelectShape;
    TTreeShapeEvent OnUnSelectShape;

    int HorzOffset() const { return horzOffset_; }
    int VertOffset() const { return vertOffset_; }
    void SetHorzOffset(int prmOffset);
    void SetVertOffset(int prmOffset);

    // The kit's flags; the boards switch zooming, panning, the built-in scroll bars, expand boxes and
    // deleting off.
    bool AllowZoom = true;
    bool AllowPanning = true;
    bool ScrollBarsVisible = true;
    bool ShowCrossBoxes = true;
    bool AllowDelete = true;
    bool ReadOnly = false;
    TColor SelectedColor = clHighlight;
    // Tiled over the background when not empty.
    TBitmap BackImage;

    // Without automatic repainting, changes wait for an explicit Repaint or Refresh.
    void SetAutoRepaint(bool prmAutoRepaint);
    // A repaint at the next turn of the event loop when automatic repainting is on.
    void Invalidate();
    // A repaint now, whatever the setting.
    void Repaint();
    void Refresh() { Repaint(); }

    // Asked before a node expands or collapses; may refuse.
    TTreeExpandingEvent OnExpandingCollapsing;
    void SetExpanded(TTreeNodeShape* prmShape, bool prmExpanded);

    // The whole tree as it draws itself, for its widget and for tests.
    void PaintTo(TCanvas& prmCanvas);

protected:
    // Runs outside any paint, ahead of the drawing that Invalidate or Repaint asks for: a control
    // that lays itself out lazily does it here, so that no drawing changes what it draws on.
    virtual void PrepareDraw() {}
    // The whole-tree paint: the background, then DrawShapes.
    virtual void DrawTree(TCanvas& prmCanvas);
    // The control's colour with the background picture tiled over it.
    void DrawBackground(TCanvas& prmCanvas);
    // The connections, then the visible nodes in list order.
    void DrawShapes(TCanvas& prmCanvas);
    // A node is leaving the tree (freed or moved to another); descendants drop what refers to it.
    virtual void ShapeRemoved(TTreeNodeShape* /*prmShape*/) {}

    // Selection by the mouse: a click on a node selects it, with Ctrl toggles it, and a click on
    // empty space clears the selection.
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void Resized() override;

private:
    friend class TTreeNodeShape;
    QtPaintedWidget& PaintedWidget() const;
    void AddShape(TTreeNodeShape* prmShape);
    void RemoveShape(TTreeNodeShape* prmShape);

    std::vector<TTreeNodeShape*> shapes_;
    std::vector<TTreeNodeShape*> selected_;
    int horzOffset_ = 0;
    int vertOffset_ = 0;
    bool autoRepaint_ = true;
};
