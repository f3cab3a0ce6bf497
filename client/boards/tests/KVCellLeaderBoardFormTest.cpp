/*
 * Tests the Cell Leader Board form against the fixture's fake server: the pure decisions (panes of
 * a kanban, meter values, scheduled pane width), control names and glyphs, the splitter position
 * kept per user, find, help and the legend, and above all the drop handlers in board->Drops, which
 * call the server, accept or refuse the drop and post a reload. Modal dialogs are answered by
 * ModalHooks keyed by class name, message boxes are recorded by the fixture's dialogs service, and
 * RunPosted lets posted reloads run. Several tests end the fake server or replace the server
 * creator to check how the board reports a lost connection and connects again.
 */
#include "testsupport/BoardPoll.h"
#include "testsupport/CellLeaderFixture.h"

#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVCompletedQty_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "boards/KVSelectOnHoldReason_FRM.h"
#include "com/Bstr.h"
#include "framework/KVBase_CO.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVServerChange.h"
#include "framework/KVServerWait_FRM.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TTimer.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/SysExceptions.h"

#include <QDateEdit>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{

class CellLeaderBoardTest : public CellLeaderFixture
{
protected:
    // The board loads C1 on the fixture's day at 1000 by 600 pixels; ClearCalls then drops the
    // load's calls so each test counts only the calls it causes.
    CellLeaderBoardTest()
    {
        board.reset(Forms::Create<TKVCellLeaderBoardForm>(nullptr));
        board->SetBounds(0, 0, 1000, 600);
        board->SetNavigationContext(L"C1", 0, kBoardDay);
        fake->ClearCalls();
    }

    // The ids are sorted so comparisons do not depend on the order the shapes were added.
    static std::vector<String> Ids(TKVTree& prmTree)
    {
        std::vector<String> ids;
        for (int i = 0; i < prmTree.ShapeCount(); ++i)
        {
            ids.push_back(static_cast<TKVKanbanNode*>(prmTree.Shapes(i))->KanbanId);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The completed-quantity dialog answers with this result and quantity.
    void AnswerQuantity(TModalResult prmResult, double prmQuantity = 0)
    {
        // The hook runs when a dialog of that class is shown modally; the quantity is set before
        // the result so the caller reads it once the dialog closes.
        hooks.On(L"TKVCompletedQtyDlg",
                 [prmResult, prmQuantity](TForm& form)
                 {
                     auto& dialog = static_cast<TKVCompletedQtyDlg&>(form);
                     dialog.QuantityEdit->SetValue(prmQuantity);
                     dialog.SetModalResult(prmResult);
                 });
    }
    // Runs the posted calls, the reload among them.
    static void RunPosted() { Application->ProcessMessages(); }
    // The pane that shows a card of the two-change drops: K4 is on hold, the others on the lines.
    TKVTree& PaneOf(const String& prmId)
    {
        return prmId == L"K4" ? static_cast<TKVTree&>(*board->KVOnHoldExplorer) : *board->KVSequencing;
    }
    // Drops an available card on line 1 after sequence 3; whether the board accepted the drop.
    bool ScheduleAvailable(const String& prmId)
    {
        TKVKanbanNode* card = CardOf(*board->KVAvailableExplorer, prmId);
        bool accept = true;
        bool erase = false;
        board->Drops->KVSequencingDropNode(board->KVAvailableExplorer, card, 1, 3, card->Status, false,
                                           accept, erase);
        return accept;
    }

    ModalHooks hooks;
    std::unique_ptr<TKVCellLeaderBoardForm> board;
};

} // namespace

// CellLeaderPanes returns a set of pane bits: a late kanban is available even with a flow line,
// and a held one adds clpOnHold to whatever else applies, as {3, false, 1} giving scheduled and on
// hold shows.
TEST(CellLeaderBoardDecisions, PanesOfAKanban)
{
    struct Case
    {
        int flowLine;
        bool late;
        int onHold;
        unsigned panes;
    };
    const Case cases[] = {
        {1, false, 0, clpScheduled},
        {0, false, 0, clpAvailable},
        {2, true, 0, clpAvailable}, // late with a flow line: available, not in its line
        {0, false, 1, clpOnHold},
        {0, true, 1, clpAvailable | clpOnHold},
        {3, false, 1, clpScheduled | clpOnHold},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CellLeaderPanes(c.flowLine, c.late, c.onHold), c.panes)
            << c.flowLine << " " << c.late << " " << c.onHold;
    }
}

// Expected meter values: 4 used of 16 over 2 lines is 4 of 8, 50; 12 of 8 is 150; 2.99 of 16 on
// one line gives 18, the fraction dropped; no capacity, a negative use, a tiny and a huge one all
// give 0.
TEST(CellLeaderBoardDecisions, FlowLineMeterValues)
{
    struct Case
    {
        double used;
        double capacity;
        int lines;
        int value;
    };
    const Case cases[] = {
        {4, 16, 2, 50},   {4, 0, 2, 0},   {0.00001, 16, 2, 0}, {1e11, 16, 2, 0},
        {12, 16, 2, 150}, {-3, 16, 2, 0}, {2.99, 16, 1, 18},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FlowLineMeterValue(c.used, c.capacity, c.lines), c.value) << c.used << " of " << c.capacity;
    }
}

// The needed width is kept when the room allows it; 190 is the least width, and the most is half
// the room, 869 / 2 = 434 in integer division.
TEST(CellLeaderBoardDecisions, ScheduledPaneWidths)
{
    struct Case
    {
        int needed;
        int room;
        int width;
    };
    const Case cases[] = {
        {240, 869, 240}, // two lines at 1100 pixels
        {240, 549, 240}, // two lines at 700 pixels
        {150, 869, 190}, // never below the least
        {700, 869, 434}, // many lines: the explorers keep half
        {240, 300, 190}, // a narrow window still shows the least
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScheduledPaneWidth(c.needed, c.room), c.width) << c.needed << " in " << c.room;
    }
}

