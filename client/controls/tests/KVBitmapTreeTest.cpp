// The dependency tree: the layout by orientation and alignment, linking cards to parents found
// later (and refusing loops), the kanban lists and counts, and what a card draws.
#include "controls/KVBitmapTree_CMP.h"
#include "testsupport/Artifacts.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace
{
constexpr TDateTime DueDate = 46371; // 15 December 2026

class BitmapTree : public ::testing::Test
{
protected:
    BitmapTree()
    {
        // The 900 by 700 bounds are the view that the scroll-bar test overflows and that the
        // painted bitmaps match in size.
        tree.SetBounds(0, 0, 900, 700);
        tree.SetColor(clWhite);
    }

    // A kanban card; the first card added becomes the root, as the board does it.
    TKVBitmapNode* Kanban(const String& prmId, int prmLevel, TKVBitmapNode* prmParent = nullptr,
                          int prmSeq = 1)
    {
        // Every kanban is a released one-time production card with item ITEM- plus its id and
        // value 12.5, not late, at the level given; with no parent it stays unlinked until
        // DoConnectToParent or a root promotion takes it in.
        TKVBitmapNode* node = tree.AddNode(kvkkProductionOneTime, prmId, prmSeq, L"ITEM-" + prmId, 12.5, L"",
                                           DueDate, false, kvksReleased, prmParent, prmLevel);
        // Only the first node added becomes root, so later cards without a parent stay outside the
        // root's tree, as the LOOSE card in the counting test shows.
        if (tree.Root == nullptr)
        {
            tree.Root = node;
        }
        return node;
    }

    TKVBitmapNode* SalesOrder(const String& prmId, int prmPosition, int prmLevel)
    {
        // A sales order has its position as sequence number, no item, value 0 and status
        // kvksSalesOrder, which the table-line test prints as an empty status column.
        TKVBitmapNode* node = tree.AddNode(kvkkSalesOrder, prmId, prmPosition, L"", 0, L"", DueDate, false,
                                           kvksSalesOrder, nullptr, prmLevel);
        if (tree.Root == nullptr)
        {
            tree.Root = node;
        }
        return node;
    }

    TKVBitmapTree tree{nullptr};
};

// One row of the parametrised layout test: the orientation and alignment to set, and which of
// three equal leaves the parent must line up with.
struct LayoutCase
{
    const char* Name;
    TKVTreeOrientation Orientation;
    TAlignment Alignment;
    int ParentSlot; // the child the parent is level with
    // Lets gtest print the case name instead of the struct's raw bytes in failure messages.
    friend void PrintTo(const LayoutCase& prmCase, std::ostream* prmOut) { *prmOut << prmCase.Name; }
};

class ThreeLeaves : public BitmapTree, public ::testing::WithParamInterface<LayoutCase>
{
};
} // namespace

TEST_F(BitmapTree, NewControlHasItsDefaultsAndOrganisesWithThem)
{
    EXPECT_EQ(tree.HorizontalCellSpace, 30);
    EXPECT_EQ(tree.VerticalCellSpace, 5);
    EXPECT_EQ(tree.TreeOrientation(), kvtoTopBottom);
    EXPECT_EQ(tree.CellAlignment(), taLeftJustify);
    EXPECT_EQ(tree.WidthScrollIncrement(), 50);
    EXPECT_EQ(tree.HeightScrollIncrement(), 50);
    EXPECT_FALSE(tree.LeftPanel()->Visible());
    EXPECT_FALSE(tree.BottomPanel()->Visible());
    EXPECT_EQ(tree.Root, nullptr);
    EXPECT_EQ(tree.ChildCount(), 0);
    EXPECT_EQ(tree.ParentCount(), 0);
    EXPECT_EQ(tree.ChildsList(), L"");
    EXPECT_EQ(tree.ParentsList(), L"");
    tree.Organize(); // an empty tree lays out nothing

    TKVBitmapNode* only = Kanban(L"K1", 0);
    // Adding a node flags a layout as pending, and Organize clears the flag once the cards are
    // placed.
    EXPECT_TRUE(tree.OrganizePending);
    tree.Organize();
    EXPECT_FALSE(tree.OrganizePending);
    // With the defaults of 30 and 5, the card sits at X 5 and Y 30: the vertical space serves as
    // left margin and the horizontal space as top margin.
    EXPECT_EQ(only->X0, 5);
    EXPECT_EQ(only->Y0, 30);
}

