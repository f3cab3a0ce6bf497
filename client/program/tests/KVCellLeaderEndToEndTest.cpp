// The Cell Leader Board against the real server on the demo plant (cell ASM-1, 2027/03/17).
#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVCompletedQty_DLG.h"
#include "boards/KVSelectOnHoldReason_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVServerWait_FRM.h"
#include "testsupport/BoardPoll.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/StoppedServer.h"
#include "vcl/controls/TTimer.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TScreen.h"

#include "com/LocalServerRegistration.h"
#include "com/tests/FreePort.h"
#include "interface/IOstrelManager.h"
#include "program/tests/ServerFixture.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const TDateTime kDemoDay = EncodeDate(2027, 3, 17);

// Fixture for each test: it starts a demo client on cell ASM-1 and the demo day, then finds the
// Cell Leader Board form among the live automation objects. `board` stays null when no object
// holds such a form, which is why every test asserts it first.
class CellLeaderEndToEnd : public ::testing::Test
{
protected:
    // The backend defaults to OLE DB, and CellLeaderOnTheErp passes business objects instead. The
    // arguments match the ones OtherClientProgram gives its child, except for the cell.
    explicit CellLeaderEndToEnd(DemoBackend prmBackend = DemoBackend::OleDb)
        : client(
              {L"-Hostname:", L"-User:demo", L"-Access:111", L"-Start:1", L"-Cell:ASM-1", L"-Date:17032027"},
              prmBackend)
    {
        // Scans every registered object. If several hold a Cell Leader Board form, the last one
        // found is kept.
        for (TKVAutoObject* object : *GComObjects)
        {
            // dynamic_cast yields null for objects whose form is of another type, so those are
            // skipped.
            if (auto* found = dynamic_cast<TKVCellLeaderBoardForm*>(object->GetForm()))
            {
                board = found;
            }
        }
    }

    // Each line's cards, then the available and the on-hold explorer: "id/seq;" each.
    std::vector<String> Panes() const
    {
        std::vector<String> panes;
        for (int i = 0; i < board->KVSequencing->FlowLineCount(); ++i)
        {
            String line;
            for (const TKVKanbanNode* card : board->KVSequencing->FlowLines(i)->Kanbans)
            {
                // Each card adds "id/seq;" in line order, so a line holding two cards reads like
                // "L-BRK100/4;OT-5101A/1;".
                line += card->ListEntry();
            }
            panes.push_back(line);
        }
        panes.push_back(board->KVAvailableExplorer->KanbanList());
        panes.push_back(board->KVOnHoldExplorer->KanbanList());
        return panes;
    }

    // The board's Kanban element of the server's document now.
    String KanbanElement(const String& prmIdAndSeq)
    {
        // Asks the server for a fresh document on every call rather than reading the board, so
        // tests can compare what the board shows with what the server holds.
        const String document = client.Main().Server.GenerateCLB(L"ASM-1", kDemoDay);
        // The needle is an attribute fragment such as KanbanId="L-BRK100" SeqNo="5". Only its
        // first occurrence is used, and an empty string means the document lacks it.
        const std::size_t at = document.find(prmIdAndSeq);
        if (at == String::npos)
        {
            return String();
        }
        // Walks back from the match to the element's opening "<Kanban " and forward to the first
        // "/>" after the match. The slice leaves the "/>" out, so tests search attributes inside
        // one element only.
        const std::size_t start = document.rfind(L"<Kanban ", at);
        return document.substr(start, document.find(L"/>", at) - start);
    }

    // The card of that kanban in a pane; none when the pane does not show it.
    static TKVKanbanNode* CardIn(TKVTree& prmPane, const String& prmIdAndSeq)
    {
        // Looks at every shape of the pane and skips the ones that are not kanban cards. The entry
        // is compared with ";" appended, so callers pass "L-BRK100/5" without it.
        for (int i = 0; i < prmPane.ShapeCount(); ++i)
        {
            auto* card = dynamic_cast<TKVKanbanNode*>(prmPane.Shapes(i));
            if (card != nullptr && card->ListEntry() == prmIdAndSeq + L";")
            {
                return card;
            }
        }
        return nullptr;
    }
    // The completed-quantity dialog answered with a quantity and a button.
    void AnswerQuantity(ModalHooks& prmHooks, double prmQuantity, TModalResult prmResult)
    {
        // Registers a handler for the moment the dialog of that class opens modally. The handler
        // sets the quantity and closes the dialog with the given result, so a drop or report
        // continues without a person. Tests pass mrYes to report completion and use a bare mrOk
        // hook to dismiss it.
        prmHooks.On(L"TKVCompletedQtyDlg",
                    [prmQuantity, prmResult](TForm& prmForm)
                    {
                        auto& dialog = static_cast<TKVCompletedQtyDlg&>(prmForm);
                        dialog.QuantityEdit->SetValue(prmQuantity);
                        dialog.SetModalResult(prmResult);
                    });
    }