TEST_F(CellLeaderBoardTest, EveryControlIsFoundByItsName)
{
    // UnnamedOf returns the listed names no control of the board carries, so an empty result means
    // each one is found.
    EXPECT_EQ(UnnamedOf(*board, {L"ToolBarPanel",
                                 L"RefreshBtn",
                                 L"FindBtn",
                                 L"PropertyBtn",
                                 L"ProductionCellEdit",
                                 L"ProductionCellBtn",
                                 L"DatePicker",
                                 L"CapacityComboBox",
                                 L"HelpBtn",
                                 L"RzSplitter1",
                                 L"ScheduledPanel",
                                 L"KVSequencing",
                                 L"NotScheduledSplitter",
                                 L"AvailablePanel",
                                 L"KVAvailableExplorer",
                                 L"CapacityMeter",
                                 L"OnHoldPanel",
                                 L"KVOnHoldExplorer",
                                 L"ScheduledPopupMenu",
                                 L"AvailablePopupMenu",
                                 L"OnHoldPopupMenu",
                                 L"LateMarkImage",
                                 L"NoFillMarkImage",
                                 L"TemporaryMarkImage",
                                 L"StatusBar",
                                 L"LegendSplitter"}),
              std::vector<String>{});
}

TEST_F(CellLeaderBoardTest, TheScheduledPaneShowsEveryLineWholeAndKeepsTheUsersWidth)
{
    // At both window sizes the scheduled pane is at least as wide as its lines, 40 + 2 * 90 + 4 =
    // 224 pixels, and narrower than the available pane.
    for (const TPoint size : {TPoint{700, 600}, TPoint{1100, 700}})
    {
        board->SetBounds(0, 0, size.X, size.Y);
        board->RefreshGraph();
        EXPECT_GE(board->KVSequencing->Width(), board->KVSequencing->LinesWidth()) << size.X;
        EXPECT_EQ(board->KVSequencing->LinesWidth(), 40 + 2 * 90 + 4) << "both lines, their meters included";
        EXPECT_GT(board->KVAvailableExplorer->Width(), board->KVSequencing->Width()) << size.X;
    }

    // Moved by the user: kept at every load, and by the next board of this user.
    board->RzSplitter1->SetPosition(320);
    board->RefreshGraph();
    EXPECT_EQ(board->RzSplitter1->Position(), 320);
    ASSERT_TRUE(board->CloseQuery());
    std::unique_ptr<TKVCellLeaderBoardForm> next(Forms::Create<TKVCellLeaderBoardForm>(nullptr));
    next->SetBounds(0, 0, 1100, 700);
    next->SetNavigationContext(L"C1", 0, kBoardDay);
    EXPECT_EQ(next->RzSplitter1->Position(), 320);
}

TEST_F(CellLeaderBoardTest, FindScrollsTheChosenCardIntoView)
{
    // A document of 15 kanbans scheduled one after the other on a single line, so the last card
    // lies below the visible plot.
    String document =
        L"<?xml version=\"1.0\"?>\r\n<CLBData TimeStamp=\"2006/03/01 14:05:09\">\r\n<Layout>\r\n"
        L"\t<Line No=\"1\" CompCapacity=\"0\" CellCapacity=\"16\" NbFlowLine=\"1\"/>\r\n"
        L"</Layout>\r\n<Kanbans>\r\n";
    for (int i = 1; i <= 15; ++i)
    {
        document +=
            L"\t<Kanban RemainingQuantity=\"1\" Status=\"20\" KanbanId=\"K" + std::to_wstring(i) +
            L"\" SeqNo=\"1\" Quantity=\"1\" FlowLine=\"1\" ProductionSequence=\"" + std::to_wstring(i) +
            L"\" Duration=\"1\" TimeUnit=\"10\" Type=\"40\" OnHold=\"0\" Category=\"10\" Late=\"0\"/>\r\n";
    }
    document += L"</Kanbans>\r\n</CLBData>\r\n";
    fake->Answer(L"GenerateCLB", {{L"prmXmlStreamP", ::Variant(document)}});
    board->SetBounds(0, 0, 1100, 700);
    board->Show();
    board->RefreshGraph();
    Application->ProcessMessages();
    TKVSequencing& scheduled = *board->KVSequencing;
    TKVKanbanNode* last = CardOf(scheduled, L"K15");
    ASSERT_NE(last, nullptr);
    ASSERT_GT(last->Y1, scheduled.PlotHeight()) << "below the meters at first";
    // LocateKanban selects the card and scrolls: its top and bottom, moved by VertOffset, fall
    // within 0 to PlotHeight.
    board->LocateKanban(L"K15", 1);
    // A screenshot is written as a test artifact.
    GrabToArtifactPng(*board, "cell-leader-found-card.png");
    EXPECT_TRUE(last->Selected());
    EXPECT_GE(last->Y0 + scheduled.VertOffset(), 0);
    EXPECT_LE(last->Y1 + scheduled.VertOffset(), scheduled.PlotHeight());
}

TEST_F(CellLeaderBoardTest, EverySpeedButtonHasACaptionOrAGlyph)
{
    // FacelessSpeedButtons returns each speed button with neither caption nor glyph; the find and
    // help buttons are checked for their glyph by name.
    EXPECT_EQ(FacelessSpeedButtons(*board), std::vector<String>{});
    EXPECT_FALSE(board->FindBtn->Glyph().Empty());
    EXPECT_FALSE(board->HelpBtn->Glyph().Empty());
}

TEST_F(CellLeaderBoardTest, ADateTypedIntoThePickerLoadsThatDay)
{
    board->Show();
    // Keys are sent to the focused widget, so the test waits until the window is active and the
    // picker focused.
    ASSERT_TRUE(WaitUntil([&] { return board->Impl().Widget->isActiveWindow(); }));
    board->DatePicker->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return board->DatePicker->Focused(); }));
    fake->ClearCalls();
    // The user selects the day in the field and types another.
    static_cast<QDateEdit*>(board->DatePicker->Impl().Widget.data())
        ->setSelectedSection(QDateTimeEdit::DaySection);
    // Typing a digit into the selected day section changes the date at once but loads nothing;
    // only Return asks for the board of that day.
    SendKey(*board->DatePicker, '2');
    EXPECT_DOUBLE_EQ(board->DatePicker->Date(), kBoardDay + 1) << "typed, not discarded";
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 0);
    SendKey(*board->DatePicker, VK_RETURN);
    ASSERT_EQ(fake->CountOf(L"GenerateCLB"), 1);
    EXPECT_DOUBLE_EQ(fake->LastCall(L"GenerateCLB").Arguments.at(1).date, kBoardDay + 1);
}