TEST_F(BitmapTree, OneCardSitsAtTheBoardsSpacesWithTheCommonCardSize)
{
    tree.HorizontalCellSpace = 30;
    tree.VerticalCellSpace = 20;
    TKVBitmapNode* only = Kanban(L"K1", 0);
    tree.Organize();
    // The same rule with spaces 30 and 20 gives X 20 and Y 30.
    EXPECT_EQ(only->X0, 20);
    EXPECT_EQ(only->Y0, 30);
    // Card width has a floor of 80 pixels, and the height is seven text lines plus 12 pixels, so
    // it follows the font rather than a fixed number.
    EXPECT_GE(tree.CellWidth(), 80);
    EXPECT_EQ(only->X1 - only->X0, tree.CellWidth());
    EXPECT_EQ(tree.CellHeight(), 7 * tree.LineHeight() + 12);
    EXPECT_EQ(only->Y1 - only->Y0, tree.CellHeight());
}

TEST_F(BitmapTree, CardWidthFollowsTheWidestCard)
{
    TKVBitmapNode* root = Kanban(L"K1", 0);
    TKVBitmapNode* wide = Kanban(L"K2", 1, root);
    // One long item widens every card, because all cards share the single CellWidth.
    wide->Item = L"AN ITEM CODE FAR WIDER THAN EIGHTY PIXELS AT ANY FONT SIZE";
    tree.Organize();
    EXPECT_EQ(tree.CellWidth(), tree.NodeContentWidth(*wide));
    EXPECT_GT(tree.CellWidth(), 80);
    EXPECT_EQ(root->X1 - root->X0, tree.CellWidth());
}

TEST_P(ThreeLeaves, ParentFollowsItsChildrenByTheAlignment)
{
    const LayoutCase& c = GetParam();
    tree.HorizontalCellSpace = 30;
    tree.VerticalCellSpace = 20;
    tree.SetTreeOrientation(c.Orientation);
    tree.SetCellAlignment(c.Alignment);
    TKVBitmapNode* parent = Kanban(L"P", 0);
    TKVBitmapNode* leaves[] = {Kanban(L"A", 1, parent), Kanban(L"B", 1, parent), Kanban(L"C", 1, parent)};
    tree.Organize();
    const int cw = tree.CellWidth();
    const int ch = tree.CellHeight();
    for (int i = 0; i < 3; ++i)
    {
        if (c.Orientation == kvtoLeftRight)
        {
            // Left to right, the leaves form a column one card width plus 30 right of the parent,
            // stacked every cell height plus 20; leaf 2 starts at Y 30 + 2 * (ch + 20).
            EXPECT_EQ(leaves[i]->X0, 20 + cw + 30) << i;
            EXPECT_EQ(leaves[i]->Y0, 30 + i * (ch + 20)) << i;
        }
        else
        {
            // Top to bottom, the leaves form a row one cell height plus 20 below the parent,
            // spaced every card width plus 30.
            EXPECT_EQ(leaves[i]->Y0, 30 + ch + 20) << i;
            EXPECT_EQ(leaves[i]->X0, 20 + i * (cw + 30)) << i;
        }
    }
    if (c.Orientation == kvtoLeftRight)
    {
        EXPECT_EQ(parent->X0, 20);
        // Centre lines the parent up with the middle leaf, right justify with the last, left
        // justify with the first.
        EXPECT_EQ(parent->Y0, leaves[c.ParentSlot]->Y0);
    }
    else
    {
        EXPECT_EQ(parent->Y0, 30);
        EXPECT_EQ(parent->X0, leaves[c.ParentSlot]->X0);
    }
}

// The lambda turns each case name into the test's suffix, such as
// ThreeLeaves.ParentFollowsItsChildrenByTheAlignment/TopBottomCenter.
INSTANTIATE_TEST_SUITE_P(BitmapTree, ThreeLeaves,
                         ::testing::Values(LayoutCase{"LeftRightCenter", kvtoLeftRight, taCenter, 1},
                                           LayoutCase{"LeftRightRight", kvtoLeftRight, taRightJustify, 2},
                                           LayoutCase{"LeftRightLeft", kvtoLeftRight, taLeftJustify, 0},
                                           LayoutCase{"TopBottomCenter", kvtoTopBottom, taCenter, 1},
                                           LayoutCase{"TopBottomRight", kvtoTopBottom, taRightJustify, 2}),
                         [](const ::testing::TestParamInfo<LayoutCase>& prmInfo)
                         { return prmInfo.param.Name; });

