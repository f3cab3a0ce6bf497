// The kanban explorer and its cards: the wrapped layout, the card texts, drops between the
// controls, a mouse drag from the explorer to a flow line, the status mark, and the pictures.
#include "framework/KVResources_UNT.h"
#include "testsupport/Artifacts.h"
#include "testsupport/BoardControlsFixture.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/controls/QtControls.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds an explorer 400 high at the given width, adds prmCards cards K1, K2 and so on with i + 1
// as the third Card value, and lays them out. With a null owner the caller frees it, as the tests
// do with unique_ptr. The board window passes its form as owner and keeps a raw pointer.
TKVKanbanExplorer* Explorer(TComponent* prmOwner, int prmWidth, int prmCards)
{
    auto* explorer = new TKVKanbanExplorer(prmOwner);
    explorer->SetBounds(0, 0, prmWidth, 400);
    for (int i = 0; i < prmCards; ++i)
    {
        explorer->AddKanban(Card(L"K" + std::to_wstring(i + 1), 0, i + 1));
    }
    // The tests read X0 and Y0 right after creation, so the layout runs here once. A later resize
    // only sets OrganizePending, as the first test shows.
    explorer->Organize();
    return explorer;
}
} // namespace

TEST(KVKanbanExplorer, WrapsFivePerRowAt500PixelsAndReleasesTheRowLengthWhenWider)
{
    std::unique_ptr<TKVKanbanExplorer> explorer(Explorer(nullptr, 500, 12));
    struct Place
    {
        int X0;
        int Y0;
    };
    // At 500 pixels the columns are 90 apart and the rows 80 apart from y 72. The first row starts
    // at x 40 and later rows at x 30, so index 5 opens row two at (30, 152) and index 10 opens row
    // three at (30, 232).
    const Place expected[] = {{40, 72},   {130, 72},  {220, 72},  {310, 72},  {400, 72}, {30, 152},
                              {120, 152}, {210, 152}, {300, 152}, {390, 152}, {30, 232}, {120, 232}};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(explorer->Kanbans(i)->X0, expected[i].X0) << i;
        EXPECT_EQ(explorer->Kanbans(i)->Y0, expected[i].Y0) << i;
    }
    EXPECT_EQ(explorer->ItemsPerRow, 5);
    // An 80 x 28 card.
    EXPECT_EQ(explorer->Kanbans(0)->Bounds(), Rect(40, 72, 120, 100));

    // Widening only flags a pending layout. Once Organize runs, eight cards fit per row: index 7
    // sits at 40 + 7 x 90 = 670 and index 8 wraps to x 30.
    explorer->SetBounds(0, 0, 800, 400);
    EXPECT_TRUE(explorer->OrganizePending);
    explorer->Organize();
    EXPECT_EQ(explorer->ItemsPerRow, 8);
    EXPECT_EQ(explorer->Kanbans(7)->X0, 670);
    EXPECT_EQ(explorer->Kanbans(8)->X0, 30);
}