// After the fixture's load: K1 is on a line, K2 (late) and K3 are available, K4 and K5 are held,
// and the board has two flow lines.
TEST_F(CellLeaderBoardTest, LoadPlacesTheCardsByLineLateAndHold)
{
    EXPECT_EQ(board->KVSequencing->FlowLineCount(), 2);
    EXPECT_EQ(Ids(*board->KVSequencing), std::vector<String>{L"K1"});
    EXPECT_EQ(Ids(*board->KVAvailableExplorer), (std::vector<String>{L"K2", L"K3"}));
    EXPECT_EQ(Ids(*board->KVOnHoldExplorer), (std::vector<String>{L"K4", L"K5"}));
    EXPECT_DOUBLE_EQ(board->KVSequencing->GetFlowLineConsumedCapacity(1), 0.25);
    EXPECT_DOUBLE_EQ(CardOf(*board->KVAvailableExplorer, L"K2")->Duration, 1.5) << "90 minutes";
    EXPECT_EQ(CardOf(*board->KVAvailableExplorer, L"K3")->Reason, L"R1");
    EXPECT_DOUBLE_EQ(CardOf(*board->KVOnHoldExplorer, L"K4")->ScheduledDate, 0);
    EXPECT_TRUE(board->FindBtn->Enabled());
}

TEST_F(CellLeaderBoardTest, CancelRefusesTheDropAndReloadsOnceAfterIt)
{
    AnswerQuantity(mrCancel);
    TKVKanbanNode* card = CardOf(*board->KVSequencing, L"K1");
    bool accept = true;
    bool erase = false;
    board->Drops->KVSequencingDropNode(board->KVSequencing, card, 2, 1.5, card->Status, false, accept, erase);
    EXPECT_FALSE(accept);
    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 0);
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 0) << "no reload while the drop is running";
    EXPECT_TRUE(board->ReloadPending());
    // The reload runs on the first pass; the second pass shows it is not repeated.
    RunPosted();
    RunPosted();
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
}

TEST_F(CellLeaderBoardTest, RefusedServerCallReloadsOnce)
{
    // A refusal of scheduling K3: the drop is refused, the refusal shown once, no dialog runs for
    // a card that is not late, and one reload follows.
    ErrorDetails info;
    info.description = L"C1";
    fake->Fail(L"ScheduleKanban", static_cast<HRESULT>(0x800C0101u), info);
    EXPECT_FALSE(ScheduleAvailable(L"K3"));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(hooks.Unexpected.empty()) << "an available card that is not late runs no dialog";
    RunPosted();
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
}

TEST_F(CellLeaderBoardTest, AChangeHandedBackTheBoardsOwnStampReloadsAtOnce)
{
    // Another change came first: the server hands the board's stamp back unchanged.
    for (const bool newer : {true, false})
    {
        // With a stamp one second later (1/86400 of a day) the change stands and no reload is
        // posted; with the board's own stamp handed back the board knows it is stale and posts
        // one.
        SCOPED_TRACE(newer ? "a stamp of its own" : "the board's stamp");
        board->RefreshGraph();
        fake->ClearCalls();
        const TDateTime stamp = board->DataModule->TimeStamp;
        fake->Answer(L"ScheduleKanban",
                     {{L"prmTimeStamp", ::Variant::Date(newer ? stamp + 1.0 / 86400 : stamp)},
                      {L"prmKanbanStatus", ::Variant(int32_t(20))}});
        EXPECT_TRUE(ScheduleAvailable(L"K3")) << "the change itself was made";
        EXPECT_EQ(board->ReloadPending(), !newer);
        if (!newer)
        {
            // Known stale until it has reloaded: a drop meanwhile sends nothing and says why.
            fake->ClearCalls();
            // Until the reload has run, a further drop is refused locally, with the
            // modified-by-another-user text and no server call.
            EXPECT_FALSE(ScheduleAvailable(L"K3"));
            EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 0);
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].Text,
                      L"Error: This record has been modified by another user. Please refresh.");
        }
        RunPosted();
        EXPECT_EQ(fake->CountOf(L"GenerateCLB"), newer ? 0 : 1);
    }
}

TEST_F(CellLeaderBoardTest, AServerThatIsGoneIsToldOnceAndTheNextRefreshConnectsAgain)
{
    const HRESULT gone = static_cast<HRESULT>(0x80010108u); // the connection broke
    const String lost = mainWindow->ServerLostMessage();
    const String address = mainWindow->ServerAddress();
    EXPECT_NE(lost.find(address), String::npos);
    EXPECT_EQ(address.rfind(L"127.0.0.1:", 0), 0u) << address;

    // The first poll that fails says so, in the status bar and on the refresh button; the pane has
    // the short form, its hint the whole text.
    fake->EndServer();
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_TRUE(mainWindow->ServerLost);
    EXPECT_TRUE(board->ConnectionStatusPane->Visible());
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel on " + address + L" does not answer.");
    EXPECT_LE(CaptionWidth(*board->ConnectionStatusPane), board->ConnectionStatusPane->Width()) << "not cut";
    EXPECT_EQ(board->ConnectionStatusPane->Hint(), lost);
    EXPECT_EQ(board->RefreshBtn->Hint(), lost);
    EXPECT_TRUE(board->IsRefreshFlashing());
    // The count stays at the first poll's 1: no check is sent while the server is gone, and no
    // message interrupts the user.
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 1) << "no poll while the server is gone";
    EXPECT_TRUE(dialogs.Messages().empty()) << "a poll interrupts nobody";

    // A change while nothing answers: refused with that text and nothing else.
    auto& creator = TKVClientForm::ServerCreatorForTesting();
    // The creator throws with the same code as gone, so the change cannot reach a server: the
    // refusal is the lost text alone, with no reload.
    creator = [gone](const String&) -> Ostrel_TLB::TCOMIOstrelManager
    { throw EOleSysError(L"nobody", gone); };
    EXPECT_FALSE(ScheduleAvailable(L"K3"));
    RunPosted();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, lost);
    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 0);
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 0) << "no reload that could only fail again";

    // The refresh button connects again, as at start, and the board reloads and goes on; the lost
    // text goes, and the status bar says what the server now holds.
    creator = [this](const String&) { return fake->Interface(); };
    fake->ClearCalls();
    board->RefreshBtnClick(nullptr);
    EXPECT_FALSE(mainWindow->ServerLost);
    EXPECT_EQ(fake->CountOf(L"InitDbConnection"), 1);
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
    // (The fixture's server is of company 42: its back end writes the changes back.)
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel was started again.");
    EXPECT_EQ(board->ConnectionStatusPane->Hint(),
              L"Ostrel on " + address + L" was started again: the board shows what it holds now.");
    EXPECT_EQ(board->RefreshBtn->Hint(), L"Refresh");
    EXPECT_FALSE(board->IsRefreshFlashing());
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 1) << "polls flow again";
    EXPECT_TRUE(ScheduleAvailable(L"K3"));
    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 1);

    // Refreshed again, the board has nothing more to say of the connection.
    board->RefreshBtnClick(nullptr);
    EXPECT_FALSE(board->ConnectionStatusPane->Visible());
}

