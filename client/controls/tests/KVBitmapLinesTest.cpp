// The status-line graph of the Kanban Status Board: the order of a loop's kanbans, where lines and
// bitmaps go, the current line, the hint texts, the selection read-outs, the grid scrolling with
// the graph and the checkerboard over a selected bitmap.
#include "base/tests/ZoneGuard.h"
#include "controls/KVBitmapLines_CMP.h"
#include "testsupport/ClientTestSupport.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TForm.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
// A kanban's code, sequence number, kind, status and its late and on-hold flags.
struct NodeData
{
    const wchar_t* Code;
    int Sequence;
    TKVKanbanKind Kind;
    TKVKanbanStatus Status;
    bool Late;
    bool OnHold;
};

TKVStatusLineNode* Add(TKVStatusLine* prmLine, const NodeData& prmData)
{
    // The remaining AddKanban arguments get fixed texts, a quantity of 5 and two fixed date
    // serials, so only the NodeData fields vary.
    return prmLine->AddKanban(prmData.Sequence, prmData.Code, prmData.Kind, prmData.Status, L"status",
                              L"ITEM", 5, 46371, 46370, prmData.Late, prmData.OnHold);
}

// The codes and sequence numbers of a line in display order.
String Order(TKVBitmapLines& prmGraph, int prmLine)
{
    // CurrentLineKanbanList reads the current line, so Order leaves the graph's CurrentLine
    // changed.
    prmGraph.CurrentLine = prmLine;
    return prmGraph.CurrentLineKanbanList();
}

struct OrderCase
{
    const char* Name;
    std::vector<NodeData> Nodes;
    const wchar_t* Expected;
};

void PrintTo(const OrderCase& prmCase, std::ostream* prmStream)
{
    *prmStream << prmCase.Name;
}

class StatusLineOrder : public ::testing::TestWithParam<OrderCase>
{
};
} // namespace

TEST_P(StatusLineOrder, PutsTheLoopStateInReadingOrder)
{
    TKVBitmapLines graph(nullptr);
    TKVStatusLine* line = graph.AddLine(L"ITEM", L"C1", L"W1", L"Item", L"");
    for (const NodeData& data : GetParam().Nodes)
    {
        Add(line, data);
    }
    // Organize sorts each line's kanbans into display order before the list is read.
    graph.Organize();
    EXPECT_EQ(Order(graph, 0), GetParam().Expected);
}

// One-time lines run completed, in process, empty; replenishment lines run the other way: empty,
// shipped, completed. At equal rank the on-hold B comes before the late C and the plain A. Codes
// compare ignoring case and then by sequence, so k1/2 and K1/3 precede k2/1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineOrder,
    ::testing::Values(OrderCase{"OneTimeRunsFromCompletedToEmpty",
                                {{L"E", 1, kvkkProductionOneTime, kvksEmpty, false, false},
                                 {L"C", 1, kvkkPurchaseOneTime, kvksCompleted, false, false},
                                 {L"P", 1, kvkkProductionOneTime, kvksInProcess, false, false}},
                                L"C/1;P/1;E/1;"},
                      OrderCase{"ReplenishmentRunsFromEmptyToCompleted",
                                {{L"C", 1, kvkkPurchaseReplenishment, kvksCompleted, false, false},
                                 {L"E", 1, kvkkProductionReplenishment, kvksEmpty, false, false},
                                 {L"S", 1, kvkkPurchaseReplenishment, kvksShipped, false, false}},
                                L"E/1;S/1;C/1;"},
                      OrderCase{"OnHoldOrLateFirstAtEqualRank",
                                {{L"A", 1, kvkkProductionReplenishment, kvksReleased, false, false},
                                 {L"B", 1, kvkkProductionReplenishment, kvksReleased, false, true},
                                 {L"C", 1, kvkkProductionReplenishment, kvksReleased, true, false}},
                                L"B/1;C/1;A/1;"},
                      OrderCase{"IdsIgnoreCaseThenSequence",
                                {{L"k2", 1, kvkkProductionReplenishment, kvksReleased, false, false},
                                 {L"K1", 3, kvkkProductionReplenishment, kvksReleased, false, false},
                                 {L"k1", 2, kvkkProductionReplenishment, kvksReleased, false, false}},
                                L"k1/2;K1/3;k2/1;"},
                      // Rank comes before the flags: a late empty kanban stays right of a plain completed one
                      // in a one-time loop.
                      OrderCase{"RankBeforeFlags",
                                {{L"A", 1, kvkkProductionOneTime, kvksEmpty, true, true},
                                 {L"B", 1, kvkkProductionOneTime, kvksCompleted, false, false}},
                                L"B/1;A/1;"}),
    [](const ::testing::TestParamInfo<OrderCase>& prmInfo) { return std::string(prmInfo.param.Name); });