TEST(KVKanbanExplorer, CardTextsAndTableLines)
{
    TKVKanbanExplorer explorer(nullptr);
    TKVKanbanNode* hours = explorer.AddKanban(Card(L"ABCDEFGHIJKLMNO", 0, 3));
    // UnitsMode changes between the two AddKanban calls, and only the second card shows a quantity
    // line, so the mode in force when a card is added decides its second text line.
    explorer.UnitsMode = 1;
    TKVKanbanNode* units = explorer.AddKanban(Card(L"SHORT", 0, 4));
    explorer.Organize();
    ASSERT_EQ(hours->Text.Count(), 2);
    // The 15-character id is cut to its first 12 characters before the slash and the third Card
    // value.
    EXPECT_EQ(hours->Text[0], L"ABCDEFGHIJKL/3");
    EXPECT_EQ(hours->Text[1], L"1.50 h");
    ASSERT_EQ(units->Text.Count(), 2);
    EXPECT_EQ(units->Text[0], L"SHORT/4");
    EXPECT_EQ(units->Text[1], L"Quantity: 12.50");
    String line;
    hours->GetTableLine(line);
    // The table line is tab-separated and keeps the full, untruncated id. The part up to the
    // duration is shared by both forms checked below.
    const String fixed = L"ABCDEFGHIJKLMNO\t3\tITEM-ABCDEFGHIJKLMNO\t" + DateToStr(46371) + L"\t3\t12.5\t";
    EXPECT_EQ(line, fixed + L"1.50 h\t\t80\t86\t0");
    // With true, one more field, 4 here, is inserted just before the duration, and the rest of the
    // line is unchanged.
    hours->GetTableLine(line, true);
    EXPECT_EQ(line, fixed + L"4\t1.50 h\t\t80\t86\t0");
    // Each card appears as its full id, a slash, its number and a semicolon, in the order added,
    // trailing semicolon included.
    EXPECT_EQ(explorer.KanbanList(), L"ABCDEFGHIJKLMNO/3;SHORT/4;");
    // SetDuration replaces only the second text line.
    hours->SetDuration(L"2.00 h", 2);
    EXPECT_EQ(hours->Text[1], L"2.00 h");
}

TEST(KVKanbanExplorer, DropsBetweenExplorers)
{
    TKVKanbanExplorer available(nullptr);
    TKVKanbanExplorer onHold(nullptr);
    TKVKanbanNode* a = available.AddKanban(Card(L"A"));
    TKVKanbanNode* b = available.AddKanban(Card(L"B"));
    TKVKanbanNode* c = available.AddKanban(Card(L"C"));

    // Onto the explorer a card came from: refused; onto the other: accepted.
    const auto own = Dragging({a});
    // accept starts true, so the false read afterwards is set by DragOver itself.
    bool accept = true;
    TControlEvents::DragOver(available, own.get(), 10, 10, dsDragMove, accept);
    EXPECT_FALSE(accept);
    TControlEvents::DragOver(onHold, own.get(), 10, 10, dsDragMove, accept);
    EXPECT_TRUE(accept);

    // AErase: the card leaves the source and does not arrive.
    onHold.OnDropNode = [](TObject*, TKVKanbanNode*&, int, int, TKVKanbanStatus, bool&, bool& prmErase,
                           String&) { prmErase = true; };
    onHold.DragDrop(own.get(), 10, 10);
    // ExplorerIds lists the ids left, in order and separated by spaces: A is gone from available,
    // and onHold stays empty.
    EXPECT_EQ(ExplorerIds(available), L"B C");
    EXPECT_EQ(onHold.KanbanCount(), 0);

    // A refusal at the second card stops after the first, which moved with its hold reason.
    int calls = 0;
    // For a drop on an explorer the handler runs once per card, with line and sequence both -1.
    // Here it gives every card the same reason and refuses the second call.
    onHold.OnDropNode = [&](TObject*, TKVKanbanNode*&, int prmLine, int prmSeq, TKVKanbanStatus,
                            bool& prmAccept, bool&, String& prmReason)
    {
        EXPECT_EQ(prmLine, -1);
        EXPECT_EQ(prmSeq, -1);
        prmReason = L"No material";
        // calls counts up before the comparison: B makes it 1 and is accepted, C makes it 2 and is
        // refused.
        prmAccept = ++calls != 2;
    };
    const auto two = Dragging({b, c});
    onHold.DragDrop(two.get(), 10, 10);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ExplorerIds(onHold), L"B");
    EXPECT_EQ(onHold.Kanbans(0)->Reason, L"No material");
    // C, refused, stays in the explorer it came from.
    EXPECT_EQ(ExplorerIds(available), L"C");
}