    // The late L-BRK100/5 dragged from the available kanbans onto line 1, and the board reloaded.
    void DropLateCardOnLineOne()
    {
        // Takes the first available card. On the demo cell it is the only one there, L-BRK100/5.
        TKVKanbanNode* card = board->KVAvailableExplorer->Kanbans(0);
        bool accept = true;
        bool erase = false;
        // `accept` starts true and `erase` false. The handler writes its verdict back into both.
        board->Drops->KVSequencingDropNode(board->KVAvailableExplorer, card, 1, 3, card->Status, false,
                                           accept, erase);
        // An ASSERT inside a void helper only returns from the helper. The calling test goes on
        // unless it checks for a fatal failure.
        ASSERT_TRUE(accept);
        // The drop schedules a reload. Waiting for it before RefreshGraph makes the panes show the
        // server's answer rather than the layout from before the drop.
        ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
        board->RefreshGraph();
    }

    // Lives for the whole test. `board` points into the forms this client opened and does not own
    // them.
    DemoClient client;
    TKVCellLeaderBoardForm* board = nullptr;
};

// The same board with the plant read through the ERP's business objects, which take completed
// quantities.
class CellLeaderOnTheErp : public CellLeaderEndToEnd
{
protected:
    // Only the backend differs. ARefusedCompletionOnADropSendsNothingMore expects the default
    // backend to refuse a completion, while this fixture's test expects a partial report to go
    // through.
    CellLeaderOnTheErp() : CellLeaderEndToEnd(DemoBackend::BusinessObjects) {}
};

// Another cell leader's client beside the board: the client program itself on the same server,
// with its test agent, showing the Cell Leader Board of a cell, driven from outside as a person
// uses it. Ended with the scope.
class OtherClientProgram
{
public:
    // The port and the unattended flag are set in this process's environment only long enough for
    // the started program to see them. They are removed afterwards, so later tests and this
    // process do not keep them. The log is truncated so that each run starts empty.
    explicit OtherClientProgram(const std::string& prmCell)
        : log_(std::string(std::getenv("PLANDECK_HOME")) + "/KVClient.other.log")
    {
        // The agent's endpoint under the installation's home, beside nobody else's.
        unsetenv("XDG_RUNTIME_DIR");
        // A fresh free port per instance keeps this agent's endpoint apart from any other
        // client's.
        setenv("KVCLIENT_PORT", std::to_string(FreePort()).c_str(), 1);
        setenv("PLANDECK_UNATTENDED", "1", 1);
        const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = StartProgram(KVCLIENT_PROGRAM,
                            {"/TestAgent", "-Hostname:", "-User:demo", "-Access:111", "-Start:1",
                             "-Cell:" + prmCell, "-Date:17032027"},
                            log);
        // `open` returns -1 on failure. StartProgram then still receives -1, and only a valid
        // descriptor is closed here once the program has started.
        if (log >= 0)
        {
            close(log);
        }
        unsetenv("PLANDECK_UNATTENDED");
        unsetenv("KVCLIENT_PORT");
    }
    OtherClientProgram(const OtherClientProgram&) = delete;
    OtherClientProgram& operator=(const OtherClientProgram&) = delete;
    // Only a started program (pid above zero) gets SIGTERM. It is then waited for up to ten
    // seconds, so leaving the scope does not leave a client running.
    ~OtherClientProgram()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            WaitProgram(pid_, std::chrono::seconds(10));
        }
    }

    // The driver's answer to a command for this client; every command has a minute.
    ProcessResult Drive(const std::vector<std::string>& prmArgs) const
    {
        // Runs the driver under `timeout` with 60 seconds, so a hung driver fails one command
        // instead of stalling the test. The driver targets this client by pid, and the caller's
        // arguments are appended.
        std::vector<std::string> args = {"60", KVTESTDRIVER_PROGRAM, "--pid", std::to_string(pid_)};
        args.insert(args.end(), prmArgs.begin(), prmArgs.end());
        return RunProgram("/usr/bin/timeout", args);
    }
    // The centre "x y" of a card in a pane of its board, from the pane's table; empty when the pane
    // does not show it.
    std::vector<std::string> CardCentre(const std::string& prmPane, const std::string& prmKanban,
                                        const std::string& prmSeq) const
    {
        // The driver's answer is parsed as lines of tab-separated columns, one row per card.
        std::istringstream table(
            Drive({"tablecontent", "TKVCellLeaderBoardForm/" + prmPane, "cards.txt"}).out);
        for (std::string line; std::getline(table, line);)
        {
            std::vector<std::string> columns;
            std::istringstream cells(line);
            for (std::string column; std::getline(cells, column, '\t');)
            {
                columns.push_back(column);
            }
            // A row matches on kanban id in column 0 and sequence in column 1. The centre is taken
            // from the third- and second-to-last columns. For example, "L-CAL210\t5\t120\t48\tQLT"
            // gives {"120", "48"}.
            if (columns.size() >= 3 && columns[0] == prmKanban && columns[1] == prmSeq)
            {
                return {columns[columns.size() - 3], columns[columns.size() - 2]};
            }
        }
        // An empty vector means no row matched. Callers check for exactly two elements.
        return {};
    }
    int Pid() const { return pid_; }
    std::string Log() const { return ReadFile(log_); }