TEST(StatusLines, PlaceLinesAndBitmapsAndHideEmptyLines)
{
    TKVBitmapLines graph(nullptr);
    TKVStatusLine* first = graph.AddLine(L"I1", L"C1", L"W1", L"", L"");
    // The middle line never gets a kanban.
    TKVStatusLine* empty = graph.AddLine(L"I2", L"C1", L"W1", L"", L"");
    TKVStatusLine* third = graph.AddLine(L"I3", L"C1", L"W1", L"", L"");
    TKVStatusLineNode* a = Add(first, {L"A", 1, kvkkProductionReplenishment, kvksEmpty, false, false});
    TKVStatusLineNode* b = Add(first, {L"B", 1, kvkkProductionReplenishment, kvksReleased, false, false});
    TKVStatusLineNode* c = Add(third, {L"C", 1, kvkkProductionReplenishment, kvksEmpty, false, false});

    graph.Organize();
    // Empty lines are hidden unless SetShowEmptyLines turns them on.
    EXPECT_EQ(graph.VisibleLinesCount, 2);
    EXPECT_FALSE(empty->Visible);
    // Kanbans start at x 30 and y 37, 30 pixels apart, each 21 wide and 20 high.
    EXPECT_EQ(a->Bounds(), Rect(30, 37, 51, 57));
    EXPECT_EQ(b->Bounds(), Rect(60, 37, 81, 57));
    // The third line is one 31-pixel line below the first: 37 + 31 = 68.
    EXPECT_EQ(c->Y0, 68) << "the hidden line takes no room";

    graph.SetShowEmptyLines(true);
    graph.Organize();
    EXPECT_EQ(graph.VisibleLinesCount, 3);
    EXPECT_TRUE(empty->Visible);
    // With the empty line shown: 37 + 2 × 31 = 99.
    EXPECT_EQ(c->Y0, 99);
    // TotalLineCount counts every line, shown or hidden.
    EXPECT_EQ(graph.TotalLineCount(), 3);
}

TEST(StatusLines, CurrentVisibleLineCountsOnlyLinesWithKanbans)
{
    // Set is the visible index requested, Line and VisibleLine the expected CurrentLine and
    // CurrentVisibleLine.
    struct Case
    {
        int Set;
        int Line;
        int VisibleLine;
    };
    // Lines: empty, two kanbans, one kanban; the start state is line 1 chosen.
    for (const Case c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{2, -1, -1}, Case{5, 1, 0}, Case{-1, 1, 0}})
    {
        TKVBitmapLines graph(nullptr);
        graph.SetShowEmptyLines(true);
        graph.AddLine(L"I1", L"", L"", L"", L"");
        TKVStatusLine* two = graph.AddLine(L"I2", L"", L"", L"", L"");
        TKVStatusLine* one = graph.AddLine(L"I3", L"", L"", L"", L"");
        Add(two, {L"A", 1, kvkkProductionOneTime, kvksEmpty, false, false});
        Add(two, {L"B", 1, kvkkProductionOneTime, kvksEmpty, false, false});
        Add(one, {L"C", 1, kvkkProductionOneTime, kvksEmpty, false, false});
        graph.SetCurrentVisibleLine(0);
        graph.SetCurrentVisibleLine(c.Set);
        EXPECT_EQ(graph.CurrentLine, c.Line) << c.Set;
        EXPECT_EQ(graph.CurrentVisibleLine(), c.VisibleLine) << c.Set;
    }
}

TEST(StatusLines, CurrentLineOutsideTheLines)
{
    TKVBitmapLines graph(nullptr);
    graph.AddLine(L"I1", L"", L"", L"", L"");
    graph.CurrentLine = 3;
    // Past the last line the list reads as empty text.
    EXPECT_EQ(graph.CurrentLineKanbanList(), L"");
    // The count, by contrast, raises EListError.
    EXPECT_THROW(graph.CurrentLineKanbanCount(), EListError);
    graph.CurrentLine = 0;
    // A line without kanbans counts 0.
    EXPECT_EQ(graph.CurrentLineKanbanCount(), 0);
}

