// The Production Leveling Board window over the fake server: the horizon checks and reloads, the
// selected capacity and its move bar, read-only mode, find, and the hints of the bars.
#include "testsupport/FakeServerFixture.h"

#include "boards/KVCellSelection_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "vcl/controls/Mouse.h"
#include "vcl/controls/QtControls.h"
#include "vcl/db/TField.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <QDateEdit>
#include <QImage>

#include <algorithm>
#include <optional>
#include <set>
#include <span>

namespace
{
// Two days: one-time kanbans of 90 minutes and 2 hours and a replenishment kanban on the first,
// one one-time kanban on the second.
const std::wstring kBoard =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    L"<PLBData TimeStamp=\"2026/12/14 14:05:09\">\r\n"
    L"\t<Day Date=\"2026/12/15\" TotRequiredOT=\"3.5\" NetRequiredOT=\"2\" NetAvailableOT=\"10.5\" "
    L"ConsumedOT=\"1.5\" TotRequiredREP=\"4\" NetRequiredREP=\"3\" NetAvailableREP=\"3\" ConsumedREP=\"1\" "
    L"NetRequired=\"5\" NetAvailable=\"13.5\" Consumed=\"2.5\" TotalCapacity=\"16\" "
    L"PercentOfReplenishment=\"25\" "
    L"FlowLineCount=\"2\">\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K1\" SeqNo=\"1\" Status=\"10\" Quantity=\"5\" "
    L"ScheduledDate=\"2026/12/15\" Duration=\"90\" TimeUnit=\"20\" Item=\"I1\" OnHold=\"0\" Late=\"1\"/>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K2\" SeqNo=\"3\" Status=\"10\" Quantity=\"2\" "
    L"ScheduledDate=\"2026/12/15\" Duration=\"2\" TimeUnit=\"10\" Item=\"I2\" OnHold=\"1\" Late=\"0\"/>\r\n"
    L"\t\t\t<Kanban KanbanType=\"30\" KanbanId=\"R1\" SeqNo=\"1\" Status=\"10\" Quantity=\"8\" "
    L"ScheduledDate=\"2026/12/15\" Duration=\"4\" TimeUnit=\"10\" Item=\"I3\" OnHold=\"0\" Late=\"0\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</Day>\r\n"
    L"\t<Day Date=\"2026/12/16\" TotRequiredOT=\"1\" TotalCapacity=\"8\" FlowLineCount=\"1\">\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"K5\" SeqNo=\"1\" Status=\"10\" Quantity=\"1\" "
    L"Duration=\"1\" "
    L"TimeUnit=\"10\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</Day>\r\n"
    L"</PLBData>\r\n";

// Dec15 is both the first day of kBoard and the current date that GetPDDate answers with.
const TDateTime Dec15 = EncodeDate(2026, 12, 15);

class ProductionLevelingBoardTest : public FakeServerFixture
{
protected:
    ProductionLevelingBoardTest()
    {
        // Both answers are set before the form is created, so the navigation below loads kBoard on
        // the date 2026/12/15.
        AnswerText(L"GetPDDate", L"prmCurrentDateP", L"2026/12/15");
        AnswerText(L"GeneratePLB", L"prmXmlStreamP", kBoard);
        board.reset(Forms::Create<TKVProductionLevelingBoardForm>(nullptr));
        board->SetBounds(0, 0, 784, 663);
        // The navigation loads CELL1 from Dec15 over 2 days, so each test starts with one
        // GeneratePLB call and one one-time bar per day.
        board->SetNavigationContext(L"CELL1", 0, Dec15, 2);
    }
    // The form is released before the base fixture, and the fake it calls, are torn down.
    ~ProductionLevelingBoardTest() override { board.reset(); }

    // Each reload adds one GeneratePLB call to the fake, so the difference between two counts is
    // the number of loads in between.
    int Loads() { return fake->CountOf(L"GeneratePLB"); }
    // The data module's grid dataset, which OneTimeKanbanDBGrid shows; it is closed until a bar is
    // selected.
    TDataSet& Grid() { return *board->DataModule()->GridDataset; }
    // Selects the rows of these kanban ids in this order.
    void SelectRows(std::initializer_list<const wchar_t*> prmIds)
    {
        // For each id, the search restarts at the first row and marks the first matching row as
        // selected; an id with no row selects nothing. The selection grows in the order of the
        // ids, and the cursor is left on the last match.
        for (const wchar_t* id : prmIds)
        {
            for (Grid().First(); !Grid().Eof(); Grid().Next())
            {
                if (Grid().FieldByName(L"KANBANID")->AsString() == id)
                {
                    board->OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
                    break;
                }
            }
        }
    }

    std::unique_ptr<TKVProductionLevelingBoardForm> board;
};
} // namespace

