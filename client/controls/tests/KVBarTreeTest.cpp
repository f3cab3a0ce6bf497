// The capacity bar chart: its scale, the stacked geometry with and without a move bar, moving
// the move bar (capping, dropping, dragging), keyboard navigation, picking a bar of a column, and
// the picture.
#include "controls/KVBarTree_CMP.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/controls/ControlTypes.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

namespace
{
// Fill places day i of a table at Day0 + i, so a test's day indices become dates by adding them to
// this serial.
constexpr TDateTime Day0 = 46371; // 15 December 2026

// Exposes the protected mouse and key handlers, so the tests can press, drag, release and step
// with arrows without a window or real input.
class TestChart : public TKVBarTree
{
public:
    TestChart() : TKVBarTree(nullptr) {}
    using TKVBarTree::KeyDown;
    using TKVBarTree::MouseDown;
    using TKVBarTree::MouseMove;
    using TKVBarTree::MouseUp;
};

// One day's four bar values in hours, plus the completed parts of its one-time and replenishment
// bars, which default to nothing.
struct DayValues
{
    double Replenishment;
    double OneTime;
    double Share;
    double Total;
    double OneTimeCompleted = 0;
    double ReplenishmentCompleted = 0;
};

// A chart of the given days from Day0; plot height prmPlot (the bottom panel is 30 pixels high).
void Fill(TKVBarTree& prmChart, const std::vector<DayValues>& prmDays, int prmPlot = 80, int prmWidth = 900)
{
    // The control is plot + 30 pixels high because the bottom panel takes 30; with the defaults,
    // 80 + 30 = 110.
    prmChart.SetBounds(0, 0, prmWidth, prmPlot + 30);
    prmChart.SetStartDate(Day0);
    // The horizon is the number of days, so an empty list would make SetHorizon raise for a
    // horizon of 0.
    prmChart.SetHorizon(static_cast<int>(prmDays.size()));
    for (size_t i = 0; i < prmDays.size(); ++i)
    {
        const DayValues& d = prmDays[i];
        const TDateTime date = Day0 + static_cast<double>(i);
        // Every day gets all four bars, zero values included, so OneTimeBar(i),
        // ReplenishmentBar(i) and the share and total lists can be indexed by day for each day.
        prmChart.AddReplenishmentBar(date, d.Replenishment, d.ReplenishmentCompleted, 1, nullptr);
        prmChart.AddOneTimeBar(date, d.OneTime, d.OneTimeCompleted, 1, nullptr);
        prmChart.AddReplenishmentShareBar(date, d.Share, 1, nullptr);
        prmChart.AddTotalCapacityBar(date, d.Total, 1, nullptr);
    }
    // One layout up front gives the scale and the bar bounds the assertions read; tests that later
    // change the move bar call Organize again.
    prmChart.Organize();
}

// The cases of a table are named by their Name.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& prmInfo)
{
    // gtest appends the returned text to the test name, so each Name in a table must be unique and
    // made only of letters, digits and underscores.
    return prmInfo.param.Name;
}

// The bar's corners as one TRect, so a whole rectangle is checked in a single expectation.
TRect BoundsOf(const TKVBarNode* prmBar)
{
    return Rect(prmBar->X0, prmBar->Y0, prmBar->X1, prmBar->Y1);
}

struct ScaleCase
{
    const char* Name;
    DayValues Day;
    int Plot;
    double Max;
    double Increment;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const ScaleCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.Name;
}

class BarChartScale : public ::testing::TestWithParam<ScaleCase>
{
};
} // namespace

// Largest stack = one-time + the higher of replenishment and share.
TEST_P(BarChartScale, RoundsTheLargestStackAndItsStep)
{
    const ScaleCase& c = GetParam();
    TestChart chart;
    // The second day is all zero, so only the case's day sets the scale.
    Fill(chart, {c.Day, {0, 0, 0, 0}}, c.Plot);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Min, 0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Max, c.Max);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Increment, c.Increment);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarChartScale,
                         ::testing::Values(ScaleCase{"stack37_5", {5, 30, 7.5, 20}, 337, 50, 10},
                                           ScaleCase{"total123_4", {0, 0, 0, 123.4}, 337, 162, 30},
                                           ScaleCase{"allZero", {0, 0, 0, 0}, 337, 12, 2},
                                           ScaleCase{"exactly40", {0, 40, 0, 0}, 337, 50, 10},
                                           ScaleCase{"fortyAndAHalf", {10, 30.5, 0, 0}, 337, 50.5, 10},
                                           ScaleCase{"lowPlot", {0, 0, 37.5, 0}, 60, 80, 40}),
                         CaseName<ScaleCase>);