TEST(StatusLines, ANodeFreedAloneLeavesItsLine)
{
    TKVBitmapLines graph(nullptr);
    TKVStatusLine* line = graph.AddLine(L"I1", L"", L"", L"", L"");
    TKVStatusLineNode* a = Add(line, {L"A", 1, kvkkProductionOneTime, kvksEmpty, false, false});
    Add(line, {L"B", 2, kvkkProductionOneTime, kvksEmpty, false, false});
    // Deleting a node alone also takes it out of its line's list.
    delete a;
    EXPECT_EQ(Order(graph, 0), L"B/2;");
    // Freeing every shape, then the lines, as the board refills the graph.
    graph.ClearShapes();
    graph.Clear();
    EXPECT_EQ(graph.TotalLineCount(), 0);
}

TEST(StatusLines, EachNodeKeepsItsOwnItemAndStatusNameAcrossRefills)
{
    TKVBitmapLines graph(nullptr);
    // The caller reads every kanban into the same texts, as the board does from its document.
    String item;
    String status;
    const auto fill = [&](const std::vector<std::pair<const wchar_t*, const wchar_t*>>& prmKanbans)
    {
        std::vector<TKVStatusLineNode*> nodes;
        for (const auto& [itemText, statusText] : prmKanbans)
        {
            item = itemText;
            status = statusText;
            TKVStatusLine* line = graph.AddLine(item, L"", L"", L"", L"");
            nodes.push_back(line->AddKanban(1, L"K", kvkkProductionOneTime, kvksEmpty, status, item, 1, 0, 0,
                                            false, false));
        }
        // Overwriting the shared texts after the nodes were added must not change them: each node
        // keeps its own item and status text.
        item = L"overwritten";
        status = L"overwritten";
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(nodes[i]->Item(), prmKanbans[i].first) << i;
            EXPECT_EQ(nodes[i]->StatusText(), prmKanbans[i].second) << i;
        }
    };
    // Repeated items and empty texts are included.
    fill({{L"I1", L"Empty"}, {L"I1", L"Released"}, {L"I2", L"Empty"}, {L"I1", L"Empty"}, {L"", L""}});
    graph.ClearShapes();
    graph.Clear();
    // A second fill after clearing must give the same result.
    fill({{L"I3", L"Completed"}, {L"I1", L"Empty"}});
}

namespace
{
// A graph whose hint node is the given kanban, with fixed display formats.
class StatusLineHints : public ::testing::Test
{
protected:
    // Default-constructed format settings fix the number and date formats the expected texts use.
    StatusLineHints() : settings_(TFormatSettings{})
    {
        line_ = graph_.AddLine(L"ITEM", L"C1", L"W1", L"", L"");
    }

    std::vector<String> HintLines(TKVStatusLineNode* prmNode)
    {
        // Bounds and a layout give the node its position before the mouse is placed on it.
        graph_.SetBounds(0, 0, 400, 300);
        graph_.Organize();
        // The hint belongs to the node under the mouse.
        graph_.TrackHint(prmNode->X0 + 5, prmNode->Y0 + 5);
        TStringList lines;
        graph_.GetHintLines(lines);
        std::vector<String> result;
        for (int i = 0; i < lines.Count(); ++i)
        {
            result.push_back(lines[i]);
        }
        return result;
    }

    ScopedFormatSettings settings_;
    TKVBitmapLines graph_{nullptr};
    TKVStatusLine* line_;
};
} // namespace

