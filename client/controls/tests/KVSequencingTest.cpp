// The sequencing control: the sequence a drop gives, moving cards within and between lines, the
// refused operations, the meters, a refused drop whose handler frees every card, and the cards'
// marks on the pane.
#include "framework/KVResources_UNT.h"
#include "testsupport/BoardControlsFixture.h"
#include "vcl/controls/QtControls.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A control of three flow lines, 600 x 400, beside an explorer the dropped cards come from.
class Sequencing : public ::testing::Test
{
protected:
    // Every drop on the control is recorded as a 1-based line and a sequence and answered with
    // accept_. onDrop_ then runs inside the handler, so a test can free cards in the middle of a
    // drop. Each OnReschedule records its line.
    Sequencing()
    {
        control_.SetBounds(0, 0, 600, 400);
        control_.SetFlowLineCount(3);
        explorer_.SetBounds(0, 0, 500, 300);
        control_.OnDropNode = [this](TObject*, TKVKanbanNode*&, int prmLine, double prmSeq, TKVKanbanStatus,
                                     bool, bool& prmAccept, bool&)
        {
            drops_.push_back({prmLine, prmSeq});
            prmAccept = accept_;
            if (onDrop_)
            {
                onDrop_();
            }
        };
        control_.OnReschedule = [this](TObject*, int prmLine) { reschedules_.push_back(prmLine); };
    }

    // Adds each id at its sequence to line prmLine, then lays out so positions exist before any
    // drop.
    void Fill(int prmLine, std::initializer_list<std::pair<const wchar_t*, double>> prmCards)
    {
        for (const auto& [id, seq] : prmCards)
        {
            control_.AddKanban(Card(id, seq), prmLine, seq);
        }
        control_.Organize();
    }

    // Drops a new explorer card at a point of the control.
    void DropFromExplorer(int prmX, int prmY)
    {
        // A new card is added to explorer_ each time, so after an accepted drop the explorer is
        // empty again.
        TKVKanbanNode* card = explorer_.AddKanban(Card(L"NEW"));
        const auto object = Dragging({card});
        control_.DragDrop(object.get(), prmX, prmY);
    }

    struct Drop
    {
        int Line;
        double Sequence;
    };

    TKVSequencing control_{nullptr};
    TKVKanbanExplorer explorer_{nullptr};
    std::vector<Drop> drops_;
    std::vector<int> reschedules_;
    // accept_ defaults to accepting, and the refused-drop test sets it false.
    bool accept_ = true;
    std::function<void()> onDrop_;
};

// The x of a point in a column, the y of a point in a row.
int ColumnX(int prmColumn)
{
    // Columns are 90 wide from x 40 and rows 60 high from y 30, and both helpers add 10 to land
    // inside the cell: ColumnX(2) = 230 and RowY(1) = 100.
    return 40 + prmColumn * 90 + 10;
}

int RowY(int prmRow)
{
    return 30 + prmRow * 60 + 10;
}
} // namespace