TEST(BarChartLayout, StacksTheOneTimeBarAndGivesItsTopToTheMoveBar)
{
    // An 80-pixel plot with a largest stack of 40 gives the scale 0..80: y = 80 - value.
    TestChart chart;
    // Day 1 has replenishment 10, one-time 20, share 20, total 30 and 4 completed one-time hours;
    // its largest stack is 20 + max(10, 20) = 40.
    Fill(chart, {{0, 0, 0, 0}, {10, 20, 20, 30, 4, 0}});
    ASSERT_DOUBLE_EQ(chart.LeftAxis().Max, 80);
    const TKVBarNode* oneTime = chart.OneTimeBar(1);
    // Columns are 70 pixels wide from x 80, so day 1 spans 150..220 and its narrow bars 160..170;
    // the one-time bar starts at y 80 - 20 = 60 and rises 20 to y 40.
    EXPECT_EQ(BoundsOf(oneTime), Rect(160, 40, 170, 60)); // on the share of 20, not the replenishment of 10
    EXPECT_EQ(oneTime->CompletedHeight, 4);
    // The replenishment bar stands alone on the baseline: 10 hours give y 70..80.
    EXPECT_EQ(BoundsOf(chart.ReplenishmentBar(1)), Rect(160, 70, 170, 80));
    // The share bar fills the whole column width.
    EXPECT_EQ(BoundsOf(static_cast<TKVBarNode*>(chart.ReplenishmentShareBars[1])), Rect(150, 60, 220, 80));
    // The total of 30 puts its line at y 50, drawn as a mark two pixels high above it.
    EXPECT_EQ(BoundsOf(static_cast<TKVBarNode*>(chart.TotalCapacityBars[1])), Rect(150, 48, 220, 50));

    // Five hours are five pixels: the move bar grows upwards to a grip, its foot where the rest of
    // the day's bar begins.
    chart.SetMoveBar(true, Day0 + 1, 5);
    chart.Organize();
    ASSERT_TRUE(chart.HasMoveBar());
    // Eight pixels tall for five hours; its foot at y 45 is the top of the 15 hours left to the
    // one-time bar.
    EXPECT_EQ(BoundsOf(chart.MoveBar()), Rect(160, 37, 170, 45));
    // The one-time bar shrinks by the five hours taken; the replenishment bar beside it stays as
    // it was.
    EXPECT_EQ(BoundsOf(oneTime), Rect(160, 45, 170, 60));
    EXPECT_EQ(BoundsOf(chart.ReplenishmentBar(1)), Rect(160, 70, 170, 80));

    // Drawn first, found last: marks, shares, the move bar, one-time bars, replenishment bars.
    EXPECT_EQ(static_cast<TKVBarNode*>(chart.Shapes(0))->Kind, bkTotalCapacity);
    EXPECT_EQ(static_cast<TKVBarNode*>(chart.Shapes(chart.ShapeCount() - 1))->Kind, bkReplenishment);

    String line;
    chart.OneTimeBar(1)->GetTableLine(line);
    // 165 and 52 are the bar's centre after the move bar took its top: (160 + 170) / 2 and (45 +
    // 60) / 2 rounded down.
    EXPECT_EQ(line, DateToStr(Day0 + 1) + L"\t1\t" + DateToStr(Day0 + 1) + L"\t1\t20\t165\t52\t1");
}

TEST(BarChartLayout, AReplenishmentMoveBarTakesTheTopOfTheReplenishmentBar)
{
    TestChart chart;
    // One-time 5 over replenishment 30 is a stack of 35, and the scale is again 0..80, one pixel
    // per hour.
    Fill(chart, {{30, 5, 0, 40}});
    chart.SetMoveBar(false, Day0, 10);
    chart.Organize();
    // Ten of the replenishment bar's 30 hours move: the 20 left take y 60..80 and the move bar
    // sits just above, at 50..60.
    EXPECT_EQ(BoundsOf(chart.MoveBar()), Rect(90, 50, 100, 60));
    EXPECT_EQ(BoundsOf(chart.ReplenishmentBar(0)), Rect(90, 60, 100, 80));
}

