// The tree-diagram kit: the node list as draw and hit order, view offsets, selection, parent links,
// freeing a node with its descendants, and the canvas arrow.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtControls.h"
#include "vcl/diagram/TTree.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TForm.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Lays itself out before it is drawn, as the board controls do: the layout moves the view, which
// asks for a drawing.
class LayingOutTree : public TTree
{
public:
    using TTree::TTree;
    // Set by a test so that the next PrepareDraw moves the view once.
    bool LayoutPending = false;
    // Records the order in which the preparation step and the drawing run.
    std::vector<String> Steps;

protected:
    void PrepareDraw() override
    {
        Steps.push_back(L"prepare");
        if (LayoutPending)
        {
            // Cleared before the view moves, so the repaint that the move asks for finds nothing
            // pending and leaves the offset alone.
            LayoutPending = false;
            SetHorzOffset(HorzOffset() - 10);
        }
    }
    void DrawTree(TCanvas& prmCanvas) override
    {
        Steps.push_back(L"draw");
        // The base drawing still runs, so the recorded step wraps a real paint.
        TTree::DrawTree(prmCanvas);
    }
};

TTreeNodeShape* Node(TTree& prmTree, TRect prmBounds, const String& prmName)
{
    // The tree is both the node's owner and its diagram; SetTree appends it, so the order of Node
    // calls is the list order.
    auto* node = new TTreeNodeShape(&prmTree);
    node->SetName(prmName);
    node->SetTree(&prmTree);
    // The bounds are set straight into the fields, so no repaint is asked for.
    node->X0 = prmBounds.Left;
    node->Y0 = prmBounds.Top;
    node->X1 = prmBounds.Right;
    node->Y1 = prmBounds.Bottom;
    return node;
}
} // namespace

TEST(Diagram, TheNodeDrawnLastAnswersAHit)
{
    TTree tree(nullptr);
    TTreeNodeShape* a = Node(tree, Rect(0, 0, 100, 100), L"A");
    TTreeNodeShape* b = Node(tree, Rect(50, 50, 150, 150), L"B");
    TTreeNodeShape* c = Node(tree, Rect(60, 60, 70, 70), L"C");
    // (65,65) lies in A, B and C; C was added last, so it answers.
    EXPECT_EQ(tree.ShapeAt(65, 65), c);
    EXPECT_EQ(tree.ShapeAt(55, 55), b);
    EXPECT_EQ(tree.ShapeAt(10, 10), a);
    EXPECT_EQ(tree.ShapeAt(200, 10), nullptr);
    c->SetVisible(false);
    // With C hidden, the point falls through to B, the next node back that contains it.
    EXPECT_EQ(tree.ShapeAt(65, 65), b);

    // Sorting changes both orders.
    tree.SortShapes([](const TTreeNodeShape* l, const TTreeNodeShape* r) { return l->Name() > r->Name(); });
    // Descending by name gives C, B, A, so A is now last and answers at (55,55) ahead of B.
    EXPECT_EQ(tree.Shapes(0), c);
    EXPECT_EQ(tree.ShapeAt(55, 55), a);

    // Scrolled by 100 to the right and 50 down: client points are moved back by the offsets.
    tree.SetHorzOffset(-100);
    tree.SetVertOffset(-50);
    // The client point (45,95) is the tree point (145,145), which only B (50..150) holds.
    EXPECT_EQ(tree.ShapeAt(45, 95), b);
    // The tree point (260,60) lies outside every node.
    EXPECT_EQ(tree.ShapeAt(160, 10), nullptr);
    EXPECT_EQ(b->ViewBounds(), Rect(-50, 0, 50, 100));
}