private:
    // Path of the child's output log. Log() reads it back for failure messages.
    std::string log_;
    // Stays -1 until the program starts, and stays non-positive if starting fails, in which case
    // the destructor sends no signal.
    int pid_ = -1;
};

} // namespace

// Checks that the start-up arguments take effect: cell field, date picker, the demo plant's panes
// in line-1, line-2, available, on-hold order, and no message boxes.
TEST_F(CellLeaderEndToEnd, OpensOnTheDemoCellAndDayWithItsKanbans)
{
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ProductionCellEdit->Text(), L"ASM-1");
    EXPECT_DOUBLE_EQ(board->DatePicker->Date(), kDemoDay);
    EXPECT_EQ(Panes(), (std::vector<String>{L"L-BRK100/3;", L"L-BRK100/4;OT-5101A/1;", L"L-BRK100/5;",
                                            L"L-BRK110/6;"}))
        << "the late L-BRK100/5 of line 2 waits among the available kanbans";
    // Messages() collects the message boxes the client would have shown. Empty means none
    // appeared.
    EXPECT_TRUE(client.Messages().empty());
}

TEST_F(CellLeaderEndToEnd, ADraggedCardIsOnItsNewLineAfterTheReload)
{
    ASSERT_NE(board, nullptr);
    ModalHooks hooks;
    hooks.On(L"TKVCompletedQtyDlg", [](TForm& form) { form.SetModalResult(mrOk); }); // Drag
    TKVKanbanNode* card = nullptr;
    // The loop leaves `card` at the last available card. It is null only when the pane is empty.
    for (int i = 0; i < board->KVAvailableExplorer->KanbanCount(); ++i)
    {
        card = board->KVAvailableExplorer->Kanbans(i);
    }
    ASSERT_NE(card, nullptr);
    board->KVAvailableExplorer->Select(card, false);
    // The drag object carries the selected kanbans, so selecting the card first is what puts it
    // into the drag.
    std::unique_ptr<TKVKanbanNodeDragObject> drag(SelectedKanbansDragObject(*board->KVAvailableExplorer));
    const TKVKanbanNode* first = board->KVSequencing->FlowLines(0)->Kanbans.front();
    board->KVSequencing->DragDrop(drag.get(), first->CenterX(), first->Y1 + 40);
    // Unexpected collects modal forms that had no hook. Any entry means the drop opened a dialog
    // the test did not plan for.
    EXPECT_TRUE(hooks.Unexpected.empty());
    ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
    board->RefreshGraph();

    const std::vector<String> panes = Panes();
    EXPECT_NE(panes.at(0).find(L"L-BRK100/5;"), String::npos) << panes.at(0);
    // Index 2 is the available pane, which must be empty once its single card has moved.
    EXPECT_EQ(panes.at(2), L"");
    const String element = KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"5\"");
    EXPECT_NE(element.find(L"FlowLine=\"1\""), String::npos) << element;
    for (const TKVKanbanNode* moved : board->KVSequencing->FlowLines(0)->Kanbans)
    {
        if (moved->ListEntry() == L"L-BRK100/5;")
        {
            // The production sequence the board shows must appear in the server's element with six
            // decimals. For example, ProdSeq 2.5 must appear as ProductionSequence="2.500000".
            EXPECT_NE(
                element.find(L"ProductionSequence=\"" + FormatFloat(L"0.000000", moved->ProdSeq) + L"\""),
                String::npos)
                << element << " against " << moved->ProdSeq;
        }
    }
}

