// The Production Leveling Board against the real server on the demo plant: a move of two
// kanbans to the next day through the move bar and the scheduler assistant, and the line-balance
// dialog from the chart's popup.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "boards/KVSchedAssis_FRM.h"
#include "boards/KVSelectLineBalance_DLG.h"
#include "framework/KVBase_CO.h"
#include "framework/KVObjectManager_UNT.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"

#include "program/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
const TDateTime BoardDate = EncodeDate(2027, 3, 17);

// Kanbans not yet started can move; a late one stays in the first day's column wherever it goes.
bool Movable(TDataSet& prmGrid)
{
    const int status = prmGrid.FieldByName(L"KANBANSTATUS")->AsInteger();
    return (status == kvksReleased || status == kvksEmpty) && prmGrid.FieldByName(L"LATE")->AsInteger() == 0;
}

// The bar with the most movable kanbans among the days that have a next day on the board, one-time
// bars first. The demo cell's one-time kanbans are one a day, so its replenishment kanbans serve
// for a move of two.
TKVBarNode* BusiestBar(TKVProductionLevelingBoardForm& prmBoard)
{
    TKVBarNode* busiest = nullptr;
    int most = 0;
    TDataSet& grid = *prmBoard.DataModule()->GridDataset;
    std::vector<TKVBarNode*> bars;
    for (int i = 0; i + 1 < prmBoard.KVBarTree->OneTimeBarCount(); ++i)
    {
        bars.push_back(prmBoard.KVBarTree->OneTimeBar(i));
    }
    for (int i = 0; i + 1 < prmBoard.KVBarTree->ReplenishmentBarCount(); ++i)
    {
        bars.push_back(prmBoard.KVBarTree->ReplenishmentBar(i));
    }
    for (TKVBarNode* bar : bars)
    {
        prmBoard.KVBarTree->Select(bar, false);
        int count = 0;
        if (grid.Active())
        {
            for (grid.First(); !grid.Eof(); grid.Next())
            {
                count += Movable(grid) ? 1 : 0;
            }
        }
        if (count > most)
        {
            most = count;
            busiest = bar;
        }
    }
    prmBoard.KVBarTree->ClearSelection();
    return busiest;
}

// Answers each question of the assistant with its "Continue" answer, else its first.
bool AnswerContinuing(TKVProductionLevelingBoardForm& prmBoard, int prmHandle, TPoint prmCentre,
                      String& prmResult, std::vector<String>& questions)
{
    std::unique_ptr<TKVSchedulerAssistantForm> assistant(Forms::Create<TKVSchedulerAssistantForm>(&prmBoard));
    TKVSchedulerAssistantForm* shown = assistant.get();
    shown->StatusTimer->OnTimer = [shown, &questions](TObject* prmSender)
    {
        shown->StatusTimerTimer(prmSender);
        if (!shown->Visible() || shown->AnswerCount() == 0)
        {
            return;
        }
        GrabToArtifactPng(*shown, "production-leveling-assistant.png");
        questions.push_back(shown->MessageText);
        int answer = 0;
        for (int i = 0; i < shown->AnswerCount(); ++i)
        {
            answer = shown->AnswerButton(i)->Tag == 1 ? i : answer;
        }
        shown->AnswerButton(answer)->Click();
    };
    const bool accepted = shown->Execute(prmHandle, prmCentre) == mrOk;
    prmResult = shown->Result;
    return accepted;
}
// A board of the demo cell over ten days from the board date, shown.
std::unique_ptr<TKVProductionLevelingBoardForm> DemoCellBoard()
{
    std::unique_ptr<TKVProductionLevelingBoardForm> board(
        Forms::Create<TKVProductionLevelingBoardForm>(nullptr));
    board->SetBounds(0, 0, 1000, 700);
    board->Show();
    board->SetNavigationContext(L"ASM-1", 0, BoardDate, 10);
    return board;
}

// A board that polls, by name, with its Refresh button's press.
struct PollingBoard
{
    const char* name;
    TKVDataForm* form;
    std::function<void()> refresh;
};

// The other boards that poll, shown on the demo plant: the Cell Leader Board of the demo cell, the
// Kanban Status Board and the Kanban Dependencies Board of OT-5101B.
struct PollingBoards
{
    PollingBoards()
        : cellLeader(Forms::Create<TKVCellLeaderBoardForm>(nullptr)),
          status(Forms::Create<TKVKanbanStatusBoardForm>(nullptr)),
          dependencies(Forms::Create<TKVKanbanDependenciesBoardForm>(nullptr))
    {
        cellLeader->Show();
        cellLeader->SetNavigationContext(L"ASM-1", 0, BoardDate);
        status->Show();
        dependencies->Show();
        dependencies->SetNavigationContext(L"OT-5101B", 1);
    }
    // These and the leveling board given, that first.
    std::vector<PollingBoard> With(TKVProductionLevelingBoardForm& prmLeveling) const
    {
        return {
            {"Production Leveling", &prmLeveling, [&prmLeveling] { prmLeveling.RefreshBtnClick(nullptr); }},
            {"Cell Leader", cellLeader.get(), [this] { cellLeader->RefreshBtnClick(nullptr); }},
            {"Kanban Status", status.get(), [this] { status->RefreshBtnClick(nullptr); }},
            {"Kanban Dependencies", dependencies.get(), [this] { dependencies->RefreshBtnClick(nullptr); }}};
    }