TEST_F(ProductionLevelingBoardTest, TheHorizonIsCheckedBeforeAnythingIsCleared)
{
    struct Case
    {
        String text;
        std::optional<int> loadedDays; // nullopt: "Invalid Horizon."
    };
    // "1" and "31" are refused. An empty text loads the horizon already in place, 2 from the
    // fixture, and writes it back into the edit; "30" and "2" load as typed.
    const Case cases[] = {{L"1", std::nullopt}, {L"31", std::nullopt}, {L"", 2}, {L"30", 30}, {L"2", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        board->HorizonEdit->SetText(c.text);
        const int before = Loads();
        if (c.loadedDays)
        {
            board->RefreshGraph();
            EXPECT_EQ(Loads(), before + 1);
            // The edit's text and argument 2 of GeneratePLB both carry the days that were loaded.
            EXPECT_EQ(board->HorizonEdit->Text(), std::to_wstring(*c.loadedDays));
            EXPECT_EQ(ArgumentInt(fake->LastCall(L"GeneratePLB").Arguments.at(2)), *c.loadedDays);
        }
        else
        {
            // Before the refused refresh, the chart still shows the two one-time bars of kBoard's
            // two days.
            EXPECT_EQ(board->KVBarTree->OneTimeBarCount(), 2) << "the chart stays as it was";
            try
            {
                board->RefreshGraph();
                ADD_FAILURE() << "loaded";
            }
            catch (const Exception& error)
            {
                EXPECT_EQ(error.Message(), L"Invalid Horizon.");
            }
            // A refused horizon makes no GeneratePLB call.
            EXPECT_EQ(Loads(), before);
        }
    }
    try
    {
        // The navigation context goes through the same check, so a horizon of -1 throws there too.
        board->SetNavigationContext(L"CELL1", 0, Dec15, -1);
        ADD_FAILURE() << "loaded";
    }
    catch (const Exception& error)
    {
        EXPECT_EQ(error.Message(), L"Invalid Horizon.");
    }
    // The edit shows -1 after the refusal, so the text is written before the check fails.
    EXPECT_EQ(board->HorizonEdit->Text(), L"-1");
}

TEST_F(ProductionLevelingBoardTest, LeavingTheHorizonReloadsOnlyWhenItChanged)
{
    board->HorizonEdit->SetText(L"10");
    board->RefreshGraph();
    const int loads = Loads();
    // Leaving the edit with the same text it was loaded with does not reload; the changed text 11
    // reloads once.
    board->HorizonEditExit(board->HorizonEdit);
    EXPECT_EQ(Loads(), loads);
    board->HorizonEdit->SetText(L"11");
    board->HorizonEditExit(board->HorizonEdit);
    EXPECT_EQ(Loads(), loads + 1);

    // As the user leaves it: the focus goes to the next control.
    board->Show();
    // SetFocus takes effect only in the active window, so the test waits for activation and then
    // for focus.
    ASSERT_TRUE(WaitUntil([&] { return board->Impl().Widget->isActiveWindow(); }));
    board->HorizonEdit->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return board->HorizonEdit->Focused(); }));
    board->HorizonEdit->SetText(L"12");
    board->StartDatePicker->SetFocus();
    // Moving the focus to StartDatePicker is what triggers the exit handler, and its reload
    // arrives later, so the test waits for the count.
    EXPECT_TRUE(WaitUntil([&] { return Loads() == loads + 2; }));
    EXPECT_EQ(ArgumentInt(fake->LastCall(L"GeneratePLB").Arguments.at(2)), 12);
}

TEST_F(ProductionLevelingBoardTest, EverySpeedButtonHasACaptionOrAGlyph)
{
    // FacelessSpeedButtons must report no names for the form.
    EXPECT_EQ(FacelessSpeedButtons(*board), std::vector<String>{});
    EXPECT_EQ(board->ToggleCheckButton->Layout(), blGlyphRight) << "the tick right of \"Select All \"";
}