// A separate process holds a kanban. The board's poll must notice and flash the refresh button,
// and a manual refresh must clear the flash and show the card on hold.
TEST_F(CellLeaderEndToEnd, AChangeFromAnotherConnectionFlashesRefreshAndTheReloadShowsIt)
{
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->IsRefreshFlashing());
    // A second connection holds L-BRK100/4 with the remark MNT.
    const String stamp = FormatDateTime(L"yyyy/mm/dd hh:nn:ss.zzz", board->DataModule->TimeStamp);
    const ProcessResult hold =
        RunProgram(OSTRELCALL_PROGRAM, {"HoldKanban", "L-BRK100", "4", "MNT", "1", StringToUtf8(stamp)});
    ASSERT_EQ(hold.exitCode, 0) << hold.out << hold.err;
    // The next poll finds it, a refresh period later; the bound only keeps a fault from hanging the
    // test, with room for a busy machine.
    ASSERT_TRUE(WaitUntil([&] { return board->IsRefreshFlashing(); }, std::chrono::seconds(60)));

    // Refreshing reloads the board, which must end the flashing and move L-BRK100/4 into the
    // on-hold pane.
    board->RefreshBtnClick(nullptr);
    EXPECT_FALSE(board->IsRefreshFlashing());
    TKVKanbanNode* held = nullptr;
    for (int i = 0; i < board->KVOnHoldExplorer->KanbanCount(); ++i)
    {
        if (board->KVOnHoldExplorer->Kanbans(i)->ListEntry() == L"L-BRK100/4;")
        {
            held = board->KVOnHoldExplorer->Kanbans(i);
        }
    }
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Reason, L"Maintenance & repair")
        << "the demo plant's document gives the code alone; the reason list gives its description";
}