    std::unique_ptr<TKVCellLeaderBoardForm> cellLeader;
    std::unique_ptr<TKVKanbanStatusBoardForm> status;
    std::unique_ptr<TKVKanbanDependenciesBoardForm> dependencies;
};

} // namespace

TEST(ProductionLevelingEndToEnd, TwoKanbansMoveToTheNextDayAndTheLineBalancesList)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    const std::unique_ptr<TKVProductionLevelingBoardForm> board = DemoCellBoard();
    ASSERT_EQ(board->KVBarTree->OneTimeBarCount(), 10);
    std::vector<String> questions;
    board->RunSchedulerAssistant = [&](int Handle, TPoint Centre, String& Result)
    { return AnswerContinuing(*board, Handle, Centre, Result, questions); };

    TKVBarNode* bar = BusiestBar(*board);
    ASSERT_NE(bar, nullptr) << "a day with one-time kanbans";
    const TDateTime day = bar->Date();
    const bool oneTime = bar->Kind == bkOneTime;
    board->KVBarTree->Select(bar, false);
    TDataSet& grid = *board->DataModule()->GridDataset;
    ASSERT_TRUE(grid.Active());
    board->OneTimeKanbanDBGrid->SelectedRows().Clear();
    std::set<String> moved;
    for (grid.First(); !grid.Eof() && moved.size() < 2; grid.Next())
    {
        if (!Movable(grid))
        {
            continue;
        }
        board->OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
        moved.insert(grid.FieldByName(L"KANBANID")->AsString() + L"/" +
                     grid.FieldByName(L"SEQNO")->AsString());
    }
    ASSERT_EQ(moved.size(), 2u);
    board->DoUpdateSelectedCapacity();
    ASSERT_TRUE(board->KVBarTree->HasMoveBar());
    GrabToArtifactPng(*board, "production-leveling-before-move.png");

    // The move bar dropped on the next day; the board reloads when the drag ends.
    board->KVBarTree->DropMoveBar(day + 1);
    board->FormEndDropBar(board->KVBarTree);
    // A kanban the rules refuse to move ("Unable to move the kanban K:S ...") stays; the others are
    // on the new day after the reload.
    int movedCount = 0;
    for (const String& kanban : moved)
    {
        const int index = board->FindList()->IndexOf(kanban);
        ASSERT_GE(index, 0) << StringToUtf8(kanban);
        const auto* where = static_cast<const TKVFindInfos*>(board->FindList()->GetObject(index));
        EXPECT_EQ(where->IsOneTime, oneTime);
        String key = kanban;
        key[key.find(L'/')] = L':';
        bool refused = false;
        for (const String& question : questions)
        {
            refused = refused || question.find(L"Unable to move the kanban " + key + L" ") != String::npos;
        }
        EXPECT_EQ(where->Date, refused ? day : day + 1) << StringToUtf8(kanban);
        movedCount += refused ? 0 : 1;
    }
    EXPECT_GE(movedCount, 1);
    ASSERT_EQ(client.Messages().size(), 1u);
    EXPECT_EQ(client.Messages()[0].Text, L"Date sucessfully changed.");

    // The chart's popup item opens the dialog on the day under the popup point; without a kanban
    // in the grid the day's first kanban tells the server which line balance is in force.
    ModalHooks hooks;
    int balances = 0;
    String selected;
    hooks.On(L"TKVSelectLineBalanceDLG",
             [&](TForm& prmForm)
             {
                 auto& dialog = static_cast<TKVSelectLineBalanceDLG&>(prmForm);
                 balances = dialog.GridDataset->RecordCount();
                 if (dialog.GridDataset->FieldByName(L"ISSELECTED")->AsInteger() == 1)
                 {
                     selected = dialog.GridDataset->FieldByName(L"LINEBALANCEID")->AsString();
                 }
                 EXPECT_EQ(dialog.ItemComboBox->Text(), L"") << "a mixed-model cell's pseudo item is no item";
                 EXPECT_EQ(dialog.ItemComboBox->Items().Count(), 0);
                 GrabToArtifactPng(dialog, "production-leveling-line-balances.png");
                 dialog.SetModalResult(mrCancel);
             });
    ContextMenuAt(*board->KVBarTree, 80 + 35, 50);
    board->GraphPopupMenu->CloseMenu();
    board->ChangeLineBalanceMenuClick(board->ChangeLineBalance2Menu);
    EXPECT_GT(balances, 0);
    EXPECT_FALSE(selected.empty()) << "the grid stands on the line balance in force";
    EXPECT_EQ(client.Messages().size(), 1u) << "opened without an error";
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST(ProductionLevelingEndToEnd, StartedWithoutAHorizonTheBoardSaysSoAndTheClientGoesOn)
{
    DemoClient client(
        {L"-Hostname:", L"-User:demo", L"-Access:111", L"-Start:3", L"-Cell:ASM-1", L"-Date:17032027"});
    TKVProductionLevelingBoardForm* board = nullptr;
    for (TKVAutoObject* object : *GComObjects)
    {
        if (auto* found = dynamic_cast<TKVProductionLevelingBoardForm*>(object->GetForm()))
        {
            board = found;
        }
    }
    ASSERT_NE(board, nullptr) << "the board opened";
    EXPECT_EQ(board->HorizonEdit->Text(), L"-1");
    ASSERT_EQ(client.Messages().size(), 1u);
    EXPECT_EQ(client.Messages()[0].Text, L"Invalid Horizon.");
    EXPECT_EQ(client.Main().OpenBoardCount, 1);
    EXPECT_FALSE(Application->Terminated()) << "the client goes on";

    // The user puts a horizon in and the board loads.
    board->HorizonEdit->SetText(L"7");
    board->RefreshGraph();
    EXPECT_EQ(board->KVBarTree->OneTimeBarCount(), 7);
}