TEST(BarChartMoveBar, AFewHoursOnAScaleOfHundredsCanStillBeGrabbed)
{
    // A scale of 640 hours on a 240-pixel plot: two hours are less than a pixel.
    TestChart chart;
    Fill(chart, {{200, 40, 0, 480}, {0, 0, 0, 480}}, 240);
    chart.SetMoveBar(true, Day0, 2);
    chart.Organize();
    const TKVBarNode* bar = chart.MoveBar();
    ASSERT_TRUE(bar->Visible());
    // Two hours would be under a pixel here, yet the bar is at least 8 pixels high.
    EXPECT_GE(bar->Y1 - bar->Y0, 8);
    EXPECT_EQ(bar->Y1, chart.OneTimeBar(0)->Y0) << "it stands on what is left of the day";
    // A press two pixels below the top, mid-width, starts a drag; the release on the same spot
    // ends it so no drag stays open.
    chart.MouseDown(mbLeft, {ssLeft}, (bar->X0 + bar->X1) / 2, bar->Y0 + 2);
    EXPECT_TRUE(chart.Dragging());
    chart.MouseUp(mbLeft, {}, (bar->X0 + bar->X1) / 2, bar->Y0 + 2);
}

TEST(BarChartAxis, LabelsEveryStepAboveItsLineAndTheScalesEndAtItsLine)
{
    struct Case
    {
        const char* Name;
        DayValues Day;
        int Plot;
        std::vector<String> Texts;
    };
    const Case cases[] = {
        // A scale of 0..53 by 10, as the demo's week: 50h would be written 7 pixels below 53h, into
        // it, so only the end is written.
        {"endCloseToTheLastStep", {0, 40, 0, 0}, 240, {L"0h", L"10h", L"20h", L"30h", L"40h", L"53h"}},
        {"endOnAStep", {5, 30, 7.5, 20}, 337, {L"0h", L"10h", L"20h", L"30h", L"40h", L"50h"}},
        // 150h is written 18 pixels below 162h: room for both.
        {"endOfAStepOfItsOwn",
         {0, 0, 0, 123.4},
         337,
         {L"0h", L"30h", L"60h", L"90h", L"120h", L"150h", L"162h"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestChart chart;
        Fill(chart, {c.Day, {0, 0, 0, 0}}, c.Plot);
        const TKVAxisInfos& axis = chart.LeftAxis();
        const auto labels = chart.LeftAxisLabels();
        std::vector<String> texts;
        for (std::size_t i = 0; i < labels.size(); ++i)
        {
            const TKVAxisLabel& label = labels[i];
            texts.push_back(label.Text);
            const bool end = i + 1 == labels.size();
            // One label per step from Min, the last one for Max.
            const int line =
                chart.ValueToY(end ? axis.Max : axis.Min + axis.Increment * static_cast<double>(i));
            // A step label's top is 7 pixels above its line, so the text sits over the line; the
            // end label's top is on its line.
            EXPECT_EQ(label.Bounds.Top, end ? line : line - 7) << label.Text;
            // Labels are right-aligned 6 pixels inside the left panel.
            EXPECT_EQ(label.Bounds.Right, chart.LeftPanel()->Width() - 6) << label.Text;
            EXPECT_GT(label.Bounds.Height(), 0) << label.Text;
            if (i > 0)
            {
                // Each label lies wholly above the one before it, so no two texts overlap.
                EXPECT_LE(label.Bounds.Bottom, labels[i - 1].Bounds.Top)
                    << label.Text << " over " << labels[i - 1].Text;
            }
        }
        EXPECT_EQ(texts, c.Texts);
        EXPECT_EQ(labels.back().Bounds.Top, 0) << "the end at the plot's top";
    }
    TestChart empty;
    // No labels exist until the first layout has run.
    EXPECT_TRUE(empty.LeftAxisLabels().empty()) << "none before the first layout";
}

// Seven days in a chart of 548 pixels, as the leveling board of 700 x 500 with its legend: 6.7
// columns in view. A date is written whole or not at all, and every date is written at some
// position of the scroll bar.
TEST(BarChartAxis, EachDateIsWrittenWholeAndTheScrollReachesTheLast)
{
    TestChart chart;
    TScrollBar bar(nullptr);
    // The bar is attached before Fill, so the layout and UpdateScrollBars set it up.
    chart.SetHorizScrollBar(&bar);
    Fill(chart, std::vector<DayValues>(7, {1, 1, 1, 1}), 240, 548);
    chart.UpdateScrollBars();
    ASSERT_TRUE(bar.Enabled());
    const int panel = chart.BottomPanel()->Width();
    // The bottom panel is the width less the 80-pixel left panel and 4 more pixels: 464, room for
    // about 6.6 columns of 70.
    ASSERT_EQ(panel, 548 - 80 - 4);
    std::set<String> written;
    // Every position from 1 to Max is reached through the bar's OnScroll, as dragging the thumb
    // would.
    for (int position = 1; position <= bar.Max(); ++position)
    {
        SCOPED_TRACE(position);
        int scrolled = position;
        bar.OnScroll(&bar, scPosition, scrolled);
        for (const TKVAxisLabel& label : chart.BottomAxisLabels())
        {
            // Each written date lies inside the panel: past its left edge and not beyond its right
            // one.
            EXPECT_GT(label.Bounds.Left, 0) << label.Text;
            EXPECT_LE(label.Bounds.Right, panel) << label.Text;
            // Under its own column.
            const TDateTime day =
                chart.XToDate(chart.LeftPanel()->Width() + (label.Bounds.Left + label.Bounds.Right) / 2);
            EXPECT_EQ(label.Text, DateToStr(day));
            written.insert(label.Text);
        }
        if (position == 1)
        {
            // At the first position the seventh column is cut, so day index 5 is the last one
            // written.
            EXPECT_EQ(chart.BottomAxisLabels().back().Text, DateToStr(Day0 + 5))
                << "the last day's column is cut";
        }
    }
    // Over all positions each of the seven dates is written at least once.
    EXPECT_EQ(written.size(), 7u);
    EXPECT_EQ(chart.BottomAxisLabels().back().Text, DateToStr(Day0 + 6)) << "at the end of the scroll";
    // The local scroll bar is detached while both objects still exist.
    chart.SetHorizScrollBar(nullptr);
}

TEST(BarChartMoveBar, IsCappedAtTheDaysBarAndRemovedAtZero)
{
    TestChart chart;
    Fill(chart, {{10, 20, 0, 30}, {10, 0, 0, 30}});
    chart.SetMoveBar(true, Day0, 99);
    ASSERT_TRUE(chart.HasMoveBar());
    // Asking for 99 hours gives only the day's 20 one-time hours.
    EXPECT_DOUBLE_EQ(chart.MoveBar()->Value, 20);
    EXPECT_EQ(chart.MoveBar()->Kind, bkOneTimeMove);

    // Capped to nothing on a day without one-time work: removed, and the layout is sound.
    chart.SetMoveBar(true, Day0 + 1, 5);
    // Day 1 has no one-time hours, so the capped bar would be empty and is dropped instead.
    EXPECT_FALSE(chart.HasMoveBar());

    chart.SetMoveBar(true, Day0, 5);
    // Passing false with -1 hours takes the move bar away.
    chart.SetMoveBar(false, 0, -1);
    EXPECT_FALSE(chart.HasMoveBar());
}

TEST(BarChartMoveBar, ABarWhoseDayEmptiedIsLeftOutOfTheLayoutInsteadOfThrowing)
{
    TestChart chart;
    Fill(chart, {{0, 20, 0, 30}, {0, 10, 0, 30}});
    // The move bar takes all 20 of day 0's one-time hours.
    chart.SetMoveBar(true, Day0, 20);
    chart.Organize();
    // The whole day is dragged away; the bar stays on the emptied day until the owner reloads.
    chart.MouseDown(mbLeft, {ssLeft}, chart.MoveBar()->X0 + 5, chart.MoveBar()->Y0 + 2);
    ASSERT_TRUE(chart.Dragging());
    // Releasing at x 165 drops onto column 1 (150..220).
    chart.MouseUp(mbLeft, {}, 165, 30);
    ASSERT_TRUE(chart.HasMoveBar());
    EXPECT_DOUBLE_EQ(chart.OneTimeBar(0)->Value, 0);
    TBitmap picture(900, 110);
    EXPECT_NO_THROW(chart.PaintTo(picture.Canvas()));
    // After the paint the bar on the emptied day is not laid out and stays invisible.
    EXPECT_FALSE(chart.MoveBar()->Visible());
    // Forces the layout to run inside the drawing as well, which must not raise either.
    chart.OrganizePending = true;
    EXPECT_NO_THROW(chart.PaintTo(picture.Canvas()));
}

namespace
{
// Accept is the owner's answer, InvalidMove whether the "Invalid move." message is expected,
// OwnerAsked whether OnDropBar runs, and FromValue and ToValue the one-time hours of the two days
// after the drop.
struct DropCase
{
    const char* Name;
    int Target; // day index of the drop
    bool Accept;
    bool InvalidMove;
    bool OwnerAsked;
    double FromValue;
    double ToValue;
};

void PrintTo(const DropCase& prmCase, std::ostream* prmOut)
{
    *prmOut << prmCase.Name;
}

class BarChartDrop : public ::testing::TestWithParam<DropCase>
{
};
} // namespace

TEST_P(BarChartDrop, MovesTheValueOnlyForAnAcceptedMoveToAnotherDay)
{
    const DropCase& c = GetParam();
    // Records message boxes instead of showing them, so the test can read their text and caption.
    ScopedScriptedDialogs dialogs;
    TestChart chart;
    // One-time hours are 20, 10 and 0 over a horizon of three days, so day index 3 lies outside
    // it.
    Fill(chart, {{0, 20, 0, 30}, {0, 10, 0, 30}, {0, 0, 0, 30}});
    bool asked = false;
    chart.OnDropBar = [&](TObject*, TKVBarNode* prmFrom, TKVBarNode* prmTo, bool& prmAccept)
    {
        asked = true;
        EXPECT_EQ(prmFrom, chart.OneTimeBar(0));
        EXPECT_EQ(prmTo, chart.OneTimeBar(c.Target));
        prmAccept = c.Accept;
    };
    chart.SetMoveBar(true, Day0, 8);
    chart.DropMoveBar(Day0 + c.Target);
    EXPECT_EQ(asked, c.OwnerAsked);
    ASSERT_EQ(dialogs.Messages().size(), c.InvalidMove ? 1u : 0u);
    if (c.InvalidMove)
    {
        EXPECT_EQ(dialogs.Messages()[0].Text, L"Invalid move.");
        EXPECT_EQ(dialogs.Messages()[0].Caption, L"");
    }
    EXPECT_DOUBLE_EQ(chart.OneTimeBar(0)->Value, c.FromValue);
    // Day index 3 has no bar to read.
    if (c.Target < 3)
    {
        EXPECT_DOUBLE_EQ(chart.OneTimeBar(c.Target)->Value, c.ToValue);
    }
    // Whatever the outcome, the move bar is gone after the drop.
    EXPECT_FALSE(chart.HasMoveBar());
}

// accepted moves 8 hours: 20 - 8 = 12 and 10 + 8 = 18; ontoAnEmptyDay gives 0 + 8 = 8; sameDay and
// outsideHorizon never ask the owner, and refused asks but keeps 20 and 10.
INSTANTIATE_TEST_SUITE_P(Cases, BarChartDrop,
                         ::testing::Values(DropCase{"sameDay", 0, true, false, false, 20, 20},
                                           DropCase{"outsideHorizon", 3, true, true, false, 20, 0},
                                           DropCase{"refused", 1, false, false, true, 20, 10},
                                           DropCase{"accepted", 1, true, false, true, 12, 18},
                                           DropCase{"ontoAnEmptyDay", 2, true, false, true, 12, 8}),
                         CaseName<DropCase>);

TEST(BarChartDrag, PressOnTheMoveBarDragsItUnlessReadOnlyAndTheReleaseDrops)
{
    TestChart chart;
    Fill(chart, {{0, 20, 0, 30}, {0, 10, 0, 30}});
    chart.SetMoveBar(true, Day0, 8);
    chart.Organize();
    int ended = 0;
    chart.OnEndDropBar = [&](TObject*) { ++ended; };
    const TRect bar = BoundsOf(chart.MoveBar());

    // Read-only: a press does not start a drag, and a release neither drops nor calls
    // OnEndDropBar.
    chart.ReadOnly = true;
    chart.MouseDown(mbLeft, {ssLeft}, bar.Left + 5, bar.Top + 2);
    EXPECT_FALSE(chart.Dragging());
    chart.MouseUp(mbLeft, {}, 165, 40);
    EXPECT_EQ(ended, 0);
    EXPECT_DOUBLE_EQ(chart.OneTimeBar(0)->Value, 20);

    chart.ReadOnly = false;
    chart.MouseDown(mbLeft, {ssLeft}, bar.Left + 5, bar.Top + 2);
    EXPECT_TRUE(chart.Dragging());
    chart.MouseMove({ssLeft}, 165, 30);
    // Dragging to x 165 puts the bar in column 1, whose narrow slot starts at 160.
    EXPECT_EQ(chart.MoveBar()->X0, 160);
    // While dragged the bar cannot be taken away.
    chart.SetMoveBar(false, 0, -1);
    EXPECT_TRUE(chart.HasMoveBar());
    chart.MouseUp(mbLeft, {}, 165, 30);
    EXPECT_FALSE(chart.Dragging());
    EXPECT_EQ(ended, 1);
    // The release moved the 8 hours of the move bar from day 0 to day 1.
    EXPECT_DOUBLE_EQ(chart.OneTimeBar(0)->Value, 12);
    EXPECT_DOUBLE_EQ(chart.OneTimeBar(1)->Value, 18);
}

TEST(BarChartDrag, EndsAndTellsTheOwnerWhenTheDropFails)
{
    TestChart chart;
    Fill(chart, {{0, 20, 0, 30}, {0, 10, 0, 30}});
    chart.SetMoveBar(true, Day0, 8);
    chart.Organize();
    int ended = 0;
    chart.OnEndDropBar = [&](TObject*) { ++ended; };
    // The owner's handler raises, as a failing save would.
    chart.OnDropBar = [](TObject*, TKVBarNode*, TKVBarNode*, bool&) { throw Exception(L"server down"); };
    const TRect bar = BoundsOf(chart.MoveBar());
    chart.MouseDown(mbLeft, {ssLeft}, bar.Left + 5, bar.Top + 2);
    EXPECT_THROW(chart.MouseUp(mbLeft, {}, 165, 30), Exception);
    // The exception leaves MouseUp, yet the drag is over and the owner was told it ended exactly
    // once.
    EXPECT_FALSE(chart.Dragging());
    EXPECT_EQ(ended, 1);
}

TEST(BarChartSelection, APressOnAColumnPicksItsOneTimeBarElseItsReplenishmentBar)
{
    TestChart chart;
    // Column 0 has one-time work, column 1 only replenishment, column 2 nothing.
    Fill(chart, {{5, 3, 0, 10}, {5, 0, 0, 10}, {0, 0, 0, 10}});
    chart.ReadOnly = true; // clicks on empty columns still select
    // x 95 lies in column 0 (80..150) and y 5 near the plot's top, above every bar: the press
    // picks by column, not by hitting a bar.
    chart.MouseDown(mbLeft, {ssLeft}, 95, 5);
    EXPECT_EQ(chart.SelectedLast(), chart.OneTimeBar(0));
    chart.MouseDown(mbLeft, {ssLeft}, 165, 5);
    EXPECT_EQ(chart.SelectedLast(), chart.ReplenishmentBar(1));
    chart.MouseDown(mbLeft, {ssLeft}, 235, 5);
    // A press on a column with neither bar clears the selection.
    EXPECT_EQ(chart.SelectedCount(), 0);
}

TEST(BarChartKeys, ArrowsStepOverEmptyBarsAndStopAtTheEnds)
{
    TestChart chart;
    // Days 1 and 2 have no one-time or replenishment hours, only share and total.
    Fill(chart, {{2, 3, 1, 10}, {0, 0, 1, 10}, {0, 0, 1, 10}, {4, 6, 0, 10}});
    auto press = [&](WORD prmKey)
    {
        chart.KeyDown(prmKey, {});
        return static_cast<TKVBarNode*>(chart.SelectedLast());
    };
    chart.Select(chart.OneTimeBar(0), false);
    // Right skips the empty days 1 and 2 and stops on day 3; a second press stays there.
    EXPECT_EQ(press(VK_RIGHT), chart.OneTimeBar(3));
    EXPECT_EQ(press(VK_RIGHT), chart.OneTimeBar(3));
    EXPECT_EQ(press(VK_LEFT), chart.OneTimeBar(0));
    EXPECT_EQ(press(VK_LEFT), chart.OneTimeBar(0));
    // Up goes from the one-time bar to the total mark; down runs one-time, replenishment, share
    // and then stops.
    EXPECT_EQ(press(VK_UP), static_cast<TKVBarNode*>(chart.TotalCapacityBars[0]));
    EXPECT_EQ(press(VK_UP), static_cast<TKVBarNode*>(chart.TotalCapacityBars[0]));
    EXPECT_EQ(press(VK_DOWN), chart.OneTimeBar(0));
    EXPECT_EQ(press(VK_DOWN), chart.ReplenishmentBar(0));
    EXPECT_EQ(press(VK_DOWN), static_cast<TKVBarNode*>(chart.ReplenishmentShareBars[0]));
    EXPECT_EQ(press(VK_DOWN), static_cast<TKVBarNode*>(chart.ReplenishmentShareBars[0]));

    // Up from a share over an empty replenishment and one-time bar reaches the mark.
    chart.Select(static_cast<TKVBarNode*>(chart.ReplenishmentShareBars[1]), false);
    EXPECT_EQ(press(VK_UP), static_cast<TKVBarNode*>(chart.TotalCapacityBars[1]));

    // The move bar does not move with the keys.
    chart.SetMoveBar(true, Day0, 1);
    chart.Select(chart.MoveBar(), false);
    EXPECT_EQ(press(VK_LEFT), chart.MoveBar());
}

TEST(BarChartScroll, TheBarIsDisabledAndTheViewUnscrolledWhenAllColumnsFit)
{
    TestChart chart;
    TScrollBar bar(nullptr);
    chart.SetHorizScrollBar(&bar);
    // Ten days in a plot of 420 pixels: six columns of 70 in view.
    Fill(chart, std::vector<DayValues>(10, {1, 1, 1, 1}), 80, 80 + 70 * 6);
    chart.UpdateScrollBars();
    EXPECT_TRUE(bar.Enabled());
    EXPECT_EQ(bar.Max(), 11);
    EXPECT_EQ(bar.PageSize(), 6);
    // Widened to eleven columns, every day fits.
    chart.SetBounds(0, 0, 80 + 70 * 11, 110);
    // One column scrolled, which the next update must undo.
    chart.SetHorzOffset(-70);
    chart.UpdateScrollBars();
    EXPECT_FALSE(bar.Enabled());
    EXPECT_EQ(chart.HorzOffset(), 0);
    chart.SetHorizScrollBar(nullptr);
}

TEST(BarChartPicture, TenDaysWithSharesMarksCompletedPartsAndAMoveBar)
{
    // A real form is shown, so the grabbed picture is the control as it appears on screen.
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 900, 420);
    auto* chart = new TKVBarTree(form.get());
    chart->SetParent(form.get());
    chart->SetColor(0xA0A0A0); // the board tiles a picture here; the white hatch shows on it
    chart->SetLeftAxisText(L"Hours");
    std::vector<DayValues> days;
    for (int i = 0; i < 10; ++i)
    {
        // Values vary per day through i % 3, i % 2 and i % 4, so bars, marks and completed parts
        // differ from column to column.
        days.push_back({4.0 + i % 3 * 3, 2.0 + i * 1.5, 6, 16.0 + i % 2 * 4, i % 4 * 0.5 + 1, 1.5});
    }
    Fill(*chart, days, 380, 880);
    chart->SetMoveBar(true, Day0 + 3, 3);
    form->Show();
    Application->ProcessMessages();
    // Saves the shown form as a PNG artefact.
    GrabToArtifactPng(*form, "bar-chart.png");

    chart->Organize();
    TBitmap picture(880, 410);
    chart->PaintTo(picture.Canvas());
    const TKVBarNode* done = chart->OneTimeBar(5);
    // The completed part at the foot of day 5's one-time bar is painted lime.
    EXPECT_EQ(picture.Canvas().Pixel(done->X0 + 5, done->Y1 - 1), clLime);
    const TKVBarNode* move = chart->MoveBar();
    // The middle of the move bar shows the white hatch.
    EXPECT_EQ(picture.Canvas().Pixel(move->X0 + 5, (move->Y0 + move->Y1) / 2), clWhite);
    const auto* mark = static_cast<TKVBarNode*>(chart->TotalCapacityBars[2]);
    // The total mark's top row is black.
    EXPECT_EQ(picture.Canvas().Pixel(mark->X0 + 30, mark->Y0 + 1), clBlack);
}
