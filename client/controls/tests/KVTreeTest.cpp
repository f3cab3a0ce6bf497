// The board graph control base: scrolling by whole columns and rows, the refused setters, the hint
// delay and paging a node into view.
#include "controls/KVHintWindow_CMP.h"
#include "controls/KVTree_CMP.h"
#include "vcl/controls/Mouse.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class TestNode : public TKVTreeNodeShape
{
public:
    // The node's corners come straight from the rectangle, so hit tests and scrolling see exactly
    // those bounds.
    TestNode(TTree* prmTree, TRect prmBounds) : TKVTreeNodeShape(prmTree)
    {
        SetTree(prmTree);
        X0 = prmBounds.Left;
        Y0 = prmBounds.Top;
        X1 = prmBounds.Right;
        Y1 = prmBounds.Bottom;
    }
    void GetTableLine(String& prmLine) override { prmLine = Code(); }
};

class TestTree : public TKVTree
{
public:
    // A 400 x 300 tree whose grid draws nothing. It counts each ScrollBarScroll before passing it
    // to the base, so a test can see how many scroll moves a call made.
    TestTree() : TKVTree(nullptr) { SetBounds(0, 0, 400, 300); }
    void DrawGrid(TCanvas&) override {}
    void GetTableHeader(String& prmHeader) override { prmHeader = L"Code"; }
    void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) override
    {
        ++Scrolls;
        TKVTree::ScrollBarScroll(Sender, ScrollCode, ScrollPos);
    }
    int Scrolls = 0;
};

struct ScrollCase
{
    TScrollBarKind Kind;
    int Position;
    int ExpectedPosition;
    int ExpectedOffset;
};

class ScrollPositions : public ::testing::TestWithParam<ScrollCase>
{
};
} // namespace