TEST(KVKanbanExplorer, StartingADragWithoutSelectionIsRefused)
{
    TKVKanbanExplorer explorer(nullptr);
    TDragObject* object = nullptr;
    // The drag object is built from the selection, so with nothing selected DoStartDrag throws an
    // Exception.
    EXPECT_THROW(TControlEvents::DoStartDrag(explorer, object), Exception);
    TKVKanbanNode* card = explorer.AddKanban(Card(L"A"));
    explorer.Select(card, false);
    TControlEvents::DoStartDrag(explorer, object);
    // DoStartDrag hands the new object back through the reference, and the unique_ptr frees it at
    // the end.
    std::unique_ptr<TDragObject> owned(object);
    ASSERT_NE(KanbanDragObject(object), nullptr);
    EXPECT_EQ(KanbanDragObject(object)->Kanbans, std::vector<TKVKanbanNode*>{card});
}

TEST(KVKanbanExplorer, TheStatusMarkAboveACardIsPartOfIt)
{
    std::unique_ptr<TKVKanbanExplorer> explorer(Explorer(nullptr, 500, 1));
    TKVKanbanNode* card = explorer->Kanbans(0);
    const int centre = card->CenterX();
    // The mark above the card counts as the card. Near the centre, points 10 and 20 above the top
    // hit it, while 10 right of centre at 10 above misses and 21 above misses, so the mark reaches
    // 20 pixels above Y0.
    EXPECT_EQ(explorer->ShapeAt(centre, card->Y0 - 10), card);
    EXPECT_EQ(explorer->ShapeAt(centre - 10, card->Y0 - 20), card);
    EXPECT_EQ(explorer->ShapeAt(centre + 10, card->Y0 - 10), nullptr);
    EXPECT_EQ(explorer->ShapeAt(centre, card->Y0 - 21), nullptr);
    EXPECT_EQ(explorer->ShapeAt(card->X0 + 1, card->Y0 + 1), card);

    // Drawn with the view offsets, at (centre - 10, top - 20): the fill point has the status colour.
    explorer->SetVertOffset(-30);
    // A vertical offset of -30 draws everything 30 pixels higher, so the expected pixel's y is Y0
    // - 30 - 20 plus the fill point's y.
    TBitmap picture(500, 400);
    explorer->PaintTo(picture.Canvas());
    const TPoint fill = KanbanOneTimeFillPoints[0];
    EXPECT_EQ(picture.Canvas().Pixel(centre - 10 + fill.X, card->Y0 - 30 - 20 + fill.Y),
              KanbanStatusColor(card->Status, card->Kind));
}

namespace
{
// A window with the available explorer at the left and a sequencing control of three lines.
class BoardWindow : public ::testing::Test
{
protected:
    // The form owns both controls, so form_ frees them and the raw pointers stay valid while the
    // test runs.
    BoardWindow() : form_(Forms::Create<TForm>(nullptr))
    {
        form_->SetBounds(0, 0, 1000, 560);
        explorer_ = Explorer(form_.get(), 460, 7);
        explorer_->SetParent(form_.get());
        explorer_->SetHeader(L"Available");
        sequencing_ = new TKVSequencing(form_.get());
        sequencing_->SetParent(form_.get());
        sequencing_->SetBounds(470, 0, 500, 500);
        sequencing_->SetHeader(L"Scheduled");
        sequencing_->SetFlowLineCount(3);
        // The meter values by line index are 50, 100 and 130. The lambda captures the array by
        // value, so it outlives the constructor.
        const int percents[] = {50, 100, 130};
        sequencing_->OnMeterGetHint =
            [percents](TObject*, TKVFlowLine* prmLine, TStringList* prmHint, int& prmValue)
        {
            prmValue = percents[prmLine->Index];
            prmHint->Add(L"Line " + std::to_wstring(prmLine->Index + 1));
        };
        // Line l gets l + 1 cards at sequences 1, 2 and so on: index 1 holds S2-1 and S2-2, and
        // index 2 holds S3-1 to S3-3.
        for (int line = 0; line < 3; ++line)
        {
            for (int j = 0; j <= line; ++j)
            {
                sequencing_->AddKanban(
                    Card(L"S" + std::to_wstring(line + 1) + L"-" + std::to_wstring(j + 1), j + 1), line,
                    j + 1);
            }
        }
        form_->Show();
        ProcessMessages();
    }