// After a reconnect the pane caption and hint depend on how the server was lost, whether another
// server process answers, and whether the lost server had a company number; a second board, still
// showing the lost server's document, is told to refresh.
TEST_F(CellLeaderBoardTest, AfterAReconnectTheStatusBarSaysWhetherTheServerWasStartedAgainAndWhatIsKept)
{
    const String address = mainWindow->ServerAddress();
    std::unique_ptr<TKVCellLeaderBoardForm> other(Forms::Create<TKVCellLeaderBoardForm>(nullptr));
    struct Case
    {
        const char* what;
        HRESULT lostBy;
        bool startedAgain; // another server process answers
        int company;       // of the server that was lost: 0 without the business-object back end
        String pane;
        String whole;
    };
    const HRESULT timedOut = static_cast<HRESULT>(0x8001011Fu);
    const HRESULT broke = static_cast<HRESULT>(0x80010108u);
    const String notKept =
        L" Changes made before the restart are not kept: its back end keeps them in memory only.";
    const String answers = L"Ostrel on " + address + L" answers again: the board shows what it holds now.";
    const Case cases[] = {
        {"no answer came, and the same server answers", timedOut, false, 0, L"Ostrel answers again.",
         answers},
        {"the connection broke, and the same server answers", broke, false, 0, L"Ostrel answers again.",
         answers},
        {"another server answers", broke, true, 0, L"Ostrel started again: earlier changes are gone.",
         L"Ostrel on " + address + L" was started again: the board shows what it holds now." + notKept},
        {"another server answers, on the business-object back end", broke, true, 100,
         L"Ostrel was started again.",
         L"Ostrel on " + address + L" was started again: the board shows what it holds now."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The company number of the lost server is set on the main window, and the fake answers
        // the same number after the reconnect.
        mainWindow->CompanyNumber = c.company;
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(c.company))}});
        // EndServer stands for another server process starting; a failed check alone leaves the
        // same server running, which still lists the client, so InitDbConnection is not sent
        // again.
        if (c.startedAgain)
        {
            fake->EndServer();
        }
        else
        {
            fake->Fail(L"CellNeedRefresh", c.lostBy);
        }
        ASSERT_TRUE(PollOnce(*board->DataModule));
        ASSERT_TRUE(mainWindow->ServerLost);
        fake->Succeed(L"CellNeedRefresh");
        fake->ClearCalls();

        board->RefreshBtnClick(nullptr);
        ASSERT_FALSE(mainWindow->ServerLost);
        EXPECT_EQ(fake->CountOf(L"InitDbConnection"), c.startedAgain ? 1 : 0)
            << "the server that kept running lists the client still";
        EXPECT_EQ(board->ConnectionStatusPane->Caption(), c.pane);
        EXPECT_LE(CaptionWidth(*board->ConnectionStatusPane), board->ConnectionStatusPane->Width())
            << "not cut";
        EXPECT_EQ(board->ConnectionStatusPane->Hint(), c.whole);
        // A board still showing the lost server's document is told how to see the new one, and
        // does not say that the changes it shows are gone.
        EXPECT_TRUE(other->IsRefreshFlashing());
        // The other board's caption differs only in the started-again case with changes lost,
        // where it speaks of Refresh rather than of lost changes.
        EXPECT_EQ(other->ConnectionStatusPane->Caption(),
                  c.pane == L"Ostrel started again: earlier changes are gone."
                      ? String(L"Ostrel started again: Refresh shows what it holds.")
                      : c.pane);
        EXPECT_NE(other->ConnectionStatusPane->Hint().find(L": Refresh shows what it holds now."),
                  String::npos)
            << other->ConnectionStatusPane->Hint();
    }
}

TEST_F(CellLeaderBoardTest, ABoardWhoseServerClosedTheConnectionConnectsAgainWithOneRefresh)
{
    // Stale, the board asks no more; meanwhile its server ends and another one is started.
    board->SetRefreshFlashing(true);
    fake->EndServer();
    fake->ClearCalls();
    board->RefreshBtnClick(nullptr);
    EXPECT_FALSE(mainWindow->ServerLost);
    EXPECT_EQ(fake->CountOf(L"InitDbConnection"), 1);
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
    EXPECT_FALSE(board->IsRefreshFlashing());
    EXPECT_EQ(board->ConnectionStatusPane->Caption(), L"Ostrel was started again.");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(CellLeaderBoardTest, ABoardOfAnEarlierConnectionChangesNothingAndReloads)
{
    // Another board found the server gone and connected again: this one shows the old server's data.
    std::unique_ptr<TKVCellLeaderBoardForm> other(Forms::Create<TKVCellLeaderBoardForm>(nullptr));
    // The other board's call fails with the connection-broken code, and its refresh connects
    // again; this board still holds a document of the earlier connection.
    fake->Fail(L"GetPDDate", static_cast<HRESULT>(0x80010108u));
    EXPECT_THROW(other->DataModule->GetPDDate(), EOleSysError);
    fake->Succeed(L"GetPDDate");
    other->RefreshBtnClick(nullptr);
    ASSERT_FALSE(mainWindow->ServerLost);
    fake->ClearCalls();

    // Its next poll marks it stale without asking the server, its drop is refused silently with
    // nothing sent, and one reload follows.
    ASSERT_TRUE(PollOnce(*board->DataModule));
    EXPECT_TRUE(board->IsRefreshFlashing()) << "stale without asking";
    EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 0);
    EXPECT_FALSE(ScheduleAvailable(L"K3"));
    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
    RunPosted();
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
}