TEST_F(Sequencing, DropsTakeTheTruncatedMidpoint)
{
    struct Case
    {
        const wchar_t* Name;
        int X;
        int Y;
        int ExpectedLine; // 1-based, as the board hears it
        double ExpectedSequence;
        bool Reschedule;
    };
    Fill(0, {{L"A", 1.0}, {L"B", 3.5}});
    Fill(2, {{L"C", 1.000001}, {L"D", 1.000002}});
    // A drop below the last card takes last + 1, so 3.5 gives 4.5. An empty line starts at 1.0.
    // Between 1.000001 and 1.000002 the midpoint 1.0000015 truncates to C's 1.000001 and asks for
    // a rescheduling. ColumnX(7) = 680 lies past the 600-wide control and falls into the last
    // line, where row 0 before C gives 1.000001 / 2 truncated to 0.500000.
    const Case cases[] = {
        {L"after a last card at 3.5", ColumnX(0), RowY(5), 1, 4.5, false},
        {L"an empty line", ColumnX(1), RowY(3), 2, 1.0, false},
        {L"between 1.000001 and 1.000002", ColumnX(2), RowY(1), 3, 1.000001, true},
        {L"right of the last column", ColumnX(7), RowY(0), 3, 0.500000, false},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied per case, so each check sees only this drop.
        drops_.clear();
        reschedules_.clear();
        DropFromExplorer(c.X, c.Y);
        ASSERT_EQ(drops_.size(), 1u) << c.Name;
        EXPECT_EQ(drops_[0].Line, c.ExpectedLine) << c.Name;
        EXPECT_DOUBLE_EQ(drops_[0].Sequence, c.ExpectedSequence) << c.Name;
        if (c.Reschedule)
        {
            // The 0-based column, and the card stays where it was until the board reloads.
            EXPECT_EQ(reschedules_, std::vector<int>{c.ExpectedLine - 1}) << c.Name;
            EXPECT_EQ(explorer_.KanbanCount(), 1) << c.Name;
            // The card left in the explorer is removed, so the next case counts from zero.
            explorer_.ClearShapes();
        }
        else
        {
            EXPECT_TRUE(reschedules_.empty()) << c.Name;
            EXPECT_EQ(explorer_.KanbanCount(), 0) << c.Name;
            int line = 0;
            double seq = 0;
            const auto& cards = control_.FlowLines(c.ExpectedLine - 1)->Kanbans;
            const auto it = std::find_if(cards.begin(), cards.end(),
                                         [](const TKVKanbanNode* k) { return k->KanbanId == L"NEW"; });
            ASSERT_NE(it, cards.end()) << c.Name;
            control_.FindKanbanLine(*it, line, seq);
            EXPECT_EQ(line, c.ExpectedLine) << c.Name;
            EXPECT_DOUBLE_EQ(seq, c.ExpectedSequence) << c.Name;
            delete *it;
        }
    }
}