// Another cell leader, at a client of their own on ASM-2, gives the held L-CAL210/5 another remark
// through its popup menu; then this board's held L-BRK110/6 is dragged onto line 1: the release and
// the placement with the stamp the release handed back both go through, and the board, which
// shows nothing of ASM-2, is not stale.
TEST_F(CellLeaderEndToEnd, AHeldCardDraggedOntoALineIsPlacedWhateverAnotherCellChanged)
{
    ASSERT_NE(board, nullptr);
    // The other client starts in the constructor and is ended when the test's scope exits, so a
    // failing assertion still stops it.
    const OtherClientProgram other("ASM-2");
    ASSERT_GT(other.Pid(), 0);
    // Waits for the other client's board to appear before driving it. Its log is added to the
    // failure message.
    const ProcessResult shown = other.Drive({"wait", "TKVCellLeaderBoardForm", "30"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err << other.Log();

    const std::vector<std::string> heldThere = other.CardCentre("KVOnHoldExplorer", "L-CAL210", "5");
    ASSERT_EQ(heldThere.size(), 2u) << "the demo plant changed: L-CAL210/5 is not held on ASM-2";
    const std::string pane = "TKVCellLeaderBoardForm/KVOnHoldExplorer";
    // The click on the card's centre comes before the popup menu opens at the same point.
    other.Drive({"click", pane, heldThere[0], heldThere[1]});
    other.Drive({"popup", pane, heldThere[0], heldThere[1], "Assign remark..."});
    const ProcessResult dialog = other.Drive({"wait", "TKVSelectOnHoldReasonForm", "30"});
    ASSERT_EQ(dialog.exitCode, 0) << dialog.err << other.Log();
    // The first remark, MAT, in place of QLT.
    const std::string grid = "TKVSelectOnHoldReasonForm/OnHoldDBGrid";
    // The driver answers with the cell rectangle of row 1's Code column as numbers separated by
    // ";". Only the first four are kept. For example, "10;40;90;60" gives a click at (50, 50).
    std::istringstream rect(other.Drive({"get", grid, "CellRect;#1;Code"}).out);
    std::vector<int> sides;
    for (std::string side; std::getline(rect, side, ';') && sides.size() < 4;)
    {
        sides.push_back(std::stoi(side));
    }
    ASSERT_EQ(sides.size(), 4u);
    other.Drive({"click", grid, std::to_string((sides[0] + sides[2]) / 2),
                 std::to_string((sides[1] + sides[3]) / 2)});
    other.Drive({"click", "TKVSelectOnHoldReasonForm/OKBtn"});
    // Polls ASM-2's document. The remark counts only if ReasonCode="MAT" occurs before the first
    // "/>" after the match, that is, inside L-CAL210/5's own element.
    const auto remarked = [&]
    {
        const String document = client.Main().Server.GenerateCLB(L"ASM-2", kDemoDay);
        const std::size_t at = document.find(L"KanbanId=\"L-CAL210\" SeqNo=\"5\"");
        return at != String::npos && document.find(L"ReasonCode=\"MAT\"", at) < document.find(L"/>", at);
    };
    ASSERT_TRUE(WaitUntil(remarked, std::chrono::seconds(30))) << other.Log();

    // Only after the other cell's change has reached the server does this board move its own held
    // card.
    TKVKanbanNode* card = CardIn(*board->KVOnHoldExplorer, L"L-BRK110/6");
    ASSERT_NE(card, nullptr) << "the demo plant changed: L-BRK110/6 is not held on ASM-1";
    bool accept = true;
    bool erase = false;
    board->Drops->KVSequencingDropNode(board->KVOnHoldExplorer, card, 1, 3, card->Status, false, accept,
                                       erase);
    EXPECT_TRUE(accept) << "the placement was refused";
    ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
    const String element = KanbanElement(L"KanbanId=\"L-BRK110\" SeqNo=\"6\"");
    EXPECT_NE(element.find(L"FlowLine=\"1\""), String::npos) << element;
    // OnHold="0" in the server's element shows the release reached the server, not only the
    // layout.
    EXPECT_NE(element.find(L"OnHold=\"0\""), String::npos) << element;

    // One poll after the board's own change. The poll must succeed, and the refresh button must
    // not flash, since ASM-2 is not shown on this board.
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_FALSE(board->IsRefreshFlashing()) << "a board stale after its own change alone";
}

// The server is ended through an external call. Polls are then driven by hand until the client
// marks the server as lost.
TEST_F(CellLeaderEndToEnd, AServerThatEndedIsToldByTheNextPollAndStartedAgainByTheNextChange)
{
    ASSERT_NE(board, nullptr);
    TKVClientForm& main = client.Main();
    const ProcessResult kill = RunProgram(OSTRELCALL_PROGRAM, {"KillServer"});
    ASSERT_EQ(kill.exitCode, 0) << kill.out << kill.err;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // Calling the timer's handler directly runs a poll at once instead of waiting a
            // refresh period.
            board->DataModule->NeedRefreshCheckTimerTimer(nullptr);
            return main.ServerLost;
        }));
    LocalServerEntry registered;
    // The status caption and the refresh hint must name the loopback address with the port the
    // server registered under.
    ASSERT_EQ(FindLocalServer(CLSID_OstrelManager, &registered), S_OK);
    const String address = L"127.0.0.1:" + std::to_wstring(registered.port);
    EXPECT_NE(board->ConnectionStatusPane->Caption().find(address), String::npos)
        << board->ConnectionStatusPane->Caption();
    EXPECT_NE(board->RefreshBtn->Hint().find(address), String::npos);
    EXPECT_TRUE(client.Messages().empty());

    // The next change starts the server again through activation; the board reloads from it first.
    ModalHooks hooks;
    hooks.On(L"TKVCompletedQtyDlg", [](TForm& form) { form.SetModalResult(mrOk); }); // Drag the late card
    // This drop is built on the ended server's data, so it is refused. It still starts the server
    // again and clears ServerLost.
    TKVKanbanNode* card = board->KVAvailableExplorer->Kanbans(0);
    bool accept = true;
    bool erase = false;
    board->Drops->KVSequencingDropNode(board->KVAvailableExplorer, card, 1, 3, card->Status, false, accept,
                                       erase);
    EXPECT_FALSE(accept) << "made on the data of the server that ended";
    EXPECT_FALSE(main.ServerLost);
    ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
    // After the reload, the board shows the demo plant as the new server holds it.
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel started again: earlier changes are gone.");
    EXPECT_EQ(Panes(), (std::vector<String>{L"L-BRK100/3;", L"L-BRK100/4;OT-5101A/1;", L"L-BRK100/5;",
                                            L"L-BRK110/6;"}));
    EXPECT_FALSE(board->IsRefreshFlashing());
    EXPECT_TRUE(client.Messages().empty()) << client.Messages().front().Text;

    // And goes on: the same change now reaches the new server.
    card = board->KVAvailableExplorer->Kanbans(0);
    // The refused drop wrote false into `accept`, so it is reset before the handler runs again.
    accept = true;
    board->Drops->KVSequencingDropNode(board->KVAvailableExplorer, card, 1, 3, card->Status, false, accept,
                                       erase);
    EXPECT_TRUE(accept);
    EXPECT_NE(KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"5\"").find(L"FlowLine=\"1\""), String::npos);
}

