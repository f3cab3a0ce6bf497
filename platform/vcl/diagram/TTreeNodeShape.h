#pragma once
// A node of the tree diagram: bounds in the tree's coordinates (before its view offsets), a style,
// border, brush, font, text lines, image settings, selection, visibility and data; a parent with its
// children in order, and the connections that start at the node. Freeing a node frees its
// descendants and takes it out of every list of its tree.
#include "vcl/diagram/TTreeConnection.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TBrush.h"
#include "vcl/graphics/TFont.h"
#include "vcl/rtl/TComponent.h"
#include "vcl/rtl/TStringList.h"

#include <memory>
#include <vector>

class TTree;
class TCanvas;

class TTreeNodeShape : public TComponent
{
    VCL_CLASS(TTreeNodeShape, TComponent)

    explicit TTreeNodeShape(TComponent* prmOwner);
    ~TTreeNodeShape() override;

    TTree* Tree() const { return tree_; }
    // Puts the node into a tree's node list (last); nullptr takes it out.
    void SetTree(TTree* prmTree);

    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    TRect Bounds() const { return Rect(X0, Y0, X1, Y1); }
    // The bounds as drawn: moved by the tree's view offsets.
    TRect ViewBounds() const;

    bool AutoSize = true;
    TTreeShapeStyle Style = tssRectangle;
    bool BorderVisible = true;
    TColor BorderColor = clBlack;
    TBrush Brush;
    TFont Font;
    TStringList Text;
    TTreeImageIndex ImageIndex = tiNone;
    TTreeImageAlignment ImageAlignment = iaAutomatic;
    TBitmap ImageBitmap;
    TObject* Data = nullptr; // not owned

    bool Selected() const;
    void SetSelected(bool prmSelected);
    bool Visible() const { return visible_; }
    void SetVisible(bool prmVisible);

    TTreeNodeShape* Parent() const { return parent_; }
    void SetParent(TTreeNodeShape* prmParent);
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNodeShape* Children(int prmIndex) const { return children_.at(static_cast<size_t>(prmIndex)); }
    // 0 for a root.
    int Level() const;
    bool Expanded = true;
    bool ShowCross = false;
    // Off: the tree draws no line for the node's connections (a control drawing its own links).
    bool ShowConnections = true;

    int ConnectionCount() const { return static_cast<int>(connections_.size()); }
    TTreeConnection& Connections(int prmIndex) const
    {
        return *connections_.at(static_cast<size_t>(prmIndex));
    }
    TTreeConnection& AddConnection(TTreeNodeShape* prmToShape);

    // Draws the node on the tree's canvas, moved by the view offsets: the shape in the brush (the
    // tree's selection colour when selected), its border, the image and the text lines centred.
    virtual void Draw(TCanvas& prmCanvas);
    // Whether a point in the tree's coordinates belongs to the node.
    virtual bool PointInShape(int prmX, int prmY) const;

    // Repaints the tree when it repaints by itself.
    void Changed() const;

protected:
    // The tree's drawing of the node's picture, at the image alignment.
    void DrawImage(TCanvas& prmCanvas) const;

private:
    friend class TTree;
    void RemoveConnectionsTo(TTreeNodeShape* prmShape);

    TTree* tree_ = nullptr;
    TTreeNodeShape* parent_ = nullptr;
    std::vector<TTreeNodeShape*> children_;
    std::vector<std::unique_ptr<TTreeConnection>> connections_;
    // The nodes with a connection to this one, once for each connection.
    std::vector<TTreeNodeShape*> incoming_;
    bool visible_ = true;
};