TEST_F(Sequencing, ADropWithinTheControlMovesTheCard)
{
    Fill(0, {{L"A", 1}, {L"B", 2}});
    Fill(1, {{L"E", 1}});
    bool accept = false;
    const auto object = Dragging({control_.FlowLines(0)->Kanbans[0]});
    // A card already in this control is accepted over it, unlike an explorer over its own cards;
    // the point does not matter.
    TControlEvents::DragOver(control_, object.get(), 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);
    control_.DragDrop(object.get(), ColumnX(1), RowY(4));
    ASSERT_EQ(drops_.size(), 1u);
    EXPECT_EQ(drops_[0].Line, 2);
    EXPECT_DOUBLE_EQ(drops_[0].Sequence, 2.0);
    EXPECT_EQ(LineIds(control_, 0), L"B");
    EXPECT_EQ(LineIds(control_, 1), L"E A");
    // The move only marks the layout pending, and positions are recomputed on the next Organize.
    EXPECT_TRUE(control_.OrganizePending);

    // Without flow lines nothing is accepted.
    TKVSequencing empty(nullptr);
    TControlEvents::DragOver(empty, object.get(), 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
}

TEST_F(Sequencing, ACardFromTheOnHoldPaneLeavesItsRemarkBehind)
{
    TKVKanbanCardData held = Card(L"HELD");
    held.Reason = L"TOL";
    TKVKanbanNode* card = explorer_.AddKanban(held);
    // The remark stays while the card is in the explorer. The checks after the drop show a flow
    // line clears it, from the table line too.
    ASSERT_EQ(card->Reason, L"TOL");
    const auto object = Dragging({card});
    control_.DragDrop(object.get(), ColumnX(0), RowY(0));
    ASSERT_EQ(LineIds(control_, 0), L"HELD");
    const TKVKanbanNode* released = control_.FlowLines(0)->Kanbans[0];
    EXPECT_EQ(released->Reason, L"") << "a scheduled card has no on-hold remark";
    String row;
    released->GetTableLine(row);
    EXPECT_EQ(row.find(L"TOL"), String::npos) << row;
}

TEST_F(Sequencing, ChangeLineOrderInsertsBySequence)
{
    struct Case
    {
        const wchar_t* Name;
        const wchar_t* Moved;
        int Line;
        double Sequence;
        const wchar_t* Line0;
        const wchar_t* Line1;
    };
    const Case cases[] = {
        {L"other line, inserted", L"B", 1, 1.5, L"A C D", L"E B F"},
        {L"other line, appended", L"B", 1, 5, L"A C D", L"E F B"},
        {L"down within the line, between the neighbours seen", L"A", 0, 3.5, L"B C A D", L"E F"},
        {L"up within the line", L"D", 0, 1.5, L"A D B C", L"E F"},
        {L"the same index", L"B", 0, 2, L"A B C D", L"E F"},
    };
    for (const Case& c : cases)
    {
        // Clear comes first because a new flow line count is ignored while lines exist, as a later
        // test shows.
        control_.Clear();
        control_.SetFlowLineCount(3);
        Fill(0, {{L"A", 1}, {L"B", 2}, {L"C", 3}, {L"D", 4}});
        Fill(1, {{L"E", 1}, {L"F", 2}});
        TKVKanbanNode* moved = nullptr;
        // The card is found by id among all shapes, since it could be in either line.
        for (int i = 0; i < control_.ShapeCount(); ++i)
        {
            auto* card = static_cast<TKVKanbanNode*>(control_.Shapes(i));
            if (card->KanbanId == c.Moved)
            {
                moved = card;
            }
        }
        control_.ChangeLineOrder(moved, c.Line, c.Sequence);
        EXPECT_EQ(LineIds(control_, 0), c.Line0) << c.Name;
        EXPECT_EQ(LineIds(control_, 1), c.Line1) << c.Name;
        // ProdSeq takes the requested sequence in every case, the unchanged one included.
        EXPECT_DOUBLE_EQ(moved->ProdSeq, c.Sequence) << c.Name;
    }
}

TEST_F(Sequencing, CardsInNoLineAreRefusedAndNothingChanges)
{
    Fill(0, {{L"A", 1}, {L"B", 2}});
    TKVKanbanNode* stranger = explorer_.AddKanban(Card(L"X"));
    try
    {
        // Both calls throw for a card in no flow line. Lines, explorer and the card's ProdSeq are
        // left as they were.
        control_.DeleteKanban(stranger);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), L"Delete Kanban failed: invalid source object");
    }
    try
    {
        control_.ChangeLineOrder(stranger, 0, 1.5);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), L"Change Line Order failed: invalid source object");
    }
    EXPECT_EQ(LineIds(control_, 0), L"A B");
    EXPECT_EQ(explorer_.KanbanCount(), 1);
    EXPECT_DOUBLE_EQ(stranger->ProdSeq, 0);

    int line = 0;
    double seq = 0;
    // A card in no line reads back as line -1 and sequence -1.0.
    control_.FindKanbanLine(stranger, line, seq);
    EXPECT_EQ(line, -1);
    EXPECT_DOUBLE_EQ(seq, -1.0);

    // A second count is ignored while lines exist.
    control_.SetFlowLineCount(5);
    EXPECT_EQ(control_.FlowLineCount(), 3);

    // DeleteKanban frees the card and takes it out of its line.
    control_.DeleteKanban(control_.FlowLines(0)->Kanbans[0]);
    EXPECT_EQ(LineIds(control_, 0), L"B");
    EXPECT_EQ(control_.ShapeCount(), 1);
}