TEST_F(CellLeaderBoardTest, CompletingTheWholeRemainingQuantityErasesTheCard)
{
    AnswerQuantity(mrYes, 10);
    fake->Answer(L"CompletedQuantity",
                 {{L"prmDuration", ::Variant(0.0)}, {L"prmCompleteDurationP", ::Variant(2.0)}});
    TKVKanbanNode* card = CardOf(*board->KVSequencing, L"K1");
    bool accept = true;
    bool erase = false;
    board->Drops->KVSequencingDropNode(board->KVSequencing, card, 1, 3, card->Status, false, accept, erase);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(erase);
    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 0);
    EXPECT_DOUBLE_EQ(board->KVSequencing->GetFlowLineConsumedCapacity(0), 1.5 + 2.0);
    const FakeOstrelCall& report = fake->LastCall(L"CompletedQuantity");
    EXPECT_DOUBLE_EQ(report.Arguments.at(2).dblVal, 10);
    EXPECT_FALSE(board->ReloadPending());
}

TEST_F(CellLeaderBoardTest, ReleaseIntoTheAvailablePoolOfAnotherDayErasesTheCard)
{
    // The server's day differs from the board's, so a card released into the available pool is not
    // shown on this board: it is erased, its duration taken from the answer's 30 minutes as 0.5
    // hours.
    fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2006/03/02")}});
    fake->Answer(L"HoldKanban", {{L"prmDuration", ::Variant(30.0)},
                                 {L"prmTimeUnit", ::Variant(int32_t(20))},
                                 {L"prmKanbanStatus", ::Variant(int32_t(20))}});
    TKVKanbanNode* card = CardOf(*board->KVOnHoldExplorer, L"K4");
    bool accept = true;
    bool erase = false;
    String reason;
    board->Drops->KVAvailableExplorerDropNode(board->KVAvailableExplorer, card, -1, -1, card->Status, accept,
                                              erase, reason);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(erase);
    EXPECT_DOUBLE_EQ(card->Duration, 0.5) << "the answer's minutes in hours";
    const FakeOstrelCall& release = fake->LastCall(L"HoldKanban");
    // The fourth argument 0 releases rather than holds.
    EXPECT_EQ(release.Arguments.at(3).lVal, 0);
}

// A held card dropped on a line is released, then scheduled there; a refused release sends no
// schedule and reloads.
TEST_F(CellLeaderBoardTest, HeldCardDroppedOnALineIsReleasedThenScheduled)
{
    struct Case
    {
        bool releaseRefused;
        std::vector<std::wstring> calls;
    };
    // Each case lists the change calls expected in order: release then schedule, or the refused
    // release alone.
    for (const Case& c : {Case{false, {L"HoldKanban", L"ScheduleKanban"}}, Case{true, {L"HoldKanban"}}})
    {
        board->RefreshGraph();
        fake->ClearCalls();
        if (c.releaseRefused)
        {
            // The release is refused, so no schedule is sent, the drop is refused and a reload
            // posted.
            fake->Fail(L"HoldKanban", static_cast<HRESULT>(0x800C0101u));
        }
        TKVKanbanNode* card = CardOf(*board->KVOnHoldExplorer, L"K4");
        ASSERT_NE(card, nullptr);
        bool accept = true;
        bool erase = false;
        board->Drops->KVSequencingDropNode(board->KVOnHoldExplorer, card, 2, 1.5, card->Status, false, accept,
                                           erase);
        std::vector<std::wstring> changes;
        for (const std::wstring& name : fake->CallNames())
        {
            if (name == L"HoldKanban" || name == L"ScheduleKanban")
            {
                changes.push_back(name);
            }
        }
        EXPECT_EQ(changes, c.calls) << c.releaseRefused;
        EXPECT_EQ(accept, !c.releaseRefused);
        EXPECT_FALSE(erase);
        EXPECT_EQ(fake->LastCall(L"HoldKanban").Arguments.at(3).lVal, 0) << "released, not held";
        EXPECT_EQ(board->ReloadPending(), c.releaseRefused);
        if (!c.releaseRefused)
        {
            const FakeOstrelCall& schedule = fake->LastCall(L"ScheduleKanban");
            EXPECT_EQ(schedule.Arguments.at(4).lVal, 2);
            EXPECT_DOUBLE_EQ(card->ScheduledDate, kBoardDay) << "scheduled on the board's day";
        }
        // The refusal is cleared and the posted reload run before the next case.
        fake->Succeed(L"HoldKanban");
        RunPosted();
    }
}