TEST(Diagram, SelectionByProgramAndByMouse)
{
    TTree tree(nullptr);
    TTreeNodeShape* a = Node(tree, Rect(0, 0, 50, 50), L"A");
    TTreeNodeShape* b = Node(tree, Rect(100, 0, 150, 50), L"B");
    std::vector<String> events;
    tree.OnSelectShape = [&](TObject*, TTreeNodeShape* s) { events.push_back(L"+" + s->Name()); };
    tree.OnUnSelectShape = [&](TObject*, TTreeNodeShape* s) { events.push_back(L"-" + s->Name()); };
    tree.Select(a, false);
    tree.Select(b, false);
    tree.Select(a, true);
    // A plain select first unselects A ("-A") before B is added; the added select keeps B and
    // appends A.
    EXPECT_EQ(events, (std::vector<String>{L"+A", L"-A", L"+B", L"+A"}));
    EXPECT_EQ(tree.SelectedFirst(), b);
    EXPECT_EQ(tree.SelectedLast(), a);

    // Ctrl toggles, a plain click on empty space clears.
    events.clear();
    // The click at (110,10) lands on B; Ctrl unselects it, giving "-B".
    TControlEvents::MouseDown(tree, mbLeft, TShiftState{ssLeft, ssCtrl}, 110, 10);
    EXPECT_FALSE(b->Selected());
    // Nothing lies at (300,200), so the remaining A is unselected ("-A").
    TControlEvents::MouseDown(tree, mbLeft, TShiftState{ssLeft}, 300, 200);
    EXPECT_EQ(tree.SelectedCount(), 0);
    TControlEvents::MouseDown(tree, mbLeft, TShiftState{ssLeft}, 10, 10);
    EXPECT_EQ(tree.SelectedFirst(), a);
    EXPECT_EQ(events, (std::vector<String>{L"-B", L"-A", L"+A"}));
}

TEST(Diagram, FreeingANodeFreesItsDescendantsAndLeavesEveryList)
{
    TTree tree(nullptr);
    TTreeNodeShape* root = Node(tree, Rect(0, 0, 10, 10), L"Root");
    TTreeNodeShape* child = Node(tree, Rect(20, 0, 30, 10), L"Child");
    TTreeNodeShape* grandchild = Node(tree, Rect(40, 0, 50, 10), L"Grandchild");
    TTreeNodeShape* other = Node(tree, Rect(60, 0, 70, 10), L"Other");
    child->SetParent(root);
    grandchild->SetParent(child);
    // Gives the grandchild an incoming line from a node outside the subtree.
    other->AddConnection(grandchild);
    EXPECT_EQ(grandchild->Level(), 2);
    EXPECT_EQ(root->Count(), 1);
    EXPECT_EQ(root->ConnectionCount(), 1);
    // Root is the grandchild's own ancestor, so the parent link is refused.
    EXPECT_THROW(root->SetParent(grandchild), Exception);
    tree.Select(grandchild, true);
    tree.Select(other, true);

    // Freeing the child frees the grandchild first; other's line and the grandchild's selection go
    // with it, and root loses its parent-link connection.
    delete child;
    EXPECT_EQ(tree.ShapeCount(), 2);
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(root->ConnectionCount(), 0);
    EXPECT_EQ(other->ConnectionCount(), 0);
    EXPECT_EQ(tree.SelectedCount(), 1);
    EXPECT_EQ(tree.ComponentCount(), 2);
    EXPECT_EQ(tree.FindComponent(L"Grandchild"), nullptr);
    TBitmap picture(200, 100);
    // Painting after the free must not reach either freed node.
    tree.PaintTo(picture.Canvas());
}

TEST(Diagram, ExpandingCanBeRefused)
{
    TTree tree(nullptr);
    TTreeNodeShape* node = Node(tree, Rect(0, 0, 10, 10), L"N");
    // The handler turns the request around: asked to collapse, it answers expand, so the node
    // stays expanded.
    tree.OnExpandingCollapsing = [](TObject*, TTreeNodeShape*, bool& prmExpand) { prmExpand = !prmExpand; };
    tree.SetExpanded(node, false);
    EXPECT_TRUE(node->Expanded);
    tree.OnExpandingCollapsing = nullptr;
    tree.SetExpanded(node, false);
    EXPECT_FALSE(node->Expanded);
}