TEST_F(Sequencing, ARefusedDropTouchesNoFreedCardAndRenumbersNothing)
{
    // The gap between C and D is used up: an accepted drop there would ask for a renumbering.
    Fill(2, {{L"C", 1.000001}, {L"D", 1.000002}});
    accept_ = false;
    // As a reload does: every card of both controls is freed inside the handler.
    onDrop_ = [this]
    {
        control_.Clear();
        explorer_.ClearShapes();
    };
    TKVKanbanNode* first = explorer_.AddKanban(Card(L"N1"));
    TKVKanbanNode* second = explorer_.AddKanban(Card(L"N2"));
    const auto object = Dragging({first, second});
    control_.DragDrop(object.get(), ColumnX(2), RowY(1));
    // One handler call shows that after the refusal neither freed card is offered again. The empty
    // reschedules_ shows no renumbering was asked for, although the spot would need one.
    EXPECT_EQ(drops_.size(), 1u);
    EXPECT_TRUE(reschedules_.empty());
    EXPECT_EQ(control_.ShapeCount(), 0);
    EXPECT_EQ(explorer_.KanbanCount(), 0);

    // The same for a drop on the explorer, from the sequencing control.
    control_.SetFlowLineCount(2);
    // New lines can be set here only because Clear removed the old ones.
    Fill(0, {{L"A", 1}, {L"B", 2}});
    int calls = 0;
    // The explorer's handler refuses and clears the control, freeing both dragged cards. A single
    // call shows the second card is not touched afterwards.
    explorer_.OnDropNode =
        [&](TObject*, TKVKanbanNode*&, int, int, TKVKanbanStatus, bool& prmAccept, bool&, String&)
    {
        ++calls;
        prmAccept = false;
        control_.Clear();
    };
    const auto back = Dragging({control_.FlowLines(0)->Kanbans[0], control_.FlowLines(0)->Kanbans[1]});
    explorer_.DragDrop(back.get(), 100, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(explorer_.KanbanCount(), 0);
}

TEST_F(Sequencing, ACardsStatusMarkStandsOnThePanesGrey)
{
    // A silver pane, so the mark's corner pixel can be told apart from the status colour.
    control_.SetColor(clSilver);
    Fill(0, {{L"A", 1}});
    const TKVKanbanNode* card = control_.FlowLines(0)->Kanbans.front();
    TBitmap picture(600, 400);
    control_.PaintTo(picture.Canvas());
    // The mark's 21 x 20 square above the card: its corner is ground, its fill point the status.
    const int left = card->CenterX() - 10;
    const int top = card->Y0 - 20;
    EXPECT_EQ(picture.Canvas().Pixel(left, top), clSilver);
    const TPoint fill = KanbanOneTimeFillPoints[0];
    EXPECT_EQ(picture.Canvas().Pixel(left + fill.X, top + fill.Y),
              KanbanStatusColor(card->Status, card->Kind));
}

TEST(KVMeter, GreenUpToFullRedAboveAndTheValueKept)
{
    struct Case
    {
        int Value;
        TColor Bar;
        TColor Text;
    };
    // TColor is 0x00BBGGRR, so 0x00FF00 is green and 0x0000FF is red. At 50 and 100 the bar is
    // green with black text; at 130 it is red with white text.
    const Case cases[] = {{50, 0x00FF00, clBlack}, {100, 0x00FF00, clBlack}, {130, 0x0000FF, clWhite}};
    for (const Case& c : cases)
    {
        TKVMeter meter(nullptr);
        meter.SetBounds(0, 0, 89, 25);
        meter.SetMax(100);
        meter.SetBackColor(0xC0C0C0);
        meter.SetValue(c.Value);
        TBitmap picture(89, 25);
        meter.PaintTo(picture.Canvas());
        EXPECT_EQ(meter.Value(), c.Value);
        // Value keeps what was set, 130 included, while MeterValue is clipped to Max, 100.
        EXPECT_EQ(meter.MeterValue(), std::min(c.Value, 100));
        EXPECT_EQ(meter.BarColor(), c.Bar) << c.Value;
        EXPECT_EQ(meter.Font().Color, c.Text) << c.Value;
        // Left of the text the bar shows; at 50 % the right end is the back colour.
        EXPECT_EQ(picture.Canvas().Pixel(3, 12), c.Bar) << c.Value;
        // x 86 is near the right end of the 89-wide meter. At 50 it lies past the bar and shows
        // the back colour; at 100 and 130 the bar reaches it.
        EXPECT_EQ(picture.Canvas().Pixel(86, 12), c.Value < 100 ? TColor(0xC0C0C0) : c.Bar) << c.Value;
    }
}