TEST_F(BitmapTree, DeeperSubtreesPushTheNextSiblingOn)
{
    tree.SetTreeOrientation(kvtoLeftRight);
    TKVBitmapNode* root = Kanban(L"P", 0);
    TKVBitmapNode* a = Kanban(L"A", 1, root);
    Kanban(L"A1", 2, a);
    Kanban(L"A2", 2, a);
    TKVBitmapNode* b = Kanban(L"B", 1, root);
    tree.Organize();
    // A's two leaves take two slots, so B comes in the third.
    EXPECT_EQ(b->Y0, 30 + 2 * (tree.CellHeight() + tree.VerticalCellSpace));
    // Siblings at the same depth share one column, however deep their subtrees are.
    EXPECT_EQ(b->X0, a->X0);
}

TEST_F(BitmapTree, OnlyOrientationAndAlignmentChangesAskForALayout)
{
    // Clears the flag that the added nodes and constructor may have raised, so only the setters
    // below can set it again.
    tree.OrganizePending = false;
    tree.SetTreeOrientation(kvtoTopBottom); // unchanged
    tree.SetCellAlignment(taLeftJustify);   // unchanged
    // A cell space is a plain field write and requests no layout.
    tree.HorizontalCellSpace = 77;
    EXPECT_FALSE(tree.OrganizePending);
    tree.SetCellAlignment(taCenter);
    EXPECT_TRUE(tree.OrganizePending);
    tree.OrganizePending = false;
    tree.SetTreeOrientation(kvtoLeftRight);
    EXPECT_TRUE(tree.OrganizePending);
}

TEST_F(BitmapTree, FindNodeSearchesDepthFirstWithExactIds)
{
    TKVBitmapNode* root = Kanban(L"R", 0);
    TKVBitmapNode* a = Kanban(L"A", 1, root);
    // Two nodes share id X and sequence 2; the one under A is met first in depth-first order.
    TKVBitmapNode* deep = Kanban(L"X", 2, a, 2);
    TKVBitmapNode* later = Kanban(L"X", 1, root, 2);
    EXPECT_EQ(tree.FindNode(root, L"R", 1), root);
    EXPECT_EQ(tree.FindNode(root, L"X", 2), deep);
    // Ids compare case-sensitively.
    EXPECT_EQ(tree.FindNode(root, L"x", 2), nullptr);
    EXPECT_EQ(tree.FindNode(root, L"X", 3), nullptr);
    EXPECT_EQ(tree.FindNode(nullptr, L"X", 2), nullptr);
    // The search only descends from the given start, so A, which is not under later, is not found.
    EXPECT_EQ(tree.FindNode(later, L"A", 1), nullptr);
}

TEST_F(BitmapTree, ConnectingLinksToParentsFoundLaterAndToSalesOrders)
{
    // The first card waits for a parent that is added after it; linking makes the parent the root.
    TKVBitmapNode* child = Kanban(L"K2", 1);
    child->ParentKanbanId = L"K1";
    child->ParentSeqNo = 1;
    TKVBitmapNode* parent = Kanban(L"K1", 0);
    parent->SalesOrderId = L"SO7";
    parent->PositionNumber = 2;
    TKVBitmapNode* order = SalesOrder(L"SO7", 2, -1);
    // No card has id REPL, so this card stays without a parent.
    TKVBitmapNode* lost = Kanban(L"K3", 1);
    lost->ParentKanbanId = L"REPL";
    lost->ParentSeqNo = 1;
    ASSERT_EQ(tree.Root, child);

    // Links each card by ParentKanbanId and ParentSeqNo to a kanban and by SalesOrderId and
    // PositionNumber to a sales order, then moves Root up to the topmost ancestor.
    tree.DoConnectToParent();
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(parent->Parent(), order);
    EXPECT_EQ(lost->Parent(), nullptr);
    EXPECT_EQ(tree.Root, order);
    // The lists follow the levels given: SO7 at -1 lists as a parent, K2 at 1 as a child, K1 at 0
    // in neither.
    EXPECT_EQ(tree.ParentsList(), L"SO7/2;");
    EXPECT_EQ(tree.ChildsList(), L"K2/1;");

    // The card left without parent is laid out as a tree of its own, below the root's tree.
    tree.SetTreeOrientation(kvtoLeftRight);
    tree.Organize();
    // The parentless card starts at the left margin, one vertical space below the bottom of the
    // root's tree.
    EXPECT_EQ(lost->X0, tree.VerticalCellSpace);
    EXPECT_EQ(lost->Y0, std::max({order->Y1, parent->Y1, child->Y1}) + tree.VerticalCellSpace);
}