TEST_P(ScrollPositions, MoveTheViewByWholeStepsUpToTheLastPage)
{
    const ScrollCase& c = GetParam();
    TestTree tree;
    tree.SetWidthScrollIncrement(90);
    tree.SetHeightScrollIncrement(60);
    TScrollBar bar(nullptr);
    bar.SetKind(c.Kind);
    bar.SetPageSize(4);
    bar.SetParams(1, 1, 10);
    if (c.Kind == sbHorizontal)
    {
        tree.SetHorizScrollBar(&bar);
    }
    else
    {
        tree.SetVertiScrollBar(&bar);
    }
    // A track to position p moves the view by p - 1 whole increments: 3 gives -2 x 90 = -180. With
    // a page of 4 the highest position is 10 - 4 + 1 = 7, so 9 and 10 are pulled back to 7 (-540
    // across, -360 down), and the other offset stays 0.
    bar.Scroll(scTrack, c.Position);
    EXPECT_EQ(bar.Position(), c.ExpectedPosition);
    EXPECT_EQ(c.Kind == sbHorizontal ? tree.HorzOffset() : tree.VertOffset(), c.ExpectedOffset);
    EXPECT_EQ(c.Kind == sbHorizontal ? tree.VertOffset() : tree.HorzOffset(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    KVTree, ScrollPositions,
    ::testing::Values(ScrollCase{sbHorizontal, 1, 1, 0}, ScrollCase{sbHorizontal, 3, 3, -180},
                      ScrollCase{sbHorizontal, 7, 7, -540},
                      // Past Max - PageSize + 1 = 7: pulled back.
                      ScrollCase{sbHorizontal, 9, 7, -540}, ScrollCase{sbVertical, 1, 1, 0},
                      ScrollCase{sbVertical, 2, 2, -60}, ScrollCase{sbVertical, 10, 7, -360}),
    [](const ::testing::TestParamInfo<ScrollCase>& prmInfo)
    {
        // Names each case from its bar kind and target, such as HorizontalTo9.
        return std::string(prmInfo.param.Kind == sbHorizontal ? "Horizontal" : "Vertical") + "To" +
               std::to_string(prmInfo.param.Position);
    });

TEST(KVTree, SettersRefuseZeroAndBelowAndKeepTheOldValue)
{
    struct Setter
    {
        std::function<void(TKVTree&, int)> Set;
        std::function<int(const TKVTree&)> Get;
        const wchar_t* Text;
    };
    const Setter setters[] = {
        {[](TKVTree& t, int v) { t.SetWidthScrollIncrement(v); },
         [](const TKVTree& t) { return t.WidthScrollIncrement(); }, L"Invalid WidthScrollIncrement"},
        {[](TKVTree& t, int v) { t.SetHeightScrollIncrement(v); },
         [](const TKVTree& t) { return t.HeightScrollIncrement(); }, L"Invalid HeightScrollIncrement"},
        {[](TKVTree& t, int v) { t.SetHorizon(v); }, [](const TKVTree& t) { return t.Horizon(); },
         L"Invalid Horizon"},
    };
    for (const Setter& setter : setters)
    {
        TestTree tree;
        // Each setter first takes 7. Then 0 and -1 must each throw its own message and leave 7 in
        // place.
        setter.Set(tree, 7);
        for (int refused : {0, -1})
        {
            try
            {
                setter.Set(tree, refused);
                ADD_FAILURE() << "accepted " << refused;
            }
            catch (const Exception& e)
            {
                EXPECT_EQ(e.Message(), setter.Text);
            }
            EXPECT_EQ(setter.Get(tree), 7);
        }
    }
}

class KVTreeHint : public ::testing::Test
{
protected:
    // One node at (100, 100)-(160, 130); the rest of the 400 x 300 tree is empty space.
    KVTreeHint() { node_ = new TestNode(&tree_, Rect(100, 100, 160, 130)); }
    // Clears the mouse position forced by TimerFiresAt, so later tests see the real cursor.
    ~KVTreeHint() override { SetMouseCursorPosForTesting(std::nullopt); }

    TTimer& Timer() { return *tree_.HintTimerControl(); }
    bool HintShown() { return tree_.HintWindow()->Visible(); }
    // The timer's event with the mouse over a point of the tree.
    void TimerFiresAt(int prmX, int prmY)
    {
        // The cursor is forced to the point, converted to screen coordinates, and the timer event
        // is called directly instead of waiting.
        SetMouseCursorPosForTesting(tree_.ClientToScreen(Point(prmX, prmY)));
        tree_.HintTimer(&Timer());
    }

    TestTree tree_;
    TestNode* node_;
};

TEST_F(KVTreeHint, WaitsWithinOneNodeAndRestartsOverEmptySpace)
{
    node_->SetCode(L"K-100");
    node_->SetDate(46371);
    // The idle interval is 1000 ms, and entering a node restarts the timer at 500 ms.
    EXPECT_EQ(Timer().Interval(), 1000u);
    tree_.TrackHint(110, 110);
    EXPECT_EQ(tree_.HintShape(), node_);
    EXPECT_TRUE(Timer().Enabled());
    EXPECT_EQ(Timer().Interval(), 500u);

    TimerFiresAt(110, 110);
    EXPECT_TRUE(HintShown());
    EXPECT_FALSE(Timer().Enabled());
    // The hint is the node's code, a space, and its date as DateToStr text.
    EXPECT_EQ(tree_.Hint(), L"K-100 " + DateToStr(46371));

    // Within the same node nothing restarts: the hint stays and the timer stays off.
    tree_.TrackHint(150, 120);
    EXPECT_TRUE(HintShown());
    EXPECT_FALSE(Timer().Enabled());

    // Empty space hides the hint and starts the 500 ms delay again.
    tree_.TrackHint(300, 200);
    EXPECT_EQ(tree_.HintShape(), nullptr);
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(Timer().Enabled());
    EXPECT_EQ(Timer().Interval(), 500u);
    TimerFiresAt(300, 200);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(tree_.Hint(), L"");

    // Outside the control the timer stops.
    tree_.TrackHint(110, 110);
    // x 500 lies past the tree's 400-pixel width, so the cursor is outside when the timer fires.
    TimerFiresAt(500, 110);
    EXPECT_FALSE(Timer().Enabled());
    EXPECT_FALSE(HintShown());
}

TEST_F(KVTreeHint, ShowHintOffHidesAtOnceAndStopsTracking)
{
    node_->SetCode(L"K-100");
    tree_.TrackHint(110, 110);
    TimerFiresAt(110, 110);
    ASSERT_TRUE(HintShown());
    // Turning hints off hides the shown hint and stops the timer at once, and later tracking does
    // not restart it.
    tree_.SetShowHint(false);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(Timer().Enabled());
    tree_.TrackHint(300, 200);
    EXPECT_FALSE(Timer().Enabled());
}

TEST_F(KVTreeHint, TheVisibleLeftPanelHidesTheNodesUnderIt)
{
    auto* under = new TestNode(&tree_, Rect(0, 100, 40, 130));
    // x 20 is on the left panel, so the node there is not found while the panel shows. With the
    // panel hidden, the same node is found at x 0.
    tree_.TrackHint(20, 110);
    EXPECT_EQ(tree_.HintShape(), nullptr);
    tree_.LeftPanel()->SetVisible(false);
    tree_.TrackHint(0, 110);
    EXPECT_EQ(tree_.HintShape(), under);
    // Below the plot (over the bottom panel) nothing is looked up.
    tree_.TrackHint(110, tree_.PlotHeight() + 1);
    EXPECT_EQ(tree_.HintShape(), nullptr);
}

TEST(KVTree, ScrollIntoViewEndsWhenTheBarsStopMoving)
{
    struct Case
    {
        int NodeX;
        int ExpectedPosition;
        int ExpectedOffset;
    };
    // Columns of 90 pixels, a page of 3, positions up to 8 of 10.
    const Case cases[] = {{200, 1, 0}, {700, 7, -540}, {5000, 8, -630}};
    // The highest position is 10 - 3 + 1 = 8. A node at x 200 is already in view and nothing
    // moves. At 700 the bar goes to 7 (-6 x 90 = -540), and at 5000 it stops at 8 (-630).
    for (const Case& c : cases)
    {
        TestTree tree;
        tree.SetWidthScrollIncrement(90);
        tree.SetHeightScrollIncrement(60);
        TScrollBar horizontal(nullptr);
        horizontal.SetPageSize(3);
        horizontal.SetParams(1, 1, 10);
        tree.SetHorizScrollBar(&horizontal);
        TestNode node(&tree, Rect(c.NodeX, 50, c.NodeX + 60, 80));
        tree.ScrollIntoView(&node);
        EXPECT_EQ(horizontal.Position(), c.ExpectedPosition) << c.NodeX;
        EXPECT_EQ(tree.HorzOffset(), c.ExpectedOffset) << c.NodeX;
        EXPECT_EQ(tree.VertOffset(), 0);
    }
    TestTree tree;
    // A null node must not throw.
    tree.ScrollIntoView(nullptr);
}

TEST(KVTree, ScrollIntoViewMovesOnceHoweverFarDownTheNodeIs)
{
    // Rows of 60 pixels, a page of 4 rows, 1,000 rows; the plot is 270 high above the bottom panel.
    TestTree tree;
    tree.SetWidthScrollIncrement(90);
    tree.SetHeightScrollIncrement(60);
    TScrollBar vertical(nullptr);
    vertical.SetKind(sbVertical);
    vertical.SetPageSize(4);
    vertical.SetParams(1, 1, 1000);
    tree.SetVertiScrollBar(&vertical);
    TestNode node(&tree, Rect(100, 54000, 160, 54030));
    tree.ScrollIntoView(&node);
    // The place paging would have reached, 224 pages down, in one move.
    EXPECT_EQ(vertical.Position(), 897);
    // The node's top, 54000, lies in row 900 of 60 pixels. The bar goes straight to 897, giving an
    // offset of -(897 - 1) x 60 = -53760, which is (897 - 1) / 4 = 224 pages.
    EXPECT_EQ(tree.VertOffset(), -53760);
    // One ScrollBarScroll call shows the bar moved once rather than page by page.
    EXPECT_EQ(tree.Scrolls, 1);
    // Back up to a node above the view, again in one move.
    TestNode above(&tree, Rect(100, 600, 160, 630));
    tree.ScrollIntoView(&above);
    // The way back need only bring rows 600 to 630 inside the plot. Any such position passes, but
    // it must take a single further scroll.
    EXPECT_LE(-tree.VertOffset(), 600);
    EXPECT_GE(-tree.VertOffset() + tree.PlotHeight(), 630);
    EXPECT_EQ(tree.Scrolls, 2);
}

TEST(KVHintWindow, HoldsItsControlAtTwoTwo)
{
    TKVHintWindow window(nullptr);
    const TRect plain = window.CalcHintRect(2000, L"Line 1\nLine 2", nullptr);
    EXPECT_GT(plain.Width(), 0);
    TPanel panel(nullptr);
    panel.SetBounds(30, 30, 300, 40);
    window.SetControl(&panel);
    const TRect r = window.CalcHintRect(2000, L"x", nullptr);
    // With a control set, the hint size is the control's 300 x 40 plus 5 in each direction,
    // whatever the text.
    EXPECT_EQ(r.Width(), 305);
    EXPECT_EQ(r.Height(), 45);
    window.ActivateHint(Rect(100, 100, 405, 145), L"x");
    EXPECT_EQ(panel.Parent(), &window);
    // Once shown, the window holds the panel as its child at (2, 2), keeping its size.
    EXPECT_EQ(panel.BoundsRect(), Rect(2, 2, 302, 42));
    EXPECT_TRUE(window.Visible());
    window.ReleaseHandle();
    EXPECT_FALSE(window.Visible());
    panel.SetParent(nullptr);
}