TEST_F(StatusLineHints, ACompletedPurchaseKanbanShowsItsReceiptInLocalTime)
{
    TKVStatusLineNode* node = line_->AddKanban(2, L"K100", kvkkPurchaseOneTime, kvksCompleted, L"Available",
                                               L"ITEM", 1234.5, EncodeDate(2026, 12, 20), 0, false, false);
    node->ReplenishmentType = kvrtNotApplicable;
    // UTC; Zurich is an hour ahead in winter, the next day an hour before midnight.
    const ZoneGuard zone("Europe/Zurich");
    node->ReleaseDate = EncodeDate(2026, 12, 1) + EncodeTime(7, 30, 0, 0);
    node->ReceiptDate = EncodeDate(2026, 12, 14) + EncodeTime(23, 15, 0, 0);
    node->AcknowledgedDate = EncodeDate(2026, 12, 2);
    node->AcknowledgedQuantity = 1000;
    node->PlannedShipDate = EncodeDate(2026, 12, 10);
    node->AvailableQuantity = 1234.5;
    node->PONumber = L"PO9";
    node->POPosition = 3;
    node->Remark = L"Waiting";
    // Date-times are shown in local time, so the release is one hour later and the receipt passes
    // midnight into the next day; date-only fields have no time; quantities have two decimals and
    // a thousands separator; the purchase order is written number/position.
    const std::vector<String> expected{L"Kanban ID: K100/2",
                                       L"Item: ITEM",
                                       L"Total Quantity: 1,234.50",
                                       L"Status: Available",
                                       L"Replenishment Type: Not Applicable",
                                       L"Released Date: 12/01/2026 08:30:00",
                                       L"Acknowledged Date: 12/02/2026",
                                       L"Acknowledged Quantity: 1,000.00",
                                       L"Planned Ship Date: 12/10/2026",
                                       L"Receipt Date: 12/15/2026 00:15:00",
                                       L"Available Quantity: 1,234.50",
                                       L"Purchase Order: PO9/3",
                                       L"Remark: Waiting"};
    EXPECT_EQ(HintLines(node), expected);
}

TEST_F(StatusLineHints, AProductionKanbanInProcessShowsItsRemainingQuantity)
{
    TKVStatusLineNode* node =
        line_->AddKanban(1, L"P1", kvkkProductionReplenishment, kvksInProcess, L"In process", L"ITEM", 10,
                         EncodeDate(2026, 12, 18), EncodeDate(2026, 12, 16), false, false);
    node->ReplenishmentType = kvrtTemporary;
    // The remaining quantity is shown for a kanban in process.
    node->RemainingQuantity = 4;
    // No release date-time written: an empty text, not 1899.
    node->ReleaseDate = 0;
    // The completed quantity is set but gets no line in the expected hint.
    node->CompletedQuantity = 6;
    // A production kanban lists scheduled and due dates and no acknowledgement, receipt or
    // purchase-order lines.
    const std::vector<String> expected{L"Kanban ID: P1/1",
                                       L"Item: ITEM",
                                       L"Total Quantity: 10.00",
                                       L"Status: In process",
                                       L"Replenishment Type: Temporary",
                                       L"Scheduled Date: 12/16/2026",
                                       L"Due Date: 12/18/2026",
                                       L"Released Date: ",
                                       L"Remaining Quantity: 4.00",
                                       L"Remark: "};
    EXPECT_EQ(HintLines(node), expected);
}

TEST_F(StatusLineHints, APurchaseOrderWithoutPositionAndTheTableLine)
{
    TKVStatusLineNode* node = line_->AddKanban(1, L"S1", kvkkPurchaseReplenishment, kvksEmpty, L"Empty",
                                               L"ITEM", 2.5, EncodeDate(2026, 12, 18), 0, false, true);
    // A purchase order number without a position.
    node->PONumber = L"PO1";
    std::vector<String> lines = HintLines(node);
    ASSERT_GE(lines.size(), 2u);
    // The purchase order is the second-to-last line, before the remark, and has no slash when
    // there is no position.
    EXPECT_EQ(lines[lines.size() - 2], L"Purchase Order: PO1");
    String table;
    node->GetTableLine(table);
    // Unlike the hint, the table row writes zero dates as the zero day's date text rather than
    // leaving them empty.
    EXPECT_EQ(table, L"S1\t1\t4\t3\t2.5\tITEM\t12/18/2026\t12/30/1899\t12/30/1899\t12/30/1899\t12/30/1899\t"
                     L"12/30/1899\t\t1");
}

TEST(StatusLines, NothingSelectedReadsAsNone)
{
    TKVBitmapLines graph(nullptr);
    Add(graph.AddLine(L"I", L"", L"", L"", L""), {L"A", 1, kvkkProductionOneTime, kvksEmpty, false, false});
    // With nothing selected the code reads empty, the sequence -1, the status 255 and the colour
    // clNone.
    EXPECT_EQ(graph.SelectedKanbanCode(), L"");
    EXPECT_EQ(graph.SelectedKanbanSeqNo(), -1);
    EXPECT_EQ(graph.SelectedKanbanStatus(), 255);
    EXPECT_EQ(graph.SelectedKanbanColor(), clNone);
}