TEST_F(ProductionLevelingBoardTest, WithoutAGridKanbanTheLineBalancesAreAskedForByTheDaysFirstKanban)
{
    // One line balance, both default and selected; the hook cancels the selection dialog, so
    // nothing is changed on the server.
    AnswerText(
        L"GetLineBalances", L"prmLineBalanceV",
        Document({L"<GetLineBalance>", L"\t<Item ItemCode=\"NOITEM\" ItemDesc=\"\">", L"\t<LineBalanceList>",
                  L"\t\t<LineBalance LineBalanceId=\"A0\" IsDefault=\"1\" IsSelected=\"1\" TimeUnit=\"20\"/>",
                  L"\t</LineBalanceList>", L"\t</Item>", L"</GetLineBalance>"}));
    ModalHooks hooks;
    hooks.On(L"TKVSelectLineBalanceDLG", [](TForm& prmForm) { prmForm.SetModalResult(mrCancel); });
    // No bar has been selected, so the grid is closed and the request cannot take a kanban from
    // it.
    ASSERT_FALSE(Grid().Active());
    // 80 + 35 lands on the first day's column; the popup test below puts the second day's column
    // 70 further right.
    ContextMenuAt(*board->KVBarTree, 80 + 35, 50);
    board->GraphPopupMenu->CloseMenu();
    board->ChangeLineBalanceMenuClick(board->ChangeLineBalance2Menu);
    const FakeOstrelCall& request = fake->LastCall(L"GetLineBalances");
    // With the grid closed, the request takes Dec15's first kanban: K1 as argument 1 and its SeqNo
    // 1 as argument 2.
    EXPECT_EQ(ArgumentText(request.Arguments.at(1)), L"K1");
    EXPECT_EQ(ArgumentInt(request.Arguments.at(2)), 1);
    // Only the cancelled dialog appears, and no message is shown.
    EXPECT_TRUE(hooks.Unexpected.empty());
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(ProductionLevelingBoardTest, TheReplenishmentShareIsHatchedWhiteOnTheChartsPaper)
{
    TKVBarTree& chart = *board->KVBarTree;
    // Organize lays out the bars before painting, so the share bar's bounds are set when they are
    // read below.
    chart.Organize();
    TBitmap picture(chart.Width(), chart.Height());
    chart.PaintTo(picture.Canvas());
    const auto* share = static_cast<const TKVBarNode*>(chart.ReplenishmentShareBars[0]);
    // The share bar must be taller than 10 pixels, so the inset scan below has rows to sample.
    ASSERT_GT(share->Y1 - share->Y0, 10);
    // Right of the narrow bars that stand in the column.
    int hatch = 0;
    int paper = 0;
    for (int x = share->X0 + 25; x < share->X1 - 2; ++x)
    {
        for (int y = share->Y0 + 2; y < share->Y1 - 2; ++y)
        {
            const TColor pixel = picture.Canvas().Pixel(x, y);
            // Pure white pixels count as hatch, and ChartPaperColor pixels as paper.
            hatch += pixel == clWhite ? 1 : 0;
            paper += pixel == ChartPaperColor ? 1 : 0;
        }
    }
    EXPECT_GT(hatch, 0) << "the hatch's lines";
    // More paper than hatch means the share is drawn as separate lines over the paper, not as a
    // white fill.
    EXPECT_GT(paper, hatch) << "the paper between them";
}

// A week whose largest stack is 40 hours, on a board of 700 x 500 with its legend shown: the scale
// runs to 53 by steps of 10, and 6.7 of the 8 columns are in view.
TEST_F(ProductionLevelingBoardTest, AtSevenHundredByFiveHundredNoAxisTextIsCutOrWrittenOverAnother)
{
    std::wstring week = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                        L"<PLBData TimeStamp=\"2026/12/14 14:05:09\">\r\n";
    // Seven days, Dec15 to Dec21, with empty kanban lists; Dec17 requires 40 hours and each of the
    // others 4.
    for (int day = 15; day < 22; ++day)
    {
        week += L"\t<Day Date=\"2026/12/" + std::to_wstring(day) + L"\" TotRequiredOT=\"" +
                (day == 17 ? L"40" : L"4") +
                L"\" TotalCapacity=\"16\" FlowLineCount=\"1\"><KanbanList/></Day>\r\n";
    }
    week += L"</PLBData>\r\n";
    AnswerText(L"GeneratePLB", L"prmXmlStreamP", week);
    board->SetBounds(0, 0, 700, 500);
    // The menu handler toggles the legend; it is hidden when the form is created.
    board->KanbanLegendDataMenuClick(nullptr);
    // Loads the week from the answer just set.
    board->SetNavigationContext(L"CELL1", 0, Dec15, 7);
    TKVBarTree& chart = *board->KVBarTree;
    chart.Organize();
    ASSERT_DOUBLE_EQ(chart.LeftAxis().Max, 53);
    ASSERT_DOUBLE_EQ(chart.LeftAxis().Increment, 10);
    std::vector<String> texts;
    for (const TKVAxisLabel& label : chart.LeftAxisLabels())
    {
        texts.push_back(label.Text);
    }
    // The labels run by steps of 10, and the top of the scale, 53, is labelled as well.
    EXPECT_EQ(texts, (std::vector<String>{L"0h", L"10h", L"20h", L"30h", L"40h", L"53h"}));

    TScrollBar& bar = *board->HorizScrollBar;
    // Not every column fits at 700 pixels, so the scroll bar is enabled.
    ASSERT_TRUE(bar.Enabled());
    for (const int position : {1, bar.Max()})
    {
        SCOPED_TRACE(position);
        // At both ends of the scroll, every date label must end within the bottom panel.
        bar.Scroll(scPosition, position);
        const auto dates = chart.BottomAxisLabels();
        ASSERT_FALSE(dates.empty());
        for (const TKVAxisLabel& date : dates)
        {
            EXPECT_LE(date.Bounds.Right, chart.BottomPanel()->Width()) << date.Text << " whole";
        }
        if (position == bar.Max())
        {
            // At the end of the scroll, the last label is Dec21, which is Dec15 + 6.
            EXPECT_EQ(dates.back().Text, DateToStr(Dec15 + 6)) << "the last day, at the end of the scroll";
        }
    }
}

TEST_F(ProductionLevelingBoardTest, AStartDateTypedIntoThePickerLoadsFromThatDay)
{
    board->Show();
    ASSERT_TRUE(WaitUntil([&] { return board->Impl().Widget->isActiveWindow(); }));
    board->StartDatePicker->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return board->StartDatePicker->Focused(); }));
    const int loads = Loads();
    // With the day section selected, the digits typed next replace the day of the date.
    static_cast<QDateEdit*>(board->StartDatePicker->Impl().Widget.data())
        ->setSelectedSection(QDateTimeEdit::DaySection);
    SendKey(*board->StartDatePicker, '2');
    SendKey(*board->StartDatePicker, '0');
    // Typing alone does not reload; Return does, with the date now set to the 20th.
    EXPECT_EQ(Loads(), loads);
    SendKey(*board->StartDatePicker, VK_RETURN);
    ASSERT_EQ(Loads(), loads + 1);
    // Argument 1 of GeneratePLB is the start date.
    EXPECT_DOUBLE_EQ(fake->LastCall(L"GeneratePLB").Arguments.at(1).date, EncodeDate(2026, 12, 20));
}