// Unlike the previous test, the server is killed outright after a change it held only in memory,
// and the refresh button, not a change, starts it again.
TEST_F(CellLeaderEndToEnd, AServerKilledAndStartedAgainByRefreshIsToldWithTheChangesItDidNotKeep)
{
    ASSERT_NE(board, nullptr);
    TKVClientForm& main = client.Main();
    // Snapshot of the demo plant's panes, compared once the restarted server has lost the move.
    const std::vector<String> demo = Panes();
    // A change the demo plant's back end keeps in memory only: the late card onto line 1.
    ModalHooks hooks;
    hooks.On(L"TKVCompletedQtyDlg", [](TForm& form) { form.SetModalResult(mrOk); });
    DropLateCardOnLineOne();
    ASSERT_NE(Panes(), demo);

    // The pid of the serving process now. After the restart it must differ.
    const int killed = DemoServer::ServingProcess();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            board->DataModule->NeedRefreshCheckTimerTimer(nullptr);
            return main.ServerLost;
        }));
    board->RefreshBtnClick(nullptr);
    ASSERT_FALSE(main.ServerLost);
    EXPECT_NE(DemoServer::ServingProcess(), killed);
    EXPECT_EQ(Panes(), demo) << "the move went with the server";
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel started again: earlier changes are gone.");
    EXPECT_EQ(
        board->ConnectionStatusPane->Hint(),
        L"Ostrel on " + main.ServerAddress() +
            L" was started again: the board shows what it holds now. Changes made before the restart are not "
            L"kept: its back end keeps them in memory only.");
    // The longer status text must fit the pane's width.
    EXPECT_LE(CaptionWidth(*board->ConnectionStatusPane), board->ConnectionStatusPane->Width()) << "not cut";
    EXPECT_EQ(board->RefreshBtn->Hint(), L"Refresh");
    // Saves a picture of the board as a test artifact for inspection after the run.
    GrabToArtifactPng(*board, "board-server-started-again.png");

    // Polls flow again, and the lost connection is not told again.
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_FALSE(main.ServerLost);
    EXPECT_EQ(board->ConnectionStatusPane->Hint().find(L"does not answer"), String::npos);
    EXPECT_TRUE(client.Messages().empty());
}

// A server that is stopped rather than ended. The poll must block without freezing the window, and
// after its wait the client marks the server as lost.
TEST_F(CellLeaderEndToEnd, AServerThatHangsLeavesTheWindowAnsweringAndIsToldAfterThePollsWait)
{
    ASSERT_NE(board, nullptr);
    TKVClientForm& main = client.Main();
    // Disables the timer so that only the test's explicit poll runs and its timing is known.
    board->DataModule->NeedRefreshCheckTimer->SetEnabled(false); // the test's own poll alone
    // A second client of the same user on this host comes and goes first, as the program does.
    {
        // A second manager connects and disconnects as the same user from the same host. The user
        // list must still show the first client. The block releases the object before the server
        // is stopped.
        const Ostrel_TLB::TCOMIOstrelManager second = Ostrel_TLB::CoOstrelManager::Create();
        const String host = TKVClientForm::GetLocalComputerName();
        second.InitDbConnection(main.UserName, L"", host, L"");
        second.CloseDbConnection(main.UserName, host);
        const String users = second.GetUserList();
        EXPECT_NE(users.find(L"Id=\"demo\" System=\"" + host + L"\""), String::npos)
            << "the first client stays listed: " << users;
    }
    // Sets the poll's wait in the environment before the server is stopped and the poll starts.
    const ScopedEnvironment wait("KVCLIENT_POLL_WAIT_MS", "3000");
    // From here until Continue(), the server does not answer.
    StoppedServer stopped;

    board->DataModule->NeedRefreshCheckTimerTimer(nullptr);
    // PollOut is true because the stopped server cannot answer.
    ASSERT_TRUE(board->DataModule->PollOut());
    bool handled = false;
    bool pollOutThen = false;
    // The posted callback runs only if the event loop turns. PollOut still being true inside it
    // shows events were handled while the poll was outstanding.
    Application->Post(
        [&]
        {
            handled = true;
            pollOutThen = board->DataModule->PollOut();
        });
    ASSERT_TRUE(WaitUntil([&] { return handled; }));
    EXPECT_TRUE(pollOutThen) << "the window handled its events while the poll waited";

    // Once the poll's wait runs out, the client marks the server as lost.
    ASSERT_TRUE(WaitUntil([&] { return main.ServerLost; }));
    EXPECT_EQ(board->ConnectionStatusPane->Caption(),
              L"Ostrel on " + main.ServerAddress() + L" does not answer.");
    EXPECT_LE(CaptionWidth(*board->ConnectionStatusPane), board->ConnectionStatusPane->Width()) << "not cut";
    EXPECT_TRUE(client.Messages().empty()) << "a poll interrupts nobody";

    // Going on, it is the same server: what the board made on it is still there.
    stopped.Continue();
    // The same process answers again, so the hint says nothing about lost changes.
    board->RefreshBtnClick(nullptr);
    ASSERT_FALSE(main.ServerLost);
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel answers again.");
    EXPECT_EQ(board->ConnectionStatusPane->Hint(),
              L"Ostrel on " + main.ServerAddress() + L" answers again: the board shows what it holds now.");
}