TEST(Diagram, NodesAreDrawnAtTheViewOffsets)
{
    TTree tree(nullptr);
    tree.SetBounds(0, 0, 200, 100);
    TTreeNodeShape* node = Node(tree, Rect(50, 20, 90, 60), L"N");
    node->Brush.Color = clYellow;
    // The node at 50..90 is drawn at 10..50, so x = 30 is inside it and x = 60 shows the
    // background.
    tree.SetHorzOffset(-40);
    TBitmap picture(200, 100);
    tree.PaintTo(picture.Canvas());
    EXPECT_EQ(picture.Canvas().Pixel(30, 40), clYellow);
    EXPECT_EQ(picture.Canvas().Pixel(60, 40), ColorToRGB(clWindow));
    tree.Select(node, false);
    tree.PaintTo(picture.Canvas());
    // Selection replaces the node's yellow brush with the tree's selection colour.
    EXPECT_EQ(picture.Canvas().Pixel(30, 40), ColorToRGB(tree.SelectedColor));
}

TEST(Diagram, WhatTheStepBeforeTheDrawingChangesIsDrawnByThatDrawingAlone)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto* tree = new LayingOutTree(form.get());
    tree->SetParent(form.get());
    form->Show();
    // Waits for the first drawing after Show, so the counts below start from a quiet control.
    ASSERT_TRUE(WaitUntil([&] { return !tree->Steps.empty() && tree->Steps.back() == L"draw"; }));

    const PaintCounter paints;
    tree->Steps.clear();
    tree->LayoutPending = true;
    tree->Invalidate();
    // Ten turns give the deferred repaint, and any repaint the preparation asks for, time to run.
    for (int turn = 0; turn < 10; ++turn)
    {
        Application->ProcessMessages();
    }
    // The step may run again for what it asked for itself; the drawing comes once, after it.
    ASSERT_GE(tree->Steps.size(), 2u);
    EXPECT_EQ(tree->Steps.front(), L"prepare");
    EXPECT_EQ(std::count(tree->Steps.begin(), tree->Steps.end(), L"draw"), 1);
    EXPECT_EQ(tree->Steps.back(), L"draw");
    EXPECT_EQ(paints.Of(*tree), 1) << paints.Summary();
    // The pending layout ran exactly once.
    EXPECT_EQ(tree->HorzOffset(), -10);

    // A drawing now takes the same step first.
    tree->Steps.clear();
    tree->LayoutPending = true;
    // Repaint draws at once, yet still runs the preparation first and moves the view by another
    // 10.
    tree->Repaint();
    ASSERT_FALSE(tree->Steps.empty());
    EXPECT_EQ(tree->Steps.front(), L"prepare");
    EXPECT_EQ(tree->Steps.back(), L"draw");
    EXPECT_EQ(tree->HorzOffset(), -20);
}

TEST(Canvas, AFilledArrowHasItsHeadAtTheEnd)
{
    TBitmap picture(100, 40);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 0, 100, 40));
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clRed;
    canvas.Arrow(true, Point(10, 20), Point(90, 20), 5, 20);
    EXPECT_EQ(canvas.Pixel(30, 20), clBlack); // the shaft
    // The filled head takes the brush colour while the shaft takes the pen colour.
    EXPECT_EQ(canvas.Pixel(78, 21), clRed);   // inside the head
    EXPECT_EQ(canvas.Pixel(30, 24), clWhite); // beside the shaft
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 0, 100, 40));
    canvas.Arrow(false, Point(10, 20), Point(90, 20), 5, 20);
    // Without filling, the inside of the head keeps the white background.
    EXPECT_EQ(canvas.Pixel(78, 21), clWhite);
}