TEST(ProductionLevelingEndToEnd, AStaleLineBalanceChoiceSaysWhyInTheClientsWordsAndReloads)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    const std::unique_ptr<TKVProductionLevelingBoardForm> board = DemoCellBoard();
    // Another user renumbers a flow line of the board's first day after the board was loaded.
    const ProcessResult renumbered =
        RunProgram(OSTRELCALL_PROGRAM, {"RescheduleFlowLine", "ASM-1", "2027/03/17", "1"});
    ASSERT_EQ(renumbered.exitCode, 0) << renumbered.out << renumbered.err;

    ModalHooks hooks;
    hooks.On(L"TKVSelectLineBalanceDLG", [](TForm& prmForm) { prmForm.SetModalResult(mrOk); });
    board->KVBarTree->Select(board->KVBarTree->OneTimeBar(0), false);
    EXPECT_NO_THROW(board->ChangeLineBalanceMenuClick(board->ChangeLineBalanceMenu));
    ASSERT_EQ(client.Messages().size(), 1u);
    EXPECT_EQ(client.Messages()[0].Text,
              L"Error: This record has been modified by another user. Please refresh.");
    // Reloaded: the same choice made again is taken.
    board->KVBarTree->Select(board->KVBarTree->OneTimeBar(0), false);
    EXPECT_NO_THROW(board->ChangeLineBalanceMenuClick(board->ChangeLineBalanceMenu));
    EXPECT_EQ(client.Messages().size(), 1u);
    EXPECT_TRUE(hooks.Unexpected.empty());
}

// A stale board polls no more, so nothing tells it that its server ended and another one started:
// one press of Refresh connects again and reloads, on every board.
TEST(ProductionLevelingEndToEnd, OneRefreshOfAStaleBoardConnectsToTheServerStartedAgainAndReloads)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    TKVClientForm& main = client.Main();
    const std::unique_ptr<TKVProductionLevelingBoardForm> leveling = DemoCellBoard();
    const PollingBoards others;
    const std::vector<PollingBoard> boards = others.With(*leveling);

    // Another client holds a replenishment kanban of the cell and the one-time kanban above
    // OT-5101B: every board goes stale, and its polls stop.
    const std::string stamp =
        StringToUtf8(FormatDateTime(L"yyyy/mm/dd hh:nn:ss.zzz", leveling->DataModule()->TimeStamp));
    for (const std::vector<std::string>& kanban :
         {std::vector<std::string>{"L-BRK100", "4"}, std::vector<std::string>{"OT-5101A", "1"}})
    {
        const ProcessResult hold =
            RunProgram(OSTRELCALL_PROGRAM, {"HoldKanban", kanban[0], kanban[1], "MNT", "1", stamp});
        ASSERT_EQ(hold.exitCode, 0) << hold.out << hold.err;
    }
    for (const PollingBoard& board : boards)
    {
        // A refresh period later; the bound only keeps a fault from hanging the test.
        ASSERT_TRUE(WaitUntil([&] { return board.form->IsRefreshFlashing(); }, std::chrono::seconds(60)))
            << board.name;
    }

    for (const PollingBoard& board : boards)
    {
        SCOPED_TRACE(board.name);
        ASSERT_NO_THROW(DemoServer::StartAgain());
        ASSERT_FALSE(main.ServerLost);
        ASSERT_NO_THROW(board.refresh());
        EXPECT_FALSE(main.ServerLost);
        EXPECT_FALSE(board.form->IsRefreshFlashing()) << "reloaded";
        EXPECT_EQ(board.form->ConnectionStatusPane->Caption(),
                  L"Ostrel started again: earlier changes are gone.");
        EXPECT_TRUE(client.Messages().empty()) << StringToUtf8(client.Messages().front().Text);
    }
    EXPECT_EQ(leveling->KVBarTree->OneTimeBarCount(), 10);
}