TEST_F(BitmapTree, LinksThatWouldLoopAreRefusedAndEverythingTerminates)
{
    // Ids from the server can name a kanban as its own ancestor.
    TKVBitmapNode* a = Kanban(L"A", 0);
    a->ParentKanbanId = L"B";
    a->ParentSeqNo = 1;
    TKVBitmapNode* b = Kanban(L"B", 1);
    b->ParentKanbanId = L"A";
    b->ParentSeqNo = 1;
    TKVBitmapNode* self = Kanban(L"S", 1);
    self->ParentKanbanId = L"S";
    self->ParentSeqNo = 1;

    // A is linked to B first; B to A would then close a loop and is refused, as is the self link,
    // so B becomes the root.
    tree.DoConnectToParent();
    EXPECT_EQ(a->Parent(), b);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(self->Parent(), nullptr);
    EXPECT_EQ(tree.Root, b);
    // Organize, the lists, the search and painting must all return on the result; the test only
    // needs them to finish.
    tree.Organize();
    EXPECT_EQ(tree.ChildsList(), L"B/1;");
    EXPECT_EQ(tree.FindNode(tree.Root, L"none", 1), nullptr);
    TBitmap picture(900, 700);
    tree.PaintTo(picture.Canvas());
}

TEST_F(BitmapTree, ListsAndCountsCoverTheNodesReachableFromTheRoot)
{
    // The ancestor, added first, is the root; its level of -1 puts it in the parents list.
    TKVBitmapNode* ancestor = Kanban(L"A", -1);
    TKVBitmapNode* origin = Kanban(L"O", 0, ancestor);
    TKVBitmapNode* k7 = Kanban(L"K7", 1, origin);
    Kanban(L"K9", 2, k7, 3);
    Kanban(L"K8", 1, origin);
    Kanban(L"LOOSE", 1); // never linked
    // Depth-first order: K7, then its child K9 with sequence 3, then K8; LOOSE is unreachable from
    // the root and left out.
    EXPECT_EQ(tree.ChildsList(), L"K7/1;K9/3;K8/1;");
    EXPECT_EQ(tree.ParentsList(), L"A/1;");
    // Children of the origin (2) and of K7 (1); the ancestor's child does not count.
    EXPECT_EQ(tree.ChildCount(), 3);
    EXPECT_EQ(tree.ParentCount(), 1);
}

TEST_F(BitmapTree, CardsColourByLevelAndListThemselvesAsTableLines)
{
    // Colour is chosen by level when the card is added: 0 sky blue, positive white, negative info
    // background.
    EXPECT_EQ(Kanban(L"O", 0)->Brush.Color, clSkyBlue);
    EXPECT_EQ(Kanban(L"D", 1)->Brush.Color, clWhite);
    EXPECT_EQ(Kanban(L"A", -2)->Brush.Color, clInfoBk);

    String header;
    tree.GetTableHeader(header);
    EXPECT_EQ(header, L"Kanban ID\tSequence No. \tDate\tStatus\tValue\tItem\tX\tY");
    TKVBitmapNode* purchase = tree.AddNode(kvkkPurchaseOneTime, L"K5", 2, L"BOLT", 12.5, L"", DueDate, false,
                                           kvksInProcess, nullptr, 1);
    // Set by hand without a layout; they come out as the last two columns.
    purchase->X0 = 20;
    purchase->Y0 = 30;
    String line;
    purchase->GetTableLine(line);
    // The value prints as given and kvksInProcess as In process, all columns separated by tabs.
    EXPECT_EQ(line, L"K5\t2\t" + DateToStr(DueDate) + L"\tIn process\t12.5\tBOLT\t20\t30");
    // A sales order: no status, no quantity, no item.
    SalesOrder(L"SO1", 3, -1)->GetTableLine(line);
    // The sales order has value 0 and, never laid out, position 0 0.
    EXPECT_EQ(line, L"SO1\t3\t" + DateToStr(DueDate) + L"\t\t0\t\t0\t0");
}