// A drop of two changes whose second is refused: the first is taken back where it can be, and the
// user told only the refusal; what stays made is named. A board the server says changed sends
// neither.
TEST_F(CellLeaderBoardTest, ADropWhoseSecondChangeIsRefusedTakesBackTheFirstOrSaysWhatItMade)
{
    const HRESULT changed = static_cast<HRESULT>(KVBoardChangedCode);
    const String boardChanged = L"Error: This record has been modified by another user. Please refresh.";
    struct Case
    {
        const char* Name;
        String Card;
        bool HeldBackRefused; // the hold that takes the release back fails too
        int Changed;          // the poll before the drop: 1 when the cell changed after the board
        std::vector<std::wstring> Calls;
        String Said;
    };
    // Each case gives the card, whether holding it again fails, the poll answer before the drop,
    // the change calls expected and the single message shown.
    const std::vector<Case> cases = {
        {"release taken back",
         L"K4",
         false,
         0,
         {L"HoldKanban", L"ScheduleKanban", L"HoldKanban"},
         boardChanged},
        {"release kept",
         L"K4",
         true,
         0,
         {L"HoldKanban", L"ScheduleKanban", L"HoldKanban"},
         L"K4/4: released; not moved to line 2, the board changed: it is reloaded."},
        {"report kept",
         L"K1",
         false,
         0,
         {L"CompletedQuantity", L"ScheduleKanban"},
         L"K1/1: 5 reported; not moved to line 2, the board changed: it is reloaded."},
        {"stale board", L"K1", false, 1, {}, boardChanged},
    };
    AnswerQuantity(mrYes, 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        board->RefreshGraph();
        fake->ClearCalls();
        dialogs.Service().Messages.clear();
        // The schedule is always refused with the board-changed code; the OnCall hook, run when
        // the schedule is called, makes the take-back hold fail too when the case asks for it.
        fake->Answer(L"CellNeedRefresh", {{L"prmResP", ::Variant(int32_t(c.Changed))}});
        fake->Fail(L"ScheduleKanban", changed);
        fake->OnCall(L"ScheduleKanban",
                     [&]
                     {
                         if (c.HeldBackRefused)
                         {
                             fake->Fail(L"HoldKanban", changed);
                         }
                     });
        TKVTree& pane = PaneOf(c.Card);
        TKVKanbanNode* card = CardOf(pane, c.Card);
        ASSERT_NE(card, nullptr);
        bool accept = true;
        bool erase = false;
        board->Drops->KVSequencingDropNode(&pane, card, 2, 1.5, card->Status, false, accept, erase);
        std::vector<std::wstring> changes;
        for (const std::wstring& name : fake->CallNames())
        {
            if (name == L"HoldKanban" || name == L"ScheduleKanban" || name == L"CompletedQuantity")
            {
                changes.push_back(name);
            }
        }
        EXPECT_EQ(changes, c.Calls);
        EXPECT_EQ(fake->CountOf(L"CellNeedRefresh"), 1) << "asked once, before anything is sent";
        // Three calls mean the release was taken back: the fourth argument 1 holds the card again,
        // under its earlier remark R2.
        if (c.Calls.size() == 3)
        {
            const FakeOstrelCall heldBack = fake->LastCall(L"HoldKanban");
            EXPECT_EQ(heldBack.Arguments.at(3).lVal, 1);
            EXPECT_EQ(BstrToWide(heldBack.Arguments.at(2).bstrVal), L"R2") << "under the remark it had";
        }
        EXPECT_FALSE(accept);
        EXPECT_FALSE(erase);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].Text, c.Said);
        EXPECT_TRUE(board->ReloadPending());
        // Hooks and refusals are cleared and the reload run, so the next case starts from a fresh
        // board.
        fake->OnCall(L"ScheduleKanban", nullptr);
        fake->Succeed(L"ScheduleKanban");
        fake->Succeed(L"HoldKanban");
        RunPosted();
    }
}

// The server stops answering right after it made a drop's first change, while the board asks it
// for its day, and the user gives the wait up in the wait window: the message says what was made,
// nothing is sent to take it back, and the board reloads once the server answers again.
TEST_F(CellLeaderBoardTest, AWaitGivenUpAfterADropsFirstChangeSaysWhatWasMadeAndReloads)
{
    struct Case
    {
        const char* Name;
        String Card;
        std::wstring Made; // the change the server made before it stopped answering
        String Said;       // before the lost server's text
    };
    const std::vector<Case> cases = {
        {"release", L"K4", L"HoldKanban", L"K4/4: released; not moved to line 2: "},
        {"partial report", L"K1", L"CompletedQuantity", L"K1/1: 5 reported; not moved to line 2: "},
    };
    AnswerQuantity(mrYes, 5);
    // Once the wait window shows, its Cancel.
    std::atomic<bool> cancelled{false};
    // Every 20 ms the timer clicks Cancel of a visible wait window, once per case; cancelled is
    // atomic because the fake's GetPDDate hook reads it while the timer sets it.
    TTimer cancel(nullptr);
    cancel.SetInterval(20);
    cancel.OnTimer = [&](TObject*)
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
        {
            auto* window = dynamic_cast<TKVServerWaitForm*>(Screen->Forms(i));
            if (window != nullptr && window->Visible() && window->CancelBtn->Enabled() && !cancelled)
            {
                ClickAt(*window->CancelBtn, 5, 5);
                cancelled = true;
            }
        }
    };
    // stopping is the server that will stop answering in this case; after each case it becomes the
    // one that answered, so the second case stops that one.
    ComPtr<FakeOstrelManager> stopping = fake;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        dialogs.Service().Messages.clear();
        cancelled = false;
        // The server's day, asked after the change, waits until the user gave it up; the server
        // is gone then.
        FakeOstrelManager* server = stopping.get();
        // GetPDDate answers at once until the case's first change was made; after it, it waits for
        // Cancel, at most 30 seconds, then ends the server.
        server->OnCall(L"GetPDDate",
                       [server, &c, &cancelled]
                       {
                           if (server->CountOf(c.Made) == 0)
                           {
                               return;
                           }
                           const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                           while (!cancelled && std::chrono::steady_clock::now() < until)
                           {
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                           }
                           server->EndServer();
                       });
        // The server that answers again.
        ComPtr<FakeOstrelManager> answering = FakeOstrelManager::Create();
        AnswerCellLeaderBoard(*answering.get());
        answering->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        answering->Answer(L"GetNbFlowLine", {{L"prmNbFlowLine", ::Variant(int32_t(2))}});
        TKVClientForm::ServerCreatorForTesting() = [answering](const String&)
        { return answering->Interface(); };

        TKVTree& pane = PaneOf(c.Card);
        TKVKanbanNode* card = CardOf(pane, c.Card);
        ASSERT_NE(card, nullptr);
        bool accept = true;
        bool erase = false;
        cancel.SetEnabled(true);
        EXPECT_NO_THROW(
            board->Drops->KVSequencingDropNode(&pane, card, 2, 1.5, card->Status, false, accept, erase));
        cancel.SetEnabled(false);
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(accept);
        EXPECT_EQ(server->CountOf(c.Made), 1) << "nothing sent to take it back";
        EXPECT_EQ(server->CountOf(L"ScheduleKanban"), 0);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        // The message names what was made, then the lost server's text; nothing is sent to take
        // the change back.
        EXPECT_EQ(dialogs.Messages()[0].Text, c.Said + mainWindow->ServerLostMessage());

        // The posted reload reconnects to the answering server, loads from it once and clears the
        // pending reload.
        RunPosted();
        EXPECT_FALSE(mainWindow->ServerLost);
        EXPECT_EQ(answering->CountOf(L"GenerateCLB"), 1) << "reloaded from the server that answers";
        EXPECT_FALSE(board->ReloadPending());
        stopping = answering;
    }
}