namespace
{
// A board-like window: the loop grid and the graph with its vertical scroll bar, 20 loops.
class StatusLinesWindow : public ::testing::Test
{
protected:
    StatusLinesWindow() : form_(Forms::Create<TForm>(nullptr))
    {
        form_->SetBounds(0, 0, 700, 400);
        grid_ = new TStringGrid(form_.get());
        grid_->SetParent(form_.get());
        grid_->SetBounds(0, 0, 200, 312);
        // Rows of 30 pixels; with the graph's 31-pixel lines, 312 pixels give 9 whole lines, as
        // the first test works out.
        grid_->SetDefaultRowHeight(30);
        graph_ = new TKVBitmapLines(form_.get());
        graph_->SetParent(form_.get());
        graph_->SetBounds(200, 0, 400, 312);
        bar_ = new TScrollBar(form_.get());
        bar_->SetKind(sbVertical);
        bar_->SetParent(form_.get());
        bar_->SetBounds(600, 0, 16, 312);
        // The graph is tied to the grid and the vertical bar, so scrolling one moves the other.
        graph_->SetStringGrid(grid_);
        graph_->SetVertiScrollBar(bar_);
        for (int i = 0; i < 20; ++i)
        {
            TKVStatusLine* line = graph_->AddLine(L"I" + std::to_wstring(i), L"", L"", L"", L"");
            Add(line, {L"K", i, kvkkProductionReplenishment, kvksReleased, false, false});
        }
        // A title row plus one row per loop.
        grid_->SetRowCount(21);
        form_->Show();
        Application->ProcessMessages();
        // Repaint runs the pending layout, which also sets up the scroll bar before the tests read
        // it.
        graph_->Repaint();
    }

    std::unique_ptr<TForm> form_;
    TStringGrid* grid_;
    TKVBitmapLines* graph_;
    TScrollBar* bar_;
};
} // namespace

TEST_F(StatusLinesWindow, TheVerticalBarPagesTheGridWithTheGraph)
{
    // 312 div 31 - 1 = 9 whole lines in view.
    EXPECT_EQ(graph_->PageHeight, 9);
    ASSERT_TRUE(bar_->Visible());
    // One position per loop, with a page of the nine lines in view.
    EXPECT_EQ(bar_->Max(), 20);
    EXPECT_EQ(bar_->PageSize(), 9);
    int position = 5;
    // At position 5 the grid's top row is 5 and the graph is four 31-pixel lines up, since grid
    // row 1 is the first loop.
    bar_->OnScroll(bar_, scPosition, position);
    EXPECT_EQ(grid_->TopRow(), 5);
    EXPECT_EQ(graph_->VertOffset(), -4 * 31);
    // Asking for Max is clamped to 20 - 9 + 1 = 12, so the last page is full.
    position = bar_->Max();
    bar_->OnScroll(bar_, scPosition, position);
    EXPECT_EQ(position, 12);
    EXPECT_EQ(grid_->TopRow(), 20 - 9 + 1);
}