TEST_F(ProductionLevelingBoardTest, SelectedKanbansMakeAMoveBarOfTheirHours)
{
    // Selecting Dec15's one-time bar opens the grid on that day's two one-time kanbans, K1 and K2.
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    ASSERT_TRUE(Grid().Active());
    EXPECT_TRUE(board->ToggleCheckButton->Enabled());
    EXPECT_EQ(Grid().RecordCount(), 2);
    // Clearing the selection leaves only the rows that SelectRows marks.
    board->OneTimeKanbanDBGrid->SelectedRows().Clear();
    SelectRows({L"K2", L"K1"});
    board->DoUpdateSelectedCapacity();
    ASSERT_TRUE(board->KVBarTree->HasMoveBar());
    // K1's 90 minutes (TimeUnit 20) are 1.5 hours, and K2's 2 hours (TimeUnit 10) are 2: the move
    // bar is 3.5 hours.
    EXPECT_DOUBLE_EQ(board->KVBarTree->MoveBar()->Value, 3.5);
    EXPECT_EQ(board->KVBarTree->MoveBar()->Kind, bkOneTimeMove);
    // The lists run from the last bookmark of the selection to the first.
    TBookmarkList& selection = board->OneTimeKanbanDBGrid->SelectedRows();
    // The list order depends on which bookmark comes last in the selection, so the test reads that
    // row and expects either order to match it.
    Grid().GotoBookmark(selection.Items(selection.Count() - 1));
    const String last = Grid().FieldByName(L"KANBANID")->AsString();
    EXPECT_EQ(board->DataModule()->KanbanIdList, last == L"K1" ? L"K1,K2" : L"K2,K1");
    EXPECT_EQ(board->DataModule()->SeqNoList, last == L"K1" ? L"1,3" : L"3,1");

    // A row in another unit refuses the sum.
    Grid().Edit();
    Grid().FieldByName(L"TIMEUNIT")->SetAsInteger(3);
    Grid().Post();
    try
    {
        board->DoUpdateSelectedCapacity();
        ADD_FAILURE() << "summed";
    }
    catch (const Exception& error)
    {
        EXPECT_EQ(error.Message(), L"Invalid time unit");
    }
}

TEST_F(ProductionLevelingBoardTest, ShareAndTotalBarsLeaveTheGridEmpty)
{
    for (TKVUniqueList* series :
         {&board->KVBarTree->ReplenishmentShareBars, &board->KVBarTree->TotalCapacityBars})
    {
        // First a one-time bar, so that the grid opens and the toggle button is enabled; then the
        // share or total bar must close the grid and disable the button again.
        board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
        ASSERT_TRUE(board->ToggleCheckButton->Enabled());
        board->KVBarTree->Select(static_cast<TKVBarNode*>(series->Get(0)), false);
        EXPECT_FALSE(Grid().Active());
        EXPECT_FALSE(board->ToggleCheckButton->Enabled());
        board->DoUpdateSelectedCapacity();
        // With the grid closed, nothing is selected, so no move bar is made.
        EXPECT_FALSE(board->KVBarTree->HasMoveBar());
    }
}

TEST_F(ProductionLevelingBoardTest, ReadOnlyPressesNeitherSelectNorDrag)
{
    board->Show();
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    board->OneTimeKanbanDBGrid->SelectedRows().Clear();
    // SetReadOnly passes read-only mode on to the chart.
    board->SetReadOnly();
    EXPECT_TRUE(board->KVBarTree->ReadOnly);
    // A press on the grid in read-only mode neither selects the row nor starts a drag.
    board->KanbanDBGridMouseDown(board->OneTimeKanbanDBGrid, mbLeft, {}, 20, 40);
    EXPECT_EQ(board->OneTimeKanbanDBGrid->SelectedRows().Count(), 0);
    EXPECT_FALSE(board->OneTimeKanbanDBGrid->Dragging());
}

TEST_F(ProductionLevelingBoardTest, FindSelectsTheDaysBarAndMovesTheGrid)
{
    // FindList holds one "ID/SEQNO" entry per kanban of the board, four in kBoard, with K2/3
    // second.
    ASSERT_EQ(board->FindList()->Count(), 4);
    EXPECT_EQ(board->FindList()->Get(1), L"K2/3");
    EXPECT_TRUE(board->FindBtn->Enabled());
    // Locating K2/3 as a one-time kanban on Dec15 selects that day's one-time bar and moves the
    // grid to K2.
    board->LocateKanban(L"K2", 3, true, Dec15);
    EXPECT_EQ(board->KVBarTree->SelectedFirst(), board->KVBarTree->OneTimeBarAt(Dec15));
    EXPECT_EQ(Grid().FieldByName(L"KANBANID")->AsString(), L"K2");

    // K9 is not on the board, and Dec15 + 5 is outside it, so a single "Kanban not present." is
    // shown.
    board->LocateKanban(L"K9", 1, true, Dec15 + 5);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, L"Kanban not present.");
}