TEST_F(CellLeaderBoardTest, HoldingAsksForARemarkAndCancelReloads)
{
    fake->Answer(L"GetAllReasonCodes",
                 {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllReasonCodesData>\r\n"
                                               L"\t<ReasonCode Code=\"R7\" Description=\"Tooling\"/>\r\n"
                                               L"</GetAllReasonCodesData>\r\n")}});
    TModalResult answer = mrOk;
    // The reason dialog is shown with the unassigned choice disabled; its answer decides the case:
    // OK takes the first listed reason R7, which reaches the server as the third argument and the
    // caller through reason.
    hooks.On(L"TKVSelectOnHoldReasonForm",
             [&](TForm& form)
             {
                 EXPECT_FALSE(
                     static_cast<TKVSelectOnHoldReasonForm&>(form).UnassignedReasonCheckBox->Enabled());
                 form.SetModalResult(answer);
             });
    TKVKanbanNode* card = CardOf(*board->KVAvailableExplorer, L"K3");
    bool accept = true;
    bool erase = false;
    String reason;
    board->Drops->KVOnHoldExplorerDropNode(board->KVOnHoldExplorer, card, -1, -1, card->Status, accept, erase,
                                           reason);
    EXPECT_TRUE(accept);
    EXPECT_EQ(reason, L"R7");
    EXPECT_EQ(BstrToWide(fake->LastCall(L"HoldKanban").Arguments.at(2).bstrVal), L"R7");

    // Cancel refuses the drop and reloads once; the reason list's copy is gone, leaving the
    // board's own cache file alone.
    answer = mrCancel;
    board->Drops->KVOnHoldExplorerDropNode(board->KVOnHoldExplorer, card, -1, -1, card->Status, accept, erase,
                                           reason);
    EXPECT_FALSE(accept);
    RunPosted();
    EXPECT_EQ(fake->CountOf(L"GenerateCLB"), 1);
    EXPECT_EQ(FilesIn(CacheFolderOf(home)), 1u) << "only the board's own copy is left";
}

TEST_F(CellLeaderBoardTest, FindListsTheThreePanesAndAnUnknownKanbanIsReported)
{
    std::vector<String> entries;
    // The find dialog lists each card of the three panes as id/sequence, with the first entry
    // selected so typing replaces it; choosing K4/4 selects that card and clears the earlier
    // selection of K1.
    hooks.On(L"TKVFindKanbanForm",
             [&](TForm& form)
             {
                 auto& find = static_cast<TKVFindKanbanForm&>(form);
                 for (int i = 0; i < find.KanbanComboBox->Items().Count(); ++i)
                 {
                     entries.push_back(find.KanbanComboBox->Items()[i]);
                 }
                 EXPECT_EQ(find.KanbanComboBox->SelText(), L"K1/1") << "typing replaces the first entry";
                 find.KanbanComboBox->SetText(L"K4/4");
                 find.SetModalResult(mrOk);
             });
    board->FindBtnClick(nullptr);
    EXPECT_EQ(entries, (std::vector<String>{L"K1/1", L"K2/2", L"K3/1", L"K4/4", L"K5/5"}));
    EXPECT_TRUE(CardOf(*board->KVOnHoldExplorer, L"K4")->Selected());
    EXPECT_FALSE(CardOf(*board->KVSequencing, L"K1")->Selected());
    EXPECT_TRUE(dialogs.Messages().empty());

    // An id on no pane shows message 12006, whose text is checked as well.
    board->LocateKanban(L"K9", 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, LoadMessage(12006));
    EXPECT_EQ(dialogs.Messages()[0].Text, L"Kanban not present.");
}

TEST_F(CellLeaderBoardTest, HelpKeywordsByRegion)
{
    board->Show();
    ASSERT_TRUE(WaitUntil([&] { return board->KVOnHoldExplorer->Showing(); }));
    // Each point lies inside its pane, turned into screen coordinates before the board is asked
    // for the keyword there.
    auto at = [&](TControl& prmControl, int prmX, int prmY) {
        return board->GetHelpContextAtPos(board.get(), prmControl.ClientToScreen(TPoint{prmX, prmY}));
    };
    EXPECT_EQ(at(*board->KVSequencing, 150, 5), L"^scheduled");
    EXPECT_EQ(at(*board->KVAvailableExplorer, 200, 100), L"^availableforwork");
    EXPECT_EQ(at(*board->KVOnHoldExplorer, 200, 60), L"^onhold");
    // The legend pane must be opened before its region has a keyword.
    board->KanbanLegendDataMenuClick(nullptr);
    EXPECT_EQ(at(*board->LegendSplitter->LowerRight(), 10, 10), L"^legend");
    EXPECT_EQ(board->GetHelpSessionID(), L"/tovanierp/kv/planboard/cellleaderboard");
}