// A change, not a poll, is sent to a stopped server. The wait window must show, and its Cancel
// gives the change up.
TEST_F(CellLeaderEndToEnd, AChangeToAHungServerShowsItsWaitAndGivenUpTheBoardShowsWhatTheServerHolds)
{
    ASSERT_NE(board, nullptr);
    TKVClientForm& main = client.Main();
    board->DataModule->NeedRefreshCheckTimer->SetEnabled(false);
    StoppedServer stopped;

    // Once the wait window shows, its Cancel; the window thread turns its loop meanwhile.
    bool waited = false;
    // Fires every 20 ms while ScheduleKanban blocks. It clicks Cancel on any wait window that is
    // visible and whose Cancel is enabled, noting that the window was seen.
    TTimer cancel(nullptr);
    cancel.SetInterval(20);
    cancel.OnTimer = [&](TObject*)
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
        {
            auto* window = dynamic_cast<TKVServerWaitForm*>(Screen->Forms(i));
            if (window != nullptr && window->Visible() && window->CancelBtn->Enabled())
            {
                waited = true;
                GrabToArtifactPng(*window, "server-wait.png");
                ClickAt(*window->CancelBtn, 5, 5);
            }
        }
    };
    int status = 0;
    // ScheduleKanban returns false for a change that was given up. `status` is its out parameter.
    EXPECT_FALSE(board->DataModule->ScheduleKanban(L"L-BRK100", 5, 1, 3.0, status))
        << "a change given up is not taken as made";
    // Stops the timer so it does not click anything in later steps.
    cancel.SetEnabled(false);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(main.ServerLost);
    // Exactly one message, the lost-server message, starting with "You gave up waiting for ".
    ASSERT_EQ(client.Messages().size(), 1u);
    EXPECT_EQ(client.Messages()[0].Text, main.ServerLostMessage());
    EXPECT_EQ(client.Messages()[0].Text.rfind(L"You gave up waiting for Ostrel on ", 0), 0u);
    EXPECT_EQ(board->ConnectionStatusPane->Caption(),
              L"Gave up waiting for Ostrel on " + main.ServerAddress() + L".");
    EXPECT_LE(CaptionWidth(*board->ConnectionStatusPane), board->ConnectionStatusPane->Width()) << "not cut";

    stopped.Continue();
    board->RefreshBtnClick(nullptr);
    ASSERT_FALSE(main.ServerLost);
    EXPECT_EQ(
        board->ConnectionStatusPane->Hint(),
        L"Ostrel on " + main.ServerAddress() +
            L" answers again: the board shows what it holds now. A change given up was made only if the "
            L"board shows it.");
    // Made or not, the board shows what the server holds.
    const bool made =
        KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"5\"").find(L"FlowLine=\"1\"") != String::npos;
    EXPECT_EQ(Panes().at(2).find(L"L-BRK100/5;") == String::npos, made);
    EXPECT_EQ(Panes().at(0).find(L"L-BRK100/5;") != String::npos, made);
}