    static void ProcessMessages()
    {
        // Without an application object there are no messages to pump, and the call is skipped.
        if (Application != nullptr)
        {
            Application->ProcessMessages();
        }
    }

    std::unique_ptr<TForm> form_;
    TKVKanbanExplorer* explorer_;
    TKVSequencing* sequencing_;
};
} // namespace

TEST_F(BoardWindow, AMouseDragMovesACardFromTheExplorerToAFlowLine)
{
    TKVKanbanNode* card = explorer_->Kanbans(0);
    const String id = card->KanbanId;
    const int x = card->CenterX();
    const int y = card->CenterY();
    // Pressing on the card's centre selects it without starting a drag.
    PressAt(*explorer_, x, y);
    EXPECT_EQ(explorer_->SelectedFirst(), card);
    // A 2-pixel move keeps it a press and a 3-pixel move starts the drag, so the threshold lies
    // between the two.
    MoveHeldTo(*explorer_, *explorer_, x + 2, y);
    EXPECT_FALSE(explorer_->Dragging());
    MoveHeldTo(*explorer_, *explorer_, x + 3, y);
    EXPECT_TRUE(explorer_->Dragging());

    // Line 2 holds cards at 1 and 2: a drop in its second row goes between them.
    const int lineX = 40 + 90 + 45;
    // In sequencing coordinates, x 175 is the middle of the second 90-pixel column from x 40, and
    // y 110 lies in the second 60-pixel row from y 30.
    const int rowY = 30 + 60 + 20;
    MoveHeldTo(*explorer_, *sequencing_, lineX, rowY);
    double dropped = 0;
    sequencing_->OnDropNode =
        [&](TObject*, TKVKanbanNode*&, int prmLine, double prmSeq, TKVKanbanStatus, bool, bool&, bool&)
    {
        EXPECT_EQ(prmLine, 2);
        dropped = prmSeq;
    };
    ReleaseHeldAt(*explorer_, *sequencing_, lineX, rowY);
    EXPECT_FALSE(explorer_->Dragging());
    EXPECT_DOUBLE_EQ(dropped, 1.5);
    // LineIds takes a 0-based line: index 1 now reads S2-1, the moved card, then S2-2.
    EXPECT_EQ(LineIds(*sequencing_, 1), L"S2-1 " + id + L" S2-2");
    EXPECT_EQ(explorer_->KanbanCount(), 6);
    // The slash makes the search match only the whole id, so this shows the card is gone from the
    // explorer.
    EXPECT_EQ(explorer_->KanbanList().find(id + L"/"), String::npos);
}

TEST_F(BoardWindow, Pictures)
{
    explorer_->Select(explorer_->Kanbans(1), false);
    ProcessMessages();
    GrabToArtifactPng(*sequencing_, "sequencing.png");
    GrabToArtifactPng(*explorer_, "explorer.png");
    // These meter values are the ones OnMeterGetHint gave per line.
    EXPECT_EQ(sequencing_->FlowLines(0)->Meter->Value(), 50);
    EXPECT_EQ(sequencing_->FlowLines(2)->Meter->Value(), 130);
    // CurrentLine is 0-based, so 2 is the third line, whose three cards and 130 percent are
    // reported below.
    sequencing_->CurrentLine = 2;
    EXPECT_EQ(sequencing_->CurrentLineKanbanCount(), 3);
    EXPECT_EQ(sequencing_->CurrentLineKanbanList(), L"S3-1/1;S3-2/1;S3-3/1;");
    EXPECT_EQ(sequencing_->CurrentLineCapacityUsed(), 130);
}