TEST_F(ProductionLevelingBoardTest, TheCellButtonReloadsOnTheChosenCellAndCancelChangesNothing)
{
    // Two cells: C3 of type 10 and C2 of type 20.
    AnswerText(L"GetAllCells", L"prmXmlStreamP",
               Document({L"<GetAllCellsData>",
                         L"\t<ProductionCell CellId=\"C3\" Description=\"Lathes\" Type=\"10\"/>",
                         L"\t<ProductionCell CellId=\"C2\" Description=\"Presses\" Type=\"20\"/>",
                         L"</GetAllCellsData>"}));
    ModalHooks hooks;
    String chosen;
    TModalResult answer = mrOk;
    hooks.On(L"TKVSelectionDLG",
             [&](TForm& form)
             {
                 auto& dialog = static_cast<TKVSelectionDLG&>(form);
                 EXPECT_EQ(dialog.Caption(), L"Production cell selection");
                 TDataSet& cells = *dialog.CellsDataset;
                 // Moves the dialog's dataset to the chosen cell, so that the cursor is on that
                 // cell when the dialog closes.
                 for (cells.First(); !cells.Eof() && cells.FieldByName(L"CELLID")->AsString() != chosen;
                      cells.Next())
                 {
                 }
                 form.SetModalResult(answer);
             });
    // The capacity starts at index 1, so a switch back to index 0 can be seen.
    board->CapacityComboBox->SetItemIndex(1);

    // Only a multi-model cell takes the capacity back to hours.
    struct Case
    {
        const wchar_t* cell;
        int type;
        int capacityIndex;
    };
    for (const Case& c : {Case{L"C3", 10, 1}, Case{L"C2", 20, 0}})
    {
        SCOPED_TRACE(c.cell);
        chosen = c.cell;
        const int loads = Loads();
        board->ProductionCellBtn->Click();
        EXPECT_EQ(board->ProductionCellEdit->Text(), c.cell);
        // The edit's Tag holds the type of the chosen cell.
        EXPECT_EQ(board->ProductionCellEdit->Tag, c.type);
        EXPECT_EQ(board->CapacityComboBox->ItemIndex(), c.capacityIndex);
        // Each accepted choice reloads once, on the chosen cell.
        ASSERT_EQ(Loads(), loads + 1);
        EXPECT_EQ(ArgumentText(fake->LastCall(L"GeneratePLB").Arguments.at(0)), c.cell);
    }

    // Cancel keeps C2, its type 20 in Tag, and the loaded board.
    answer = mrCancel;
    chosen = L"C3";
    const int loads = Loads();
    board->ProductionCellBtn->Click();
    EXPECT_EQ(board->ProductionCellEdit->Text(), L"C2");
    EXPECT_EQ(board->ProductionCellEdit->Tag, 20);
    EXPECT_EQ(Loads(), loads);
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST_F(ProductionLevelingBoardTest, FindListsTheBoardsKanbansAndSelectsTheChosenOnesBar)
{
    ModalHooks hooks;
    std::vector<String> entries;
    String chosen;
    TModalResult answer = mrOk;
    hooks.On(L"TKVFindKanbanForm",
             [&](TForm& form)
             {
                 auto& find = static_cast<TKVFindKanbanForm&>(form);
                 // Collects the combo box's entries each time the form is shown, so every case
                 // checks the list afresh.
                 entries.clear();
                 for (int i = 0; i < find.KanbanComboBox->Items().Count(); ++i)
                 {
                     entries.push_back(find.KanbanComboBox->Items()[i]);
                 }
                 EXPECT_FALSE(find.KanbanComboBox->SelText().empty());
                 EXPECT_EQ(find.KanbanComboBox->SelText(), find.KanbanComboBox->Text())
                     << "typing replaces the first entry";
                 // Typed, as a planner does: the combo box's index stays on the first entry.
                 find.KanbanComboBox->SetText(chosen);
                 form.SetModalResult(answer);
             });

    struct Case
    {
        const wchar_t* entry;
        bool oneTime;
        TDateTime day;
        const wchar_t* row;
    };
    // A one-time kanban and a replenishment kanban on Dec15, and a one-time kanban on Dec15 + 1,
    // each with the grid row it should land on.
    for (const Case& c : {Case{L"K2/3", true, Dec15, L"K2"}, Case{L"R1/1", false, Dec15, L"R1"},
                          Case{L"K5/1", true, Dec15 + 1, L"K5"}})
    {
        SCOPED_TRACE(c.entry);
        chosen = c.entry;
        board->FindBtn->Click();
        // The entries are K1/1, K2/3, K5/1 and R1/1, in that order.
        EXPECT_EQ(entries, (std::vector<String>{L"K1/1", L"K2/3", L"K5/1", L"R1/1"}));
        TKVBarNode* bar =
            c.oneTime ? board->KVBarTree->OneTimeBarAt(c.day) : board->KVBarTree->ReplenishmentBarAt(c.day);
        ASSERT_NE(bar, nullptr);
        // Exactly one bar is selected: the previous selection is replaced, not added to.
        EXPECT_EQ(board->KVBarTree->SelectedCount(), 1);
        EXPECT_EQ(board->KVBarTree->SelectedFirst(), bar);
        EXPECT_EQ(Grid().FieldByName(L"KANBANID")->AsString(), c.row);
    }

    // Cancel leaves the last find in place: K5's bar on Dec15 + 1 and its grid row.
    answer = mrCancel;
    chosen = L"K1/1";
    board->FindBtn->Click();
    EXPECT_EQ(board->KVBarTree->SelectedFirst(), board->KVBarTree->OneTimeBarAt(Dec15 + 1));
    EXPECT_EQ(Grid().FieldByName(L"KANBANID")->AsString(), L"K5");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(board->FindList()->Count(), 4) << "the board keeps its list and its entries";
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST_F(ProductionLevelingBoardTest, HintsDescribeEachKindOfBar)
{
    TStringList lines;
    board->KVBarTreeGetHint(nullptr, board->KVBarTree->OneTimeBarAt(Dec15), &lines);
    // The one-time bar's hint has six lines: the kind, then capacities such as NetRequiredOT as
    // "2h", down to the flow line count of 2.
    ASSERT_EQ(lines.Count(), 6);
    EXPECT_EQ(lines.Get(0), L"One time");
    EXPECT_EQ(lines.Get(1), L"Net Required Capacity: 2h");
    EXPECT_EQ(lines.Get(5), L"No. Flow Lines: 2");
    board->KVBarTreeGetHint(
        nullptr, static_cast<TKVBarNode*>(board->KVBarTree->ReplenishmentShareBars.Get(0)), &lines);
    // The same list is passed again and now holds five lines, so the hint replaces its content
    // rather than adding to it; the percentage is written with two decimals, 25 as "25.00 %".
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines.Get(0), L"% of replenishment");
    EXPECT_EQ(lines.Get(1), L"25.00 %");
    EXPECT_EQ(lines.Get(2), L"Net Required Capacity: 4h");
}

TEST_F(ProductionLevelingBoardTest, AMoveIsValidatedByTheAssistantAndAnAcceptedOneIsConfirmed)
{
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    board->OneTimeKanbanDBGrid->SelectedRows().Clear();
    // Only K1 is selected, so the move carries the lists "K1" and "1".
    SelectRows({L"K1"});
    board->DoUpdateSelectedCapacity();
    // The move call returns handle 17, which the assistant must receive.
    fake->Answer(L"ChangeKanbanScheduledDate", {{L"prmHandle", ::Variant(int32_t{17})}});
    struct Case
    {
        bool accept;
        String result;
        std::vector<String> messages;
    };
    const Case cases[] = {{true, L"", {L"Date sucessfully changed."}}, {false, L"-2146696950||K1:1", {}}};
    for (const Case& c : cases)
    {
        int handleSeen = 0;
        bool validatingSeen = false;
        // Stands in for the scheduler assistant: it records the handle and whether the chart was
        // validating at the time, and gives back the case's result and answer.
        board->RunSchedulerAssistant = [&](int Handle, TPoint, String& Result)
        {
            handleSeen = Handle;
            validatingSeen = board->KVBarTree->IsValidating();
            Result = c.result;
            return c.accept;
        };
        const size_t before = dialogs.Messages().size();
        // accepted starts as the opposite of the expected answer, so the check below shows that
        // the drop wrote it.
        bool accepted = !c.accept;
        board->KVBarTreeDropBar(nullptr, board->KVBarTree->MoveBar(),
                                board->KVBarTree->OneTimeBarAt(Dec15 + 1), accepted);
        EXPECT_EQ(accepted, c.accept);
        EXPECT_EQ(handleSeen, 17);
        EXPECT_TRUE(validatingSeen);
        // Validating is on while the assistant runs and off again once the drop ends.
        EXPECT_FALSE(board->Validating());
        const FakeOstrelCall& move = fake->LastCall(L"ChangeKanbanScheduledDate");
        EXPECT_EQ(ArgumentText(move.Arguments.at(0)), L"K1");
        EXPECT_EQ(ArgumentText(move.Arguments.at(1)), L"1");
        std::vector<String> shown;
        for (size_t i = before; i < dialogs.Messages().size(); ++i)
        {
            shown.push_back(dialogs.Messages()[i].Text);
        }
        if (c.accept)
        {
            EXPECT_EQ(shown, c.messages);
        }
        else
        {
            // The refusal's reason is shown; no confirmation.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0], L"Date sucessfully changed.");
        }
    }
}

TEST_F(ProductionLevelingBoardTest, AGridPressSelectsTheRowAndTheMoveBarFollows)
{
    board->Show();
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    // With the cursor on the first row, K1, the press at y 40 selects it.
    Grid().First();
    board->KanbanDBGridMouseDown(board->OneTimeKanbanDBGrid, mbLeft, {}, 20, 40);
    EXPECT_EQ(board->OneTimeKanbanDBGrid->SelectedRows().Count(), 1);
    ASSERT_TRUE(board->KVBarTree->HasMoveBar()) << "the press's selection makes the move bar";
    // K1's 90 minutes make a move bar of 1.5 hours.
    EXPECT_DOUBLE_EQ(board->KVBarTree->MoveBar()->Value, 1.5);
    // Ctrl keeps the selection and adds the current row.
    Grid().Next();
    // Ctrl adds K2's 2 hours to the selection: 1.5 + 2 = 3.5.
    board->KanbanDBGridMouseDown(board->OneTimeKanbanDBGrid, mbLeft, {ssCtrl}, 20, 65);
    EXPECT_EQ(board->OneTimeKanbanDBGrid->SelectedRows().Count(), 2);
    EXPECT_DOUBLE_EQ(board->KVBarTree->MoveBar()->Value, 3.5);
}

TEST_F(ProductionLevelingBoardTest, AnOpenDetailBoardFollowsTheGrid)
{
    AnswerText(L"GetKanbanDetail", L"prmKanbanInfo",
               Document({L"<GetKanbanDetail>", L"\t<Kanban KanbanId=\"K1\" SeqNo=\"1\" Type=\"40\"/>",
                         L"</GetKanbanDetail>"}));
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    Grid().First();
    // Opens the detail board for the grid's current row, K1.
    board->DetailsMenuClick(board->DetailsMenu);
    ASSERT_TRUE(board->DetailBoard);
    EXPECT_EQ(ArgumentText(fake->LastCall(L"GetKanbanDetail").Arguments.at(0)), L"K1");
    Grid().Next();
    // Moving the grid to K2 asks for K2's detail while the detail board is visible.
    EXPECT_EQ(ArgumentText(fake->LastCall(L"GetKanbanDetail").Arguments.at(0)), L"K2");
    // A hidden detail board is left alone.
    board->DetailBoard->put_Visible(0);
    const int calls = fake->CountOf(L"GetKanbanDetail");
    Grid().First();
    // With the detail board hidden, moving the grid makes no further GetKanbanDetail call.
    EXPECT_EQ(fake->CountOf(L"GetKanbanDetail"), calls);
}

TEST_F(ProductionLevelingBoardTest, TheFlagColumnPicturesTheLateAndTheOnHoldKanbans)
{
    board->Show();
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    ASSERT_TRUE(Grid().Active());
    TKVDBGrid& grid = *board->OneTimeKanbanDBGrid;
    // Grabs the widget as the screen shows it, so the check reads the painted colours.
    const QImage picture = ControlWidget(grid)->grab().toImage();
    // The flag column comes first after the indicator; K1 (late) is the first row, K2 (on hold) the
    // second.
    const int flag = grid.IndicatorOffset();
    auto colours = [&](int prmRow)
    {
        const TRect cell = grid.CellRect(flag, grid.TitleOffset() + prmRow);
        std::set<QRgb> seen;
        for (int x = cell.Left; x < cell.Right; ++x)
        {
            for (int y = cell.Top; y < cell.Bottom; ++y)
            {
                // The alpha byte is masked off, so only the red, green and blue values are
                // compared.
                seen.insert(picture.pixel(x, y) & 0xFFFFFF);
            }
        }
        return seen;
    };
    const QRgb red = 0xFF0000;
    const QRgb yellow = 0xFFFF00;
    EXPECT_EQ(colours(0).count(red), 1u) << "the late picture";
    EXPECT_EQ(colours(1).count(yellow), 1u) << "the on-hold picture";
    // The on-hold row shows its own picture and not the late one.
    EXPECT_EQ(colours(1).count(red), 0u);
}

TEST_F(ProductionLevelingBoardTest, TheGridShowsTheRowsItsPaneHolds)
{
    // Fourteen kanbans on the first day, the board at the size it opens with.
    std::wstring kanbans;
    for (int i = 1; i <= 12; ++i)
    {
        // Twelve more kanbans, M1 to M12; find returns the first KanbanList end, which is Dec15's,
        // so that day has 14.
        kanbans += L"\t\t\t<Kanban KanbanType=\"40\" KanbanId=\"M" + std::to_wstring(i) +
                   L"\" SeqNo=\"1\" Status=\"10\" Quantity=\"1\" ScheduledDate=\"2026/12/15\" Duration=\"1\" "
                   L"TimeUnit=\"10\"/>\r\n";
    }
    std::wstring document = kBoard;
    document.insert(document.find(L"\t\t</KanbanList>"), kanbans);
    AnswerText(L"GeneratePLB", L"prmXmlStreamP", document);
    board->SetBounds(0, 0, 700, 500);
    board->Show();
    board->RefreshGraph();
    board->KVBarTree->Select(board->KVBarTree->OneTimeBarAt(Dec15), false);
    ASSERT_EQ(Grid().RecordCount(), 14);
    TKVDBGrid& grid = *board->OneTimeKanbanDBGrid;
    // A 1x1 bitmap with the grid's font measures the height of one line of text.
    TBitmap text(1, 1);
    text.Canvas().Font.Assign(grid.Font());
    const int line = text.Canvas().TextHeight(L"Wg");
    EXPECT_LE(grid.DefaultRowHeight(), line + 4) << "a row is a line of text, not a button";
    const int rows = grid.VisibleRowCount();
    EXPECT_GE(rows, 4);
    // What is left below the last row shown is less than a row.
    const int pitch = grid.DefaultRowHeight() + grid.GridLineWidth();
    EXPECT_LT(grid.ClientHeight() - (rows + 1) * pitch, pitch);
}

TEST_F(ProductionLevelingBoardTest, TheChartsPopupTakesTheDayOfTheClickThatOpenedIt)
{
    board->Show();
    ModalHooks hooks;
    hooks.On(L"TKVSelectLineBalanceDLG", [](TForm& prmForm) { prmForm.SetModalResult(mrCancel); });
    AnswerText(L"GetLineBalances", L"prmLineBalanceV",
               Document({L"<GetLineBalance>", L"\t<Item ItemCode=\"NOITEM\" ItemDesc=\"\"/>",
                         L"</GetLineBalance>"}));
    TKVBarTree& chart = *board->KVBarTree;
    // A right click on the second day's column; the mouse has moved on to the first day's since.
    SetMouseCursorPosForTesting(chart.ClientToScreen(Point(80 + 35, 50)));
    ContextMenuAt(chart, 80 + 70 + 35, 50);
    board->GraphPopupMenu->CloseMenu();
    board->ChangeLineBalanceMenuClick(board->ChangeLineBalance2Menu);
    // Clears the cursor override so that later tests use the real mouse position.
    SetMouseCursorPosForTesting(std::nullopt);
    EXPECT_TRUE(hooks.Unexpected.empty());
    // Argument 3 is Dec15 + 1: the day comes from the click that opened the menu, not from where
    // the cursor is when the item is chosen.
    EXPECT_DOUBLE_EQ(fake->LastCall(L"GetLineBalances").Arguments.at(3).date, Dec15 + 1);
}

TEST_F(ProductionLevelingBoardTest, TheLegendPicturesEachStatusInBothKindsUnderTheKindsNames)
{
    ASSERT_TRUE(board->KanbanLegendDataMenu->Visible());
    // The legend pane starts hidden, and the menu click shows it.
    EXPECT_EQ(board->LegendSplitter->HiddenPane(), hpLowerRight) << "hidden until asked for";
    board->KanbanLegendDataMenu->Click();
    EXPECT_EQ(board->LegendSplitter->HiddenPane(), hpNone);

    std::vector<String> captions;
    std::vector<String> bold;
    for (int i = 0; i < board->LegendPanel->ControlCount(); ++i)
    {
        if (auto* label = dynamic_cast<TLabel*>(board->LegendPanel->Controls(i)))
        {
            captions.push_back(label->Caption());
            if (label->Font().Style.Contains(fsBold))
            {
                bold.push_back(label->Caption());
            }
        }
    }
    // The production group lists four statuses and the supplier group five, each group under its
    // bold heading.
    EXPECT_EQ(captions, (std::vector<String>{L"Production Kanbans", L"Empty", L"Released", L"In process",
                                             L"Completed", L"Supplier Kanbans", L"To be release", L"Released",
                                             L"In process", L"Shipped", L"Available"}));
    EXPECT_EQ(bold, (std::vector<String>{L"Production Kanbans", L"Supplier Kanbans"}));

    // Each row: the status' one-time card and its replenishment card, side by side.
    struct Column
    {
        std::vector<TImage*>& images;
        TKVKanbanKind kind;
        TPoint fill;
    };
    const TKVKanbanStatus production[] = {kvksEmpty, kvksReleased, kvksInProcess, kvksCompleted};
    const TKVKanbanStatus supplier[] = {kvksEmpty, kvksReleased, kvksInProcess, kvksShipped, kvksCompleted};
    // Each column's pictures are sampled at one point: (10, 10) for the one-time cards and (3, 9)
    // for the replenishment cards.
    for (const Column& column : {Column{board->LegendPictures.OTP, kvkkProductionOneTime, {10, 10}},
                                 Column{board->LegendPictures.RPLNP, kvkkProductionReplenishment, {3, 9}},
                                 Column{board->LegendPictures.OTS, kvkkPurchaseOneTime, {10, 10}},
                                 Column{board->LegendPictures.RPLNS, kvkkPurchaseReplenishment, {3, 9}}})
    {
        const bool ofProduction =
            column.kind == kvkkProductionOneTime || column.kind == kvkkProductionReplenishment;
        const std::span<const TKVKanbanStatus> statuses = ofProduction
                                                              ? std::span<const TKVKanbanStatus>(production)
                                                              : std::span<const TKVKanbanStatus>(supplier);
        // A column has one picture per status of its group, in the order of production or
        // supplier.
        ASSERT_EQ(column.images.size(), statuses.size());
        for (std::size_t i = 0; i < statuses.size(); ++i)
        {
            // The sampled pixel must be the colour that KanbanStatusColor gives for that status
            // and kind.
            EXPECT_EQ(column.images[i]->Picture().Canvas().Pixel(column.fill.X, column.fill.Y),
                      KanbanStatusColor(statuses[i], column.kind))
                << static_cast<int>(column.kind) << " " << i;
        }
    }
    for (std::size_t i = 0; i < board->LegendPictures.OTP.size(); ++i)
    {
        // The one-time and replenishment cards of a status share a row, with the one-time card on
        // the left.
        EXPECT_EQ(board->LegendPictures.OTP[i]->Top(), board->LegendPictures.RPLNP[i]->Top());
        EXPECT_LT(board->LegendPictures.OTP[i]->Left(), board->LegendPictures.RPLNP[i]->Left());
    }

    // The kinds' names rise from over their columns to the right: ink low over the one-time
    // column, and as high as the names are long.
    const TImage& names = *board->KindCaptionsImage;
    // The names image ends above the first row of cards.
    EXPECT_LT(names.Top() + names.Height(), board->LegendPictures.OTP.front()->Top());
    const TBitmap& picture = names.Picture();
    // The top-left pixel is taken as the paper, and any other colour counts as ink.
    const TColor paper = picture.Canvas().Pixel(0, 0);
    int top = picture.Height();
    int bottom = -1;
    int leftAtFoot = picture.Width();
    for (int y = 0; y < picture.Height(); ++y)
    {
        for (int x = 0; x < picture.Width(); ++x)
        {
            if (picture.Canvas().Pixel(x, y) != paper)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // Only ink in the last nine rows of the picture counts toward leftAtFoot, the foot
                // of the names.
                if (y > picture.Height() - 10)
                {
                    leftAtFoot = std::min(leftAtFoot, x);
                }
            }
        }
    }
    ASSERT_GE(bottom, 0) << "the names are written";
    // Ink spread over more than 40 rows means the names are written at an angle.
    EXPECT_GT(bottom - top, 40) << "at an angle, not along a line";
    EXPECT_LT(leftAtFoot, board->LegendPictures.RPLNP.front()->Left())
        << "the first name stands over the first column";

    // A second click hides the legend pane again.
    board->KanbanLegendDataMenu->Click();
    EXPECT_EQ(board->LegendSplitter->HiddenPane(), hpLowerRight);
}