TEST_F(CellLeaderEndToEnd, RemarksWithAmpersandAndQuoteFromTheServerStillParse)
{
    // The dialog is created but not shown. Its reason dataset is read right away, and descriptions
    // holding "&" and "'" must come through intact.
    std::unique_ptr<TKVSelectOnHoldReasonForm> dialog(Forms::Create<TKVSelectOnHoldReasonForm>(nullptr));
    std::vector<String> descriptions;
    for (dialog->ReasonDataset->First(); !dialog->ReasonDataset->Eof(); dialog->ReasonDataset->Next())
    {
        descriptions.push_back(dialog->ReasonDataset->FieldByName(L"DESCRIPTION")->AsString());
    }
    EXPECT_EQ(descriptions.size(), 7u);
    EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), L"Maintenance & repair"),
              descriptions.end());
    EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), L"Held at customer's request"),
              descriptions.end());
}

TEST_F(CellLeaderEndToEnd, ARefusedCompletionOnADropSendsNothingMore)
{
    // The late L-BRK100/5 dropped on line 1 and reported complete: this back end takes no completed
    // quantities, so the drop is refused and the kanban is not scheduled either.
    ASSERT_NE(board, nullptr);
    const String before = KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"5\"");
    ASSERT_NE(before.find(L"FlowLine=\"2\""), String::npos) << before;
    ModalHooks hooks;
    // Answers the completed-quantity dialog with 5 and Yes, which reports a completion on the
    // drop.
    AnswerQuantity(hooks, 5, mrYes);
    TKVKanbanNode* card = CardIn(*board->KVAvailableExplorer, L"L-BRK100/5");
    ASSERT_NE(card, nullptr);
    bool accept = true;
    bool erase = false;
    board->Drops->KVSequencingDropNode(board->KVAvailableExplorer, card, 1, 3, card->Status, false, accept,
                                       erase);
    EXPECT_FALSE(accept);
    EXPECT_FALSE(erase);
    ASSERT_EQ(client.Messages().size(), 1u) << "the refusal, and nothing after it";
    EXPECT_EQ(client.Messages()[0].Text.rfind(L"Error: ", 0), 0u) << client.Messages()[0].Text;
    // The element is unchanged character for character, so neither the completion nor the
    // scheduling reached the server.
    EXPECT_EQ(KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"5\""), before)
        << "still on line 2 at its sequence";
    ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
    // After any reload, the panes equal the demo plant at start.
    EXPECT_EQ(Panes(), (std::vector<String>{L"L-BRK100/3;", L"L-BRK100/4;OT-5101A/1;", L"L-BRK100/5;",
                                            L"L-BRK110/6;"}));
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST_F(CellLeaderOnTheErp, APartlyReportedCardStaysWhereTheServerHoldsIt)
{
    ASSERT_NE(board, nullptr);
    ModalHooks hooks;
    AnswerQuantity(hooks, 10, mrYes);
    // The queued Yes answers the "complete partially?" question box.
    client.Answers().push_back(mrYes); // complete partially
    TKVKanbanNode* card = CardIn(*board->KVSequencing, L"L-BRK100/3");
    ASSERT_NE(card, nullptr);
    ASSERT_DOUBLE_EQ(card->RemainingQuantity, 15);
    board->KVSequencing->Select(card, false);
    // The report menu acts on the card selected just before.
    board->ScheduleReportQtyMenuClick(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !board->ReloadPending(); }));
    EXPECT_TRUE(client.Messages().size() == 1 &&
                client.Messages()[0].Text == L"Do you want to complete partially?")
        << "only the question, no error";
    EXPECT_TRUE(hooks.Unexpected.empty());

    const String element = KanbanElement(L"KanbanId=\"L-BRK100\" SeqNo=\"3\"");
    EXPECT_NE(element.find(L"FlowLine=\"1\""), String::npos) << element;
    // "RemainingQuantity=\"5." matches 5 whatever number of decimals the document uses.
    EXPECT_NE(element.find(L"RemainingQuantity=\"5."), String::npos) << element;
    const TKVKanbanNode* shown = CardIn(*board->KVSequencing, L"L-BRK100/3");
    ASSERT_NE(shown, nullptr) << "on line 1, as the server holds it";
    EXPECT_EQ(board->KVSequencing->FlowLines(0)->IndexOf(shown), 0);
    EXPECT_DOUBLE_EQ(shown->RemainingQuantity, 5);
    EXPECT_EQ(CardIn(*board->KVAvailableExplorer, L"L-BRK100/3"), nullptr);
    // And a refresh changes nothing: the board showed the server's state already.
    const std::vector<String> panes = Panes();
    // Redrawing from the current data must leave every pane as it was.
    board->RefreshGraph();
    EXPECT_EQ(Panes(), panes);
}