TEST_F(CellLeaderBoardTest, EveryLegendTextFitsThePaneAtEveryWindowWidth)
{
    board->Show();
    board->KanbanLegendDataMenuClick(nullptr);
    TWinControl& pane = *board->LegendSplitter->LowerRight();
    ASSERT_TRUE(WaitUntil([&] { return pane.Showing(); }));
    // At each width the 16 legend labels lie within the pane, are wide and tall enough for their
    // word-wrapped text, and each ends above the next.
    for (const int width : {700, 1000, 1400})
    {
        SCOPED_TRACE(width);
        board->SetBounds(0, 0, width, 600);
        std::vector<const TLabel*> texts;
        for (int i = 0; i < pane.ControlCount(); ++i)
        {
            if (const auto* label = dynamic_cast<const TLabel*>(pane.Controls(i)))
            {
                texts.push_back(label);
            }
        }
        ASSERT_EQ(texts.size(), 16u);
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            const TLabel& text = *texts[i];
            SCOPED_TRACE(StringToUtf8(text.Caption()));
            EXPECT_LE(text.Left() + text.Width(), pane.ClientWidth()) << "within the pane";
            const QWidget* widget = ControlWidget(text);
            const QRect needed = widget->fontMetrics().boundingRect(
                QRect(0, 0, text.Width(), 1000), Qt::TextWordWrap, QString::fromStdWString(text.Caption()));
            EXPECT_LE(needed.width(), text.Width());
            EXPECT_LE(needed.height(), text.Height()) << "every line of it";
            if (i + 1 < texts.size())
            {
                EXPECT_LE(text.Top() + text.Height(), texts[i + 1]->Top()) << "above the next row";
            }
        }
    }
}

TEST_F(CellLeaderBoardTest, DetailBoardIsOpenedOnceAndFollowsTheSelection)
{
    // Detail boards are found among the live COM objects by the form they hold.
    auto detailBoards = []
    {
        std::vector<TKVKanbanDetailBoardForm*> boards;
        for (TKVAutoObject* object : *GComObjects)
        {
            if (auto* found = dynamic_cast<TKVKanbanDetailBoardForm*>(object->GetForm()))
            {
                boards.push_back(found);
            }
        }
        return boards;
    };
    fake->Answer(
        L"GetKanbanDetail",
        {{L"prmKanbanInfo", ::Variant(std::wstring(L"<GetKanbanDetail><Kanban KanbanId=\"K1\" SeqNo=\"1\"/>"
                                                   L"</GetKanbanDetail>"))}});
    const auto detailOf = [this]
    {
        const std::vector<::Variant>& arguments = fake->LastCall(L"GetKanbanDetail").Arguments;
        return BstrToWide(arguments.at(0).bstrVal) + L"/" + std::to_wstring(arguments.at(1).lVal);
    };
    // Two requests for details open a single detail board; selecting K4 in another pane then asks
    // the server for K4's detail.
    board->KVSequencing->Select(CardOf(*board->KVSequencing, L"K1"), false);
    board->ViewDetails(board->KVSequencing);
    board->ViewDetails(board->KVSequencing);
    ASSERT_EQ(detailBoards().size(), 1u);
    TKVKanbanDetailBoardForm* detail = detailBoards()[0];
    EXPECT_TRUE(detail->Visible());
    EXPECT_EQ(detailOf(), L"K1/1");
    board->KVOnHoldExplorer->Select(CardOf(*board->KVOnHoldExplorer, L"K4"), false);
    EXPECT_EQ(detailOf(), L"K4/4");
}

TEST_F(CellLeaderBoardTest, ReportQuantityMenuReloadsAfterAPartAndRemovesTheCardOfTheWhole)
{
    fake->Answer(L"CompletedQuantity",
                 {{L"prmDuration", ::Variant(1.0)}, {L"prmCompleteDurationP", ::Variant(0.5)}});
    struct Case
    {
        double quantity;
        bool reload; // the report books the kanban on a flow line: the server decides its place
        bool removed;
    };
    // K2 has a part reported (1) or the whole (4): a part books it on a flow line and posts a
    // reload, the whole removes the card; the queued mrYes answers the question of completing
    // partially.
    for (const Case& c : {Case{1, true, false}, Case{4, false, true}})
    {
        board->RefreshGraph();
        AnswerQuantity(mrYes, c.quantity);
        dialogs.Service().Answers.push_back(mrYes); // complete partially
        board->KVAvailableExplorer->Select(CardOf(*board->KVAvailableExplorer, L"K2"), false);
        board->AvailableReportQtyMenuClick(nullptr);
        EXPECT_EQ(board->ReloadPending(), c.reload) << c.quantity;
        EXPECT_EQ(CardOf(*board->KVAvailableExplorer, L"K2") == nullptr, c.removed) << c.quantity;
        RunPosted();
    }
}

TEST_F(CellLeaderBoardTest, CompleteKanbanMenuKeepsAPartlyReportedCardAndReloadsWhereTheServerHoldsIt)
{
    AnswerQuantity(mrYes, 4);
    dialogs.Service().Answers.push_back(mrYes); // complete partially
    fake->Answer(L"CompletedQuantity",
                 {{L"prmDuration", ::Variant(1.0)}, {L"prmCompleteDurationP", ::Variant(0.5)}});
    board->KVSequencing->Select(CardOf(*board->KVSequencing, L"K1"), false);
    board->ScheduleReportQtyMenuClick(nullptr);
    EXPECT_EQ(CardOf(*board->KVAvailableExplorer, L"K1"), nullptr);
    TKVKanbanNode* reported = CardOf(*board->KVSequencing, L"K1");
    ASSERT_NE(reported, nullptr);
    EXPECT_DOUBLE_EQ(reported->RemainingQuantity, 6);
    EXPECT_EQ(reported->Status, kvksInProcess);
    EXPECT_DOUBLE_EQ(board->KVSequencing->GetFlowLineConsumedCapacity(0), 1.5 + 0.5) << "scheduled today";
    EXPECT_EQ(fake->LastCall(L"CompletedQuantity").Arguments.at(3).lVal, 1) << "the card's own line";
    EXPECT_TRUE(board->ReloadPending()) << "the board shows where the server now holds the kanban";
    RunPosted();

    // Completing the whole kanban, refused: the card stays in process and the board reloads.
    board->RefreshGraph();
    // mrNo asks to complete the whole kanban; the server refuses, so the card stays in process and
    // a reload is posted.
    dialogs.Service().Answers.push_back(mrNo);
    fake->Fail(L"CompleteKanban", static_cast<HRESULT>(0x800C0101u), ErrorDetails{});
    TKVKanbanNode* card = CardOf(*board->KVSequencing, L"K1");
    board->KVSequencing->Select(card, false);
    board->ScheduleReportQtyMenuClick(nullptr);
    EXPECT_EQ(card->Status, kvksInProcess);
    EXPECT_TRUE(board->ReloadPending());
}