// The grid names each loop in its one column; the graph, scrolled, draws each line beside the row
// that names it and nothing beside the title row (a line scrolled up lands there otherwise).
TEST_F(StatusLinesWindow, EveryDrawnLineStandsBesideItsGridRow)
{
    grid_->SetColCount(1);
    grid_->SetColWidths(0, 150);
    for (int i = 0; i < graph_->TotalLineCount(); ++i)
    {
        // Row i + 1 names line i, because row 0 is the title row.
        grid_->SetCells(0, i + 1, graph_->Lines(i)->Item);
    }
    // Pixels in the released colour show where a kanban was drawn.
    const TColor released = KanbanStatusColor(kvksReleased, kvkkProductionReplenishment);
    for (const int requested : {1, 5, 20})
    {
        SCOPED_TRACE(requested);
        int position = requested;
        bar_->OnScroll(bar_, scPosition, position);
        // Sets the bar to the position OnScroll handed back, which may have been clamped.
        bar_->SetPosition(position);
        TBitmap picture;
        picture.SetSize(graph_->Width(), graph_->Height());
        graph_->PaintTo(picture.Canvas());
        int drawn = 0;
        for (int i = 0; i < graph_->TotalLineCount(); ++i)
        {
            const TKVStatusLineNode* node = graph_->Lines(i)->Kanbans[0];
            const TRect r = node->ViewBounds();
            const int y = (r.Top + r.Bottom) / 2;
            // Lines scrolled out of the picture are skipped.
            if (y < 0 || y >= graph_->Height())
            {
                continue;
            }
            int inked = 0;
            for (int x = r.Left; x < r.Right; ++x)
            {
                inked += picture.Canvas().Pixel(x, y) == released ? 1 : 0;
            }
            int column = -1;
            int row = -1;
            // Finds the grid row at the same height as the line's middle.
            grid_->MouseToCell(5, y, column, row);
            ASSERT_GE(row, 0) << "line " << i << " at y " << y << " beside no row of the grid";
            // Beside the title row nothing is drawn and nothing can be hit.
            if (row == 0)
            {
                EXPECT_EQ(inked, 0) << "line " << i << " beside the title row";
                EXPECT_EQ(graph_->ShapeAt((r.Left + r.Right) / 2, y), nullptr) << "line " << i;
                continue;
            }
            ++drawn;
            EXPECT_GT(inked, 0) << "line " << i;
            EXPECT_EQ(grid_->Cells(0, row), graph_->Lines(i)->Item) << "line " << i;
            EXPECT_EQ(graph_->ShapeAt((r.Left + r.Right) / 2, y), node) << "line " << i;
        }
        // Each row in view holds exactly one drawn line.
        EXPECT_EQ(drawn, graph_->PageHeight) << "a line beside every row in view";
        // The dotted line above each band in view is drawn, the bands scrolled away or not.
        for (int y = 30 + graph_->VertOffset() % 31; y < graph_->Height(); y += 31)
        {
            int dots = 0;
            for (int x = 0; x < graph_->Width(); ++x)
            {
                dots += picture.Canvas().Pixel(x, y) == clBlack ? 1 : 0;
            }
            // The line is dotted, so more than a quarter of the width is black, not all of it.
            EXPECT_GT(dots, graph_->Width() / 4) << "no grid line at y " << y;
        }
    }
}

// Far down a large board the paint takes as long as at its top: the dotted lines scrolled away
// above the view are not drawn one by one.
TEST_F(StatusLinesWindow, TheGridLinesCostTheSameFarDownTheBoard)
{
    TBitmap picture;
    picture.SetSize(graph_->Width(), graph_->Height());
    const auto draw = [&](int prmOffset)
    {
        graph_->SetVertOffset(prmOffset);
        // The best of three runs keeps timing noise low.
        double best = 1e300;
        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            graph_->DrawGrid(picture.Canvas());
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const double top = draw(0);
    // Two million lines down.
    const double far = draw(-31 * 2000000);
    // Far down may take at most four times as long as at the top, plus 20 milliseconds to allow
    // for noise.
    EXPECT_LT(far, 4 * top + 0.02) << top << " s at the top";
}

TEST_F(StatusLinesWindow, ASelectedBitmapIsCheckeredAndReadsItsStatusColour)
{
    auto* node = static_cast<TKVStatusLineNode*>(graph_->Lines(0)->Kanbans[0]);
    // Navy is a colour nothing else in the picture uses.
    graph_->SelectedColor = clNavy;
    graph_->Select(node, false);
    graph_->Repaint();
    EXPECT_EQ(graph_->SelectedKanbanCode(), L"K");
    // The first loop's kanban was added with sequence 0.
    EXPECT_EQ(graph_->SelectedKanbanSeqNo(), 0);
    EXPECT_EQ(graph_->SelectedKanbanStatus(), kvksReleased);
    EXPECT_EQ(graph_->SelectedKanbanColor(), KanbanStatusColor(kvksReleased, kvkkProductionReplenishment));

    TBitmap picture;
    picture.SetSize(graph_->Width(), graph_->Height());
    graph_->PaintTo(picture.Canvas());
    const TRect r = node->ViewBounds();
    int wrong = 0;
    // A one-pixel margin around the bitmap is checked too.
    for (int y = r.Top - 1; y <= r.Bottom + 1; ++y)
    {
        for (int x = r.Left - 1; x <= r.Right + 1; ++x)
        {
            // Both edges of the bounds count as inside.
            const bool inside = x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
            // Inside, only the pixels with an even x + y are in the selected colour.
            const bool checkered = inside && (x + y) % 2 == 0;
            wrong += (picture.Canvas().Pixel(x, y) == clNavy) != checkered ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "every other pixel of the bitmap, edges included, and none outside";
}