TEST_F(ProductionLevelingBoardTest, EveryControlIsFoundByItsName)
{
    // Each listed name is checked on the form, and the list of those reported must be empty.
    EXPECT_EQ(UnnamedOf(*board, {L"ToolBarPanel",
                                 L"RefreshBtn",
                                 L"FindBtn",
                                 L"ProductionCellEdit",
                                 L"ProductionCellBtn",
                                 L"StartDatePicker",
                                 L"HorizonEdit",
                                 L"CapacityComboBox",
                                 L"HelpBtn",
                                 L"Splitter",
                                 L"Panel1",
                                 L"KVBarTree",
                                 L"HorizScrollBar",
                                 L"VertScrollBar",
                                 L"GridPanel",
                                 L"SelectAllPanel",
                                 L"ToggleCheckButton",
                                 L"LateBtn",
                                 L"OnHoldBtn",
                                 L"NoneBtn",
                                 L"OneTimeKanbanDBGrid",
                                 L"ChangeLineBalanceMenu",
                                 L"NavigatePopupMenu",
                                 L"DependenciesMenu",
                                 L"DetailsMenu",
                                 L"GraphPopupMenu",
                                 L"ChangeLineBalance2Menu",
                                 L"StatusBar",
                                 L"LegendSplitter"}),
              std::vector<String>{});
}