// The server is started again after a move the demo plant's back end keeps in memory only: every
// board that still shows the lost server's document is stale and says so, and "earlier changes are
// gone" is said only by a board that loaded again and no longer shows them.
TEST(ProductionLevelingEndToEnd, AfterARestartOnlyABoardThatLoadedAgainSaysTheChangesAreGone)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    TKVClientForm& main = client.Main();
    const std::unique_ptr<TKVProductionLevelingBoardForm> leveling = DemoCellBoard();
    std::vector<String> questions;
    leveling->RunSchedulerAssistant = [&](int Handle, TPoint Centre, String& Result)
    { return AnswerContinuing(*leveling, Handle, Centre, Result, questions); };
    const String moved = L"OT-5102A/1";
    const auto day = [&]
    {
        const int index = leveling->FindList()->IndexOf(moved);
        return index < 0 ? TDateTime(0)
                         : static_cast<const TKVFindInfos*>(leveling->FindList()->GetObject(index))->Date;
    };
    const TDateTime held = day();
    ASSERT_EQ(held, EncodeDate(2027, 3, 22));

    // Moved a day later through the board, which reloads and shows it there.
    for (int i = 0; i < leveling->KVBarTree->OneTimeBarCount(); ++i)
    {
        if (leveling->KVBarTree->OneTimeBar(i)->Date() == held)
        {
            leveling->KVBarTree->Select(leveling->KVBarTree->OneTimeBar(i), false);
        }
    }
    TDataSet& grid = *leveling->DataModule()->GridDataset;
    ASSERT_TRUE(grid.Active());
    leveling->OneTimeKanbanDBGrid->SelectedRows().Clear();
    for (grid.First(); !grid.Eof(); grid.Next())
    {
        if (grid.FieldByName(L"KANBANID")->AsString() == L"OT-5102A")
        {
            leveling->OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
            break;
        }
    }
    leveling->DoUpdateSelectedCapacity();
    ASSERT_TRUE(leveling->KVBarTree->HasMoveBar());
    leveling->KVBarTree->DropMoveBar(held + 1);
    leveling->FormEndDropBar(leveling->KVBarTree);
    ASSERT_EQ(day(), held + 1);

    const PollingBoards others;
    const std::vector<PollingBoard> boards = others.With(*leveling);

    // The next call of any window finds the server ended and connects to the one started again.
    ASSERT_NO_THROW(DemoServer::StartAgain());
    ASSERT_NO_THROW(main.ConnectedServer());
    ASSERT_FALSE(main.ServerLost);
    leveling->DataModule()->NeedRefreshCheckTimerTimer(nullptr);
    for (const PollingBoard& board : boards)
    {
        SCOPED_TRACE(board.name);
        EXPECT_TRUE(board.form->IsRefreshFlashing());
        EXPECT_EQ(board.form->ConnectionStatusPane->Caption(),
                  L"Ostrel started again: Refresh shows what it holds.");
        EXPECT_LE(CaptionWidth(*board.form->ConnectionStatusPane), board.form->ConnectionStatusPane->Width())
            << "not cut";
        EXPECT_NE(board.form->ConnectionStatusPane->Hint().find(L": Refresh shows what it holds now."),
                  String::npos)
            << StringToUtf8(board.form->ConnectionStatusPane->Hint());
    }
    EXPECT_EQ(day(), held + 1) << "the lost server's document, until the board loads again";

    for (const PollingBoard& board : boards)
    {
        SCOPED_TRACE(board.name);
        ASSERT_NO_THROW(board.refresh());
        EXPECT_FALSE(board.form->IsRefreshFlashing());
        EXPECT_EQ(board.form->ConnectionStatusPane->Caption(),
                  L"Ostrel started again: earlier changes are gone.");
    }
    EXPECT_EQ(day(), held) << "what the server started again holds";
    ASSERT_EQ(client.Messages().size(), 1u);
    EXPECT_EQ(client.Messages()[0].Text, L"Date sucessfully changed.");
}