TEST_F(BitmapTree, DrawsStatusBoxLateMarkAndArrowsButNoCentreLines)
{
    tree.SetTreeOrientation(kvtoLeftRight);
    tree.SetCellAlignment(taCenter);
    TKVBitmapNode* parent = Kanban(L"P", 0);
    // This card is late; the second one is not, so only the first may get the red mark.
    TKVBitmapNode* first = tree.AddNode(kvkkPurchaseOneTime, L"K5", 2, L"BOLT", 12.5, L"", DueDate, true,
                                        kvksInProcess, parent, 1);
    TKVBitmapNode* second = Kanban(L"K6", 1, parent);
    TBitmap picture(900, 700);
    tree.PaintTo(picture.Canvas());
    SaveArtifactPng(picture, "KVBitmapTree.png");
    const TCanvas& canvas = picture.Canvas();

    // The status box: left of its centred text, in the purchase in-process colour.
    const int boxTop = first->Y0 + 4 + 6 * tree.LineHeight() + 6;
    EXPECT_EQ(canvas.Pixel(first->X0 + 6, boxTop + 3), KanbanStatusColor(kvksInProcess, kvkkPurchaseOneTime));
    // The late mark around the top right corner, outside the card.
    EXPECT_EQ(canvas.Pixel(first->X1 + 5, first->Y0 - 1), clRed);
    EXPECT_NE(canvas.Pixel(second->X1 + 5, second->Y0 - 1), clRed);
    // The kanban card ends with its content.
    EXPECT_EQ(first->Y1 - first->Y0, tree.CellHeight());

    // The arrow runs from the child's left edge to the parent's right edge; near the child it is
    // almost at the child's height, where a centre-to-centre line would be much nearer the parent's.
    const int px = parent->X1;
    const int py = (parent->Y0 + parent->Y1) / 2;
    const int cx = first->X0;
    const int cy = (first->Y0 + first->Y1) / 2;
    const int x = cx - 3;
    // The line from the parent's right-middle to the child's left-middle, evaluated 3 pixels left
    // of the child.
    const int arrowY = py + (cy - py) * (x - px) / (cx - px);
    // The same x on a line between the two card centres.
    const int centreY = py + (cy - py) * (x - (parent->X0 + parent->X1) / 2) /
                                 ((first->X0 + first->X1) / 2 - (parent->X0 + parent->X1) / 2);
    // Unless the two heights differ by more than 4 pixels, the checks below could not tell the
    // lines apart.
    ASSERT_GT(std::abs(arrowY - centreY), 4);
    // Looks one pixel above and below to allow for rounding in the drawn line.
    auto blackNear = [&](int prmY)
    {
        for (int y = prmY - 1; y <= prmY + 1; ++y)
        {
            if (canvas.Pixel(x, y) == clBlack)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(blackNear(arrowY));
    EXPECT_FALSE(blackNear(centreY));
}

TEST_F(BitmapTree, ScrollBarsShowOnlyForATreeLargerThanTheView)
{
    // Unowned bars handed to the tree, which shows and sizes them during Organize.
    TScrollBar vertical(nullptr);
    vertical.SetKind(sbVertical);
    TScrollBar horizontal(nullptr);
    tree.SetVertiScrollBar(&vertical);
    tree.SetHorizScrollBar(&horizontal);
    tree.SetTreeOrientation(kvtoLeftRight);
    TKVBitmapNode* root = Kanban(L"R", 0);
    tree.Organize();
    EXPECT_FALSE(vertical.Visible());
    EXPECT_FALSE(horizontal.Visible());
    EXPECT_EQ(tree.VertOffset(), 0);

    // Twenty leaves stand far below the 700 pixels of the view, two columns fit across it.
    for (int i = 0; i < 20; ++i)
    {
        Kanban(L"L" + std::to_wstring(i), 1, root);
    }
    tree.Organize();
    int bottom = 0;
    for (int i = 0; i < tree.ShapeCount(); ++i)
    {
        bottom = std::max(bottom, tree.Shapes(i)->Y1);
    }
    // Guards that the leaves really reach past the view, otherwise the checks below would test
    // nothing.
    ASSERT_GT(bottom + 30, tree.PlotHeight());
    EXPECT_TRUE(vertical.Visible());
    EXPECT_EQ(vertical.Min(), 1);
    EXPECT_EQ(vertical.PageSize(), tree.PlotHeight() / 50);
    // The range counts 50-pixel steps of the bottom plus 30; a bottom of 1470 would give a Max of
    // 30.
    EXPECT_EQ(vertical.Max(), (bottom + 30) / 50);
    EXPECT_FALSE(horizontal.Visible());
    // Detaches the bars before these locals are destroyed, so the fixture's tree no longer points
    // at them.
    tree.SetVertiScrollBar(nullptr);
    tree.SetHorizScrollBar(nullptr);
}
