// The main window over a fake server: command-line switches, the connection's branches, the start
// board, the open-board table, the close sequence and context help.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "framework/KVAbout_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVHelpLauncher_UNT.h"
#include "framework/KVLogon_FRM.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "framework/KVSettings_DLG.h"
#include "testsupport/CellLeaderFixture.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"

#include "com/Bstr.h"
#include "com/HResult.h"
#include "com/Registry.h"
#include "program/KVClassFactories_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace
{

const String CRLF = L"\r\n";

// Reads a text argument recorded by the fake server. A variant of another type yields a marker
// string, so a type mismatch fails the comparison with a readable value instead of being read as
// text.
String TextOf(const ::Variant& prmValue)
{
    return prmValue.vt == VT_BSTR ? BstrToWide(prmValue.bstrVal) : L"<not a text>";
}

// Every board object's window of class T, in creation order (the application object's main window
// is none).
template <class T> std::vector<T*> BoardWindows()
{
    std::vector<T*> windows;
    // With no object list yet the result is empty rather than a null dereference.
    if (GComObjects != nullptr)
    {
        for (TKVAutoObject* object : *GComObjects)
        {
            auto* form = dynamic_cast<T*>(object->GetForm());
            // The second cast drops the client's own window. That window would otherwise match
            // whenever T is a shared base such as TKVBaseForm, and counts like
            // BoardWindows<TKVBaseForm>().size() would be off by one.
            if (form != nullptr && dynamic_cast<TKVClientForm*>(object->GetForm()) == nullptr)
            {
                windows.push_back(form);
            }
        }
    }
    return windows;
}

// Fixture for the main window: it replaces server creation and quitting with hooks, scripts the
// fake server's answers, and gives each test a temporary home, current folder, dialog script and
// fixed clock.
class MainWindow : public ::testing::Test
{
protected:
    MainWindow()
    {
        // Every attempt is recorded in hosts before the availability check, so a test can tell
        // "never tried" (empty hosts) from "tried and failed".
        TKVClientForm::ServerCreatorForTesting() = [this](const String& prmHost)
        {
            hosts.push_back(prmHost);
            if (!serverAvailable)
            {
                // With serverAvailable false the creator throws a class-not-registered OLE error,
                // which the window must turn into its "Unable to connect" message.
                throw EOleSysError(HResultMessage(REGDB_E_CLASSNOTREG), REGDB_E_CLASSNOTREG);
            }
            return fake->Interface();
        };
        // Quitting only counts, so the test process survives the paths that end the application
        // and can check how often they were taken.
        TKVClientForm::QuitForTesting() = [this] { ++quits; };
        // The company number 7 scripted here is the value later expected in form->CompanyNumber.
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t{7})}});
        AnswerCellLeaderBoard(*fake.get());
        // A status board draws its pictures and loads its document at creation: a plant without
        // kanbans.
        RegisterKVResources();
        fake->Answer(L"GenerateKSB",
                     {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n"
                                                   L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
                                                   L"</KSBData>\r\n")}});
        // An empty leveling board on the server's date, for the boards the start switches open.
        fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2003/03/12")}});
        fake->Answer(L"GeneratePLB",
                     {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n"
                                                   L"<PLBData TimeStamp=\"2003/03/12 08:00:00\">\r\n"
                                                   L"</PLBData>\r\n")}});
    }

    // The window is destroyed while the server and quit hooks still refer to this fixture. Only
    // then are the static hooks and the keyboard override cleared, so the next test does not
    // inherit them.
    ~MainWindow() override
    {
        form.reset();
        commandLine.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
        TKVClientForm::QuitForTesting() = nullptr;
        SetKeyboardStateForTesting(std::nullopt);
    }

    // The main window created with these parameters.
    TKVClientForm& Start(const std::vector<String>& prmParameters)
    {
        // Destroys any earlier window and command line first, so a loop that calls Start
        // repeatedly gets a fresh window built only from the new switches.
        form.reset();
        commandLine.reset();
        // The command line must be in place before the window is created, since the tests expect
        // switches such as -Access and -Start to take effect during creation.
        commandLine = std::make_unique<ScopedCommandLine>(prmParameters);
        InstallClientClasses();
        form.reset(Forms::Create<TKVClientForm>(nullptr));
        return *form;
    }

    // Only the texts of the recorded message dialogs, in the order shown; types and answers are
    // ignored.
    std::vector<String> MessageTexts() const
    {
        std::vector<String> texts;
        for (const TMessageRequest& request : dialogs.Messages())
        {
            texts.push_back(request.Text);
        }
        return texts;
    }

    TemporaryPlandeckHome home;
    TemporaryCurrentFolder folder;
    ScopedScriptedDialogs dialogs;
    // Noon on 14 March 2003, the 0.5 being half a day. When -Date is absent, the start board is
    // expected on this day.
    FixedClock clock{EncodeDate(2003, 3, 14) + 0.5};
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    bool serverAvailable = true;
    std::vector<String> hosts;
    // Never reset between Start calls, so tests that start more than once compare against a
    // running total.
    int quits = 0;
    std::unique_ptr<ScopedCommandLine> commandLine;
    std::unique_ptr<TKVClientForm> form;
};

// ---- Command line ----

TEST(SwitchParser, NamesValuesAndRepeats)
{
    // Each case gives a command line, the switch name to look up, and the expected value, where
    // nullopt means "not found".
    struct Case
    {
        std::vector<String> parameters;
        const wchar_t* name;
        std::optional<String> value;
    };
    // Both prefixes are accepted and names match regardless of case. A parameter without a prefix,
    // or a switch without a colon, is not found. The last repeat wins ("b"). An empty value after
    // the colon still counts as found. Only the first colon splits, so "a:b/c" survives whole.
    // Names match completely, so "Cel" does not find "Cell".
    const Case cases[] = {
        {{L"-Hostname:x"}, L"Hostname", L"x"},
        {{L"/hostname:x"}, L"Hostname", L"x"},
        {{L"/Hostname"}, L"Hostname", std::nullopt},
        {{L"Hostname:x"}, L"Hostname", std::nullopt},
        {{L"-Hostname:a", L"/HOSTNAME:b"}, L"Hostname", L"b"},
        {{L"-User:"}, L"User", L""},
        {{L"-Cell:a:b/c"}, L"Cell", L"a:b/c"},
        {{L"-Cell:x"}, L"Cel", std::nullopt},
    };
    for (const Case& c : cases)
    {
        ScopedCommandLine line(c.parameters);
        String value = L"unchanged";
        const bool found = TKVClientForm::GetSwitchValue(c.name, value);
        EXPECT_EQ(found, c.value.has_value()) << c.parameters[0];
        if (c.value)
        {
            EXPECT_EQ(value, *c.value) << c.parameters[0];
        }
    }
}

TEST_F(MainWindow, WithoutHostnameOnlyTheMessageAndNoServer)
{
    // An empty parameter and a bare "/Hostname" both count as no host. The expected result is one
    // message, no connection attempt, at least one quit request, and the release timer left off.
    for (const String parameter : {L"", L"/Hostname"})
    {
        // Messages accumulate across the two loop passes, so they are cleared before each start.
        dialogs.Service().Messages.clear();
        Start({parameter, L"-User:demo"});
        EXPECT_EQ(MessageTexts(), std::vector<String>{L"The Plandeck must be started from TRV"}) << parameter;
        EXPECT_TRUE(hosts.empty());
        EXPECT_GE(quits, 1);
        EXPECT_FALSE(form->FreeFormTimer->Enabled());
    }
}

TEST_F(MainWindow, AnEmptyHostnameMeansThisHost)
{
    // An empty value is found and replaced by the loopback address before the connection is
    // attempted, and that address is kept as HostName.
    Start({L"-Hostname:", L"-User:demo"});
    EXPECT_EQ(hosts, std::vector<String>{L"127.0.0.1"});
    EXPECT_EQ(form->HostName, L"127.0.0.1");
    EXPECT_TRUE(form->FreeFormTimer->Enabled());
}

// ---- Access, Date and Start ----

TEST_F(MainWindow, AccessDecidesTheThreeBoardButtons)
{
    struct Case
    {
        std::optional<String> access;
        bool cellLeader, kanbanStatus, productionLeveling;
    };
    // Each character of -Access governs one button by position (cell leader, kanban status,
    // production leveling), and only '1' enables. "11x" therefore leaves leveling off, an empty
    // value disables all three, and an absent switch enables all three.
    const Case cases[] = {
        {L"1", true, false, false},  {L"", false, false, false},       {L"101", true, false, true},
        {L"11x", true, true, false}, {std::nullopt, true, true, true},
    };
    for (const Case& c : cases)
    {
        std::vector<String> parameters = {L"-Hostname:h"};
        if (c.access)
        {
            parameters.push_back(L"-Access:" + *c.access);
        }
        TKVClientForm& main = Start(parameters);
        const String label = c.access.value_or(L"<absent>");
        EXPECT_EQ(main.CellLeaderBtn->Enabled(), c.cellLeader) << label;
        EXPECT_EQ(main.KanbanStatusBtn->Enabled(), c.kanbanStatus) << label;
        EXPECT_EQ(main.ProductionLevelingBtn->Enabled(), c.productionLeveling) << label;
        // The dependencies button is expected enabled whatever -Access says.
        EXPECT_TRUE(main.KanbanDependenciesBtn->Enabled()) << label;
    }
}

TEST_F(MainWindow, DateSwitchFormsAndToday)
{
    struct Case
    {
        std::optional<String> date;
        TDateTime expected;
    };
    // Accepted forms are day/month/year with separators, eight digits without them, and
    // single-digit day and month. An absent switch falls back to the fixed clock's day, the 14th.
    const Case cases[] = {
        {L"12/03/2003", EncodeDate(2003, 3, 12)},
        {L"12032003", EncodeDate(2003, 3, 12)},
        {L"1/3/2003", EncodeDate(2003, 3, 1)},
        {std::nullopt, EncodeDate(2003, 3, 14)},
    };
    for (const Case& c : cases)
    {
        std::vector<String> parameters = {L"-Hostname:h", L"-Start:1", L"-Cell:C1"};
        if (c.date)
        {
            parameters.push_back(L"-Date:" + *c.date);
        }
        Start(parameters);
        const auto boards = BoardWindows<TKVCellLeaderBoardForm>();
        ASSERT_EQ(boards.size(), 1u);
        ASSERT_EQ(boards[0]->Navigations.size(), 1u);
        EXPECT_EQ(boards[0]->Navigations[0].Date, c.expected) << c.date.value_or(L"<absent>");
    }
    // An impossible date and a non-numeric horizon are not caught by the window; creation itself
    // throws EConvertError.
    EXPECT_THROW(Start({L"-Hostname:h", L"-Start:1", L"-Date:32/13/2003"}), EConvertError);
    EXPECT_THROW(Start({L"-Hostname:h", L"-Start:3", L"-Horizon:many"}), EConvertError);
}

TEST_F(MainWindow, StartOpensTheBoardOnlyWhenItsButtonIsEnabled)
{
    struct Case
    {
        const wchar_t* start;
        const wchar_t* access;
        int cellLeaders, levelings, statuses;
    };
    // -Start:1, 2 and 3 open the cell leader, kanban status and leveling board, but only when the
    // Access character at that position is '1'. "4" and an empty value open nothing.
    const Case cases[] = {
        {L"1", L"111", 1, 0, 0}, {L"1", L"011", 0, 0, 0}, {L"2", L"111", 0, 0, 1}, {L"2", L"101", 0, 0, 0},
        {L"3", L"111", 0, 1, 0}, {L"3", L"110", 0, 0, 0}, {L"4", L"111", 0, 0, 0}, {L"", L"111", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        TKVClientForm& main =
            Start({L"-Hostname:h", String(L"-Start:") + c.start, String(L"-Access:") + c.access, L"-Cell:C7",
                   L"-Date:12032003", L"-Horizon:5"});
        const String label = String(c.start) + L"/" + c.access;
        EXPECT_EQ(BoardWindows<TKVCellLeaderBoardForm>().size(), static_cast<std::size_t>(c.cellLeaders))
            << label;
        EXPECT_EQ(BoardWindows<TKVProductionLevelingBoardForm>().size(),
                  static_cast<std::size_t>(c.levelings))
            << label;
        // Status boards are not counted by window class here; they show up only in OpenBoardCount,
        // which covers all three kinds.
        EXPECT_EQ(main.OpenBoardCount, c.cellLeaders + c.levelings + c.statuses) << label;
    }
    Start({L"-Hostname:h", L"-Start:1", L"-Cell:C7", L"-Date:12032003"});
    const TKVBoardNavigation cell = BoardWindows<TKVCellLeaderBoardForm>().at(0)->Navigations.at(0);
    EXPECT_EQ(cell.Id, L"C7");
    // A cell leader board started from the command line gets a single navigation in mode 0 on the
    // parsed date.
    EXPECT_EQ(cell.Mode, 0);
    EXPECT_EQ(cell.Date, EncodeDate(2003, 3, 12));
    // The leveling board loads its cell on the start date with the horizon given.
    Start({L"-Hostname:h", L"-Start:3", L"-Cell:C7", L"-Date:12032003", L"-Horizon:5"});
    const TKVProductionLevelingBoardForm* leveling = BoardWindows<TKVProductionLevelingBoardForm>().at(0);
    EXPECT_EQ(leveling->ProductionCellEdit->Text(), L"C7");
    EXPECT_EQ(leveling->StartDatePicker->Date(), EncodeDate(2003, 3, 12));
    EXPECT_EQ(leveling->HorizonEdit->Text(), L"5");
    // The leveling board's data request carries the cell as its first argument.
    EXPECT_EQ(TextOf(fake->LastCall(L"GeneratePLB").Arguments.at(0)), L"C7");
    // Without a horizon the navigation's -1 is refused: the board shows it, the error is shown and
    // the client goes on.
    dialogs.Service().Messages.clear();
    TKVClientForm& started = Start({L"-Hostname:h", L"-Start:3", L"-Cell:C7", L"-Date:12032003"});
    ASSERT_EQ(BoardWindows<TKVProductionLevelingBoardForm>().size(), 1u);
    // The refused -1 is still what the board displays.
    EXPECT_EQ(BoardWindows<TKVProductionLevelingBoardForm>().at(0)->HorizonEdit->Text(), L"-1");
    EXPECT_EQ(MessageTexts(), std::vector<String>{L"Invalid Horizon."});
    // The rejected horizon does not stop the board from being registered as open.
    EXPECT_EQ(started.OpenBoardCount, 1);
}

// ---- Connection ----

TEST_F(MainWindow, NoServerGivesOneMessageAQuitAndNoBoard)
{
    serverAvailable = false;
    TKVClientForm& main = Start({L"-Hostname:plant7", L"-User:demo", L"-Start:1", L"/Diagnostics"});
    // Host name and "Application will close" are joined by CRLF into one message.
    EXPECT_EQ(MessageTexts(), std::vector<String>{L"Unable to connect to Ostrel on plant7" + CRLF +
                                                  L"Application will close"});
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(BoardWindows<TKVCellLeaderBoardForm>().empty());
    // The failed creation leaves no server reference behind, which the following calls depend on.
    EXPECT_TRUE(main.Server.IsEmpty());
    // The hidden commands and the close path do not reach for the missing server.
    main.DumpDatabase1Click(nullptr);
    main.CheckIntegrity1Click(nullptr);
    main.Test1Click(nullptr);
    TCloseAction action = caFree;
    main.CloseDBConnection(nullptr, action);
    // Still only the connection message. None of the hidden commands or the close produced one,
    // and the fake recorded no call at all.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(fake->Calls().empty());
}

TEST_F(MainWindow, InitDbConnectionArgumentsAndTheCallsThatFollow)
{
    Start({L"-Hostname:h", L"-User:demo"});
    ASSERT_FALSE(fake->Calls().empty());
    // The expected order is connect, ask for the company number, then ask for help information for
    // the user.
    EXPECT_EQ(fake->CallNames(),
              (std::vector<std::wstring>{L"InitDbConnection", L"GetCompanyNumber", L"GetHelpInfo"}));
    const FakeOstrelCall init = fake->Calls()[0];
    // The connection call takes four text arguments: the -User value, an empty second, the local
    // computer name, and an empty fourth.
    ASSERT_EQ(init.Arguments.size(), 4u);
    EXPECT_EQ(TextOf(init.Arguments[0]), L"demo");
    EXPECT_EQ(TextOf(init.Arguments[1]), L"");
    EXPECT_EQ(TextOf(init.Arguments[2]), TKVClientForm::GetLocalComputerName());
    EXPECT_EQ(TextOf(init.Arguments[3]), L"");
    EXPECT_EQ(form->CompanyNumber, 7);
    EXPECT_EQ(TextOf(fake->LastCall(L"GetHelpInfo").Arguments.at(0)), L"demo");

    fake->ClearCalls();
    // Without -User, the help information request is expected to be skipped.
    Start({L"-Hostname:h"});
    EXPECT_EQ(fake->CountOf(L"GetHelpInfo"), 0) << "no user, no help information";
}

TEST_F(MainWindow, InitDbConnectionFailures)
{
    ErrorDetails info;
    info.description = L"cell C9";
    info.source = L"Ostrel";
    // The failure carries error information (description and source), which selects the reported
    // branch below.
    fake->Fail(L"InitDbConnection", static_cast<HRESULT>(0x800C0101u), info);
    Start({L"-Hostname:h", L"-User:demo"});
    String serverText;
    // The expected server part is built by the same GetServerErrorMessage the client uses, so the
    // test follows whatever text that function makes from code and description.
    GetServerErrorMessage(static_cast<int32_t>(0x800C0101u), L"cell C9", serverText);
    // Three parts joined by CRLF: the fixed error line, the closing notice, then the translated
    // server text.
    EXPECT_EQ(MessageTexts(), std::vector<String>{L"Error while initializing Ostrel" + CRLF +
                                                  L"Application will close" + CRLF + serverText});
    EXPECT_EQ(quits, 1);

    // Without error information: silent, and neither company number nor help data are asked.
    dialogs.Service().Messages.clear();
    // E_FAIL without error information takes the silent branch.
    fake->Fail(L"InitDbConnection", E_FAIL);
    fake->ClearCalls();
    Start({L"-Hostname:h", L"-User:demo"});
    EXPECT_TRUE(dialogs.Messages().empty());
    // Nothing after the failed connection is called.
    EXPECT_EQ(fake->CallNames(), std::vector<std::wstring>{L"InitDbConnection"});
    // Still 1 from the first half: the silent failure is expected not to request a second quit.
    EXPECT_EQ(quits, 1);
}

TEST_F(MainWindow, ACompanyNumberFailureEndsCreationWithTheClientText)
{
    ErrorDetails info;
    info.description = L"no company";
    info.source = L"Ostrel";
    info.helpContext = 5;
    const auto code = static_cast<HRESULT>(0x800C0100u);
    // The failure sits after a successful connection, so the error is expected to escape window
    // creation instead of being shown.
    fake->Fail(L"GetCompanyNumber", code, info);
    String expected;
    GetServerErrorMessage(code, L"no company", expected);
    try
    {
        Start({L"-Hostname:h", L"-User:demo"});
        // Reaching this line means creation swallowed the error.
        FAIL() << "creation went on";
    }
    catch (const EOleException& error)
    {
        // The message is the client's translated text, while code, source and help context are
        // carried over from the server's error information.
        EXPECT_EQ(error.Message(), expected);
        EXPECT_EQ(error.ErrorCode, code);
        EXPECT_EQ(error.Source, L"Ostrel");
        EXPECT_EQ(error.HelpContext, 5);
    }
}

TEST_F(MainWindow, ShiftHeldDisablesTheRefreshChecks)
{
    // Holding Shift while the window is created turns off the refresh checks and announces it
    // once. Releasing Shift restores the default on the next start.
    SetKeyboardStateForTesting(TShiftState{ssShift});
    Start({L"-Hostname:h"});
    EXPECT_FALSE(form->NeedRefresh);
    EXPECT_EQ(MessageTexts(), std::vector<String>{L"Need refresh disabled"});
    SetKeyboardStateForTesting(std::nullopt);
    dialogs.Service().Messages.clear();
    Start({L"-Hostname:h"});
    EXPECT_TRUE(form->NeedRefresh);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// ---- Open boards ----

TEST_F(MainWindow, TheTableKeepsEachBoardOnceAndGrowsBeyond201)
{
    TKVClientForm& main = Start({L"-Hostname:h"});
    main.CellLeaderBtnClick(nullptr);
    const ComPtr<IKVBase> first = main.OpenBoards[0];
    ASSERT_TRUE(first);
    // Registering an already-open board keeps it in its existing slot 0 and takes no new one, yet
    // OpenBoardCount still goes up.
    main.AddOpenBoard(first);
    EXPECT_EQ(main.FindOpenBoard(first), 0);
    EXPECT_EQ(main.FindFreeBoardSlot(), 1);
    EXPECT_EQ(main.OpenBoardCount, 2) << "every registration counts";
    // 205 status boards plus the first board make 206 entries, more than the first 201 slots. The
    // table is expected to grow rather than drop boards.
    for (int i = 0; i < 205; ++i)
    {
        main.KanbanStatusBtnClick(nullptr);
    }
    int occupied = 0;
    for (const ComPtr<IKVBase>& board : main.OpenBoards)
    {
        occupied += board ? 1 : 0;
    }
    EXPECT_EQ(occupied, 206) << "no board is dropped when the first 201 slots are taken";
    EXPECT_EQ(BoardWindows<TKVBaseForm>().size(), 206u);
}

TEST_F(MainWindow, TheTimerReleasesClosedBoardsAndTheirWindows)
{
    TKVClientForm& main = Start({L"-Hostname:h"});
    main.CellLeaderBtnClick(nullptr);
    main.CellLeaderBtnClick(nullptr);
    auto windows = BoardWindows<TKVCellLeaderBoardForm>();
    ASSERT_EQ(windows.size(), 2u);
    // CloseQuery on the first window marks its board closed. The timer tick releases that slot and
    // destroys the window, and leaves slot 1 alone.
    ASSERT_TRUE(windows[0]->CloseQuery());
    main.FreeFormTimerTimer(nullptr);
    EXPECT_FALSE(main.OpenBoards[0]);
    EXPECT_TRUE(main.OpenBoards[1]);
    EXPECT_EQ(BoardWindows<TKVCellLeaderBoardForm>().size(), 1u)
        << "the closed board's object and window are gone";
    // OpenBoardCount counts registrations, so releasing a board does not lower it.
    EXPECT_EQ(main.OpenBoardCount, 2);
}

TEST_F(MainWindow, TheWindowMenuListsTheHighestSlotFirst)
{
    TKVClientForm& main = Start({L"-Hostname:h"});
    main.CellLeaderBtnClick(nullptr);
    main.KanbanStatusBtnClick(nullptr);
    main.ProductionLevelingBtnClick(nullptr);
    // Closes the kanban status board in slot 1, which must then be missing from the menu.
    BoardWindows<TKVBaseForm>()[1]->CloseQuery(); // closed boards are left out
    main.WindowMenuClick(nullptr);
    // A second click must rebuild the list, not append to it, or the count would be higher than 5.
    main.WindowMenuClick(nullptr); // rebuilt, not added to
    // Five entries: the two remaining boards, highest slot first, then the separator and two
    // further entries.
    ASSERT_EQ(main.Window1->Count(), 5);
    EXPECT_EQ(main.Window1->Items(0)->Caption(), L"Production Leveling Board");
    // An item's Tag holds the board's slot index; the leveling board sits in slot 2.
    EXPECT_EQ(main.Window1->Items(0)->Tag, 2);
    EXPECT_EQ(main.Window1->Items(1)->Caption(), L"Cell Leader Board");
    EXPECT_EQ(main.Window1->Items(2), main.WindowSeparator);

    TKVBaseForm* leveling = BoardWindows<TKVProductionLevelingBoardForm>()[0];
    leveling->SetWindowState(wsMinimized);
    // Choosing a minimized board from the menu is expected to restore it to normal and show it.
    main.Window1->Items(0)->Click();
    EXPECT_EQ(leveling->WindowState(), wsNormal);
    EXPECT_TRUE(leveling->Visible());
}

TEST_F(MainWindow, CascadeStartsOverBelowTheStripOnASmallScreen)
{
    TKVClientForm& main = Start({L"-Hostname:h"});
    // Cascade is off while no board is open.
    EXPECT_FALSE(main.CascadeAction->Enabled());
    for (int i = 0; i < 3; ++i)
    {
        main.CellLeaderBtnClick(nullptr);
    }
    EXPECT_TRUE(main.CascadeAction->Enabled());
    EXPECT_TRUE(main.MinimizeAllAction->Enabled());
    // The screen is 745 pixels high (95 + 20 + 600 + 30), chosen so that the third cascade step
    // would put a 600-high board past the bottom.
    Screen->SetSizeForTesting(800, 95 + 20 + 600 + 30); // the Cell Leader Board is 600 high
    main.CascadeActionExecute(nullptr);
    Screen->SetSizeForTesting(0, 0);
    const auto windows = BoardWindows<TKVCellLeaderBoardForm>();
    ASSERT_EQ(windows.size(), 3u);
    // Boards are placed below the main window's bottom edge, each one 20 pixels further right and
    // down.
    const int strip = main.Top() + main.Height();
    EXPECT_EQ(windows[0]->Top(), strip + 20);
    EXPECT_EQ(windows[0]->Left(), 20);
    EXPECT_EQ(windows[1]->Top(), strip + 40);
    EXPECT_EQ(windows[1]->Left(), 40);
    // At strip + 60 the third board would leave the screen, so its top starts over near the strip
    // at strip + 24. Its left still steps on to 60.
    EXPECT_EQ(windows[2]->Top(), strip + 24) << "the third would leave the screen";
    EXPECT_EQ(windows[2]->Left(), 60);

    main.MinimizeAllActionExecute(nullptr);
    for (TKVCellLeaderBoardForm* window : windows)
    {
        EXPECT_EQ(window->WindowState(), wsMinimized);
    }
}

// ---- Close ----

TEST_F(MainWindow, CloseAsksForDirtyBoardsAndCancelKeepsTheClientRunning)
{
    struct Case
    {
        TModalResult answer;
        bool closes;
        int saves;
    };
    // Yes saves once and closes, No closes without saving, and Cancel refuses the close; each case
    // asks exactly one question.
    for (const Case& c : {Case{mrYes, true, 1}, Case{mrNo, true, 0}, Case{mrCancel, false, 0}})
    {
        TKVClientForm& main = Start({L"-Hostname:h", L"-User:demo"});
        main.CellLeaderBtnClick(nullptr);
        TKVCellLeaderBoardForm* board = BoardWindows<TKVCellLeaderBoardForm>().at(0);
        // Holding a reference keeps the board's window alive after a successful close, so its save
        // count can still be read.
        const ComPtr<IKVBase> keep = main.OpenBoards[0]; // keeps the window for the checks
        board->SetDirty(true);
        dialogs.Service().Messages.clear();
        dialogs.Service().Answers = {c.answer};
        const bool closed = main.CloseQuery();
        EXPECT_EQ(closed, c.closes);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].Text,
                  L"Module Cell Leader Board is modified, do you want do save it?");
        EXPECT_EQ(dialogs.Messages()[0].Type, mtInformation);
        // The board's slot is released only when the close goes ahead.
        EXPECT_EQ(static_cast<bool>(main.OpenBoards[0]), !c.closes);
        EXPECT_EQ(main.FreeFormTimer->Enabled(), !c.closes)
            << "a refused close keeps releasing closed boards";
        EXPECT_EQ(board->SaveCalls, c.saves);
    }
}

// ---- Context help ----

TEST(HelpCommand, TheUrlIsOneArgumentWithEncodedValues)
{
    const THelpCommand command =
        MakeHelpCommand(L"/opt/plandeck/", L"help:8080", L"KV/", L"Cell Board", L"a&b\"c", L"en gb", L"5.2");
    // The program path is the folder with "Webhelm" appended; the folder is passed through as the
    // working folder.
    EXPECT_EQ(command.Program, L"/opt/plandeck/Webhelm");
    EXPECT_EQ(command.Folder, L"/opt/plandeck/");
    // Each value is percent-encoded into the single URL: '/' becomes %2F, a space %20, '&' %26 and
    // '"' %22. The version "5.2" needs no encoding.
    EXPECT_EQ(command.Url,
              L"http://help:8080/servlet/com.tovani.qrn.manuvo.servlet.HtmlServlet?helpid=KV%2FCell%20Board"
              L"&userid=a%26b%22c&language=en%20gb&version=5.2&manuvolight=true");
}

TEST_F(MainWindow, AHelpClickIsSwallowedAndClearsTheModeEvenWhenNothingStarts)
{
    std::vector<THelpCommand> started;
    // The launcher records each command and reports success, so an empty list proves no launch was
    // attempted.
    SetHelpLauncherForTesting(
        [&](const THelpCommand& prmCommand)
        {
            started.push_back(prmCommand);
            return true;
        });
    TKVClientForm& main = Start({L"-Hostname:h", L"-User:demo"});
    main.HelpServer = L"help";
    main.UserLanguage = L"";
    main.HelpVersion = L"1";
    // Entering the mode sets the help cursor.
    main.Whatsthat1Click(nullptr);
    EXPECT_TRUE(main.WhatsThisMode);
    EXPECT_EQ(Screen->Cursor(), crHelp);
    // The message has only a left-button-down kind. The test expects it to be consumed, the mode
    // to end, the cursor to be reset and nothing to be launched.
    TMsg message;
    message.Kind = msgLeftButtonDown;
    bool handled = false;
    main.ApplicationMessage(message, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(main.WhatsThisMode);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(started.empty());
    handled = false;
    main.ApplicationMessage(message, handled);
    EXPECT_FALSE(handled) << "outside the mode a click is the window's";
    SetHelpLauncherForTesting(nullptr);
}

} // namespace

namespace
{

// ---- Hidden commands ----

TEST_F(MainWindow, TheIntegrityCheckNeedsTheDiagnosticsStart)
{
    // The check's answer is two lines, which are expected in CheckIntegrity.log in the current
    // folder.
    fake->Answer(L"CheckIntegrity", {{L"prmResP", ::Variant(L"line 1\r\nline 2")}});
    for (const bool diagnostics : {false, true})
    {
        std::vector<String> parameters = {L"-Hostname:h"};
        if (diagnostics)
        {
            parameters.push_back(L"/Diagnostics");
        }
        TKVClientForm& main = Start(parameters);
        fake->ClearCalls();
        const TShortCut keys = ShortCut(L'I', {ssShift, ssCtrl, ssAlt});
        EXPECT_EQ(main.CheckIntegrity1->ShortCut(), diagnostics ? keys : 0);
        EXPECT_EQ(main.CheckIntegrity1->Enabled(), diagnostics);
        main.CheckIntegrity1Click(nullptr);
        EXPECT_EQ(fake->CountOf(L"CheckIntegrity"), diagnostics ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "CheckIntegrity.log"), diagnostics);
    }
    // Unlike the -Name: switches, this parameter is matched case-sensitively, so the lowercase
    // form leaves the check disabled.
    Start({L"-Hostname:h", L"/diagnostics"});
    EXPECT_FALSE(form->CheckIntegrity1->Enabled()) << "the parameter matches exactly";
}

// ---- Start-up windows ----

TEST_F(MainWindow, TheAboutLinesWithAndWithoutHostAndUser)
{
    const String version = L" Plandeck Client  : 2.0.1.0";
    const String notice = L" " + LoadMessage(12198);
    struct Case
    {
        std::vector<String> parameters;
        std::vector<String> lines;
    };
    // Every list starts with a blank line, the version, and another blank line. Each of host and
    // user adds a tab-aligned line only when its switch is present, and the lines end with two
    // blanks and the notice.
    const Case cases[] = {
        {{L"-Hostname:plant7", L"-User:demo"},
         {L"", version, L"", L" Hostname\t: plant7", L" Username\t: demo", L"", L"", notice}},
        {{L"-Hostname:plant7"}, {L"", version, L"", L" Hostname\t: plant7", L"", L"", notice}},
        {{L"-User:demo"}, {L"", version, L"", L" Username\t: demo", L"", L"", notice}},
    };
    for (const Case& c : cases)
    {
        // The About window reads the command line when it is created, so the scoped line must
        // exist first.
        ScopedCommandLine line(c.parameters);
        std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(nullptr));
        std::vector<String> lines;
        for (int i = 0; i < about->InfosListBox->Lines().Count(); ++i)
        {
            lines.push_back(about->InfosListBox->Lines()[i]);
        }
        EXPECT_EQ(lines, c.lines) << c.parameters[0];
        EXPECT_EQ(about->Caption(), L"About Plandeck");
    }
}

TEST_F(MainWindow, LogonClearEmptiesFourFields)
{
    std::unique_ptr<TKVLogonForm> logon(Forms::Create<TKVLogonForm>(nullptr));
    // All five edits are filled, including the hidden server name, so that Clear can be seen to
    // leave that one alone.
    for (TEdit* edit : {logon->HostNameEdit, logon->ServerNameEdit, logon->UserNameEdit, logon->PasswordEdit,
                        logon->DatabaseEdit})
    {
        edit->SetText(L"x");
    }
    logon->ClearBtn->Click();
    EXPECT_EQ(logon->HostNameEdit->Text(), L"");
    EXPECT_EQ(logon->DatabaseEdit->Text(), L"");
    EXPECT_EQ(logon->UserNameEdit->Text(), L"");
    EXPECT_EQ(logon->PasswordEdit->Text(), L"");
    EXPECT_EQ(logon->ServerNameEdit->Text(), L"x") << "the server name is not among them";
    EXPECT_EQ(logon->Caption(), L"Loading...");
    EXPECT_EQ(logon->PasswordEdit->PasswordChar(), L'*');
    EXPECT_FALSE(logon->ServerNameEdit->Visible());
    EXPECT_FALSE(logon->ConnectionStringBtn->Visible());
}

} // namespace

namespace
{

TEST_F(MainWindow, SettingsOkStoresUnderTheMainWindowCancelWritesNothing)
{
    TKVClientForm& main = Start({L"-Hostname:h"});
    // The settings are read back from the registry key the main window reports.
    const String key = main.GetSettingsKey();
    ModalHooks hooks;
    std::vector<String> shown;
    // The hook runs when the settings dialog is shown modally. It records the six values, checks
    // the layout and then cancels.
    hooks.On(L"TKVSettingsDLG",
             [&](TForm& prmForm)
             {
                 auto& dialog = static_cast<TKVSettingsDLG&>(prmForm);
                 shown = {dialog.WarningTimeFenceEdit->Text(), dialog.DetailProgIDEdit->Text(),
                          dialog.HelpServerNameEdit->Text(),   dialog.HelpUserIDEdit->Text(),
                          dialog.HelpLanguageEdit->Text(),     dialog.HelpVersionEdit->Text()};
                 // Two sheets are hidden, and the help sheet is the one shown on opening.
                 EXPECT_FALSE(dialog.SchedulerAssistantSheet->TabVisible());
                 EXPECT_FALSE(dialog.KanbanDetailSheet->TabVisible());
                 EXPECT_EQ(dialog.PageControl->ActivePage(), dialog.HelpSheet);
                 // UnnamedOf is expected to report none of the six edit names.
                 EXPECT_EQ(
                     UnnamedOf(dialog, {L"WarningTimeFenceEdit", L"DetailProgIDEdit", L"HelpServerNameEdit",
                                        L"HelpUserIDEdit", L"HelpLanguageEdit", L"HelpVersionEdit"}),
                     std::vector<String>{});
                 dialog.WarningTimeFenceEdit->SetText(L"2.7");
                 dialog.HelpServerNameEdit->SetText(L"help:8080");
                 dialog.SetModalResult(mrCancel);
             });
    main.Settings1Click(nullptr);
    // The expected defaults are 4 for the time fence, the detail class name, empty server and
    // user, "english" and "kvversion".
    EXPECT_EQ(shown, (std::vector<String>{L"4", L"KanbanDetail.Class_KanbanDetail", L"", L"", L"english",
                                          L"kvversion"}));
    EXPECT_FALSE(Registry::GetValue(HKEY_CURRENT_USER, key, L"User_WarningTimeFence").has_value())
        << "Cancel writes nothing";

    hooks.On(L"TKVSettingsDLG",
             [&](TForm& prmForm)
             {
                 auto& dialog = static_cast<TKVSettingsDLG&>(prmForm);
                 dialog.WarningTimeFenceEdit->SetText(L"2.7");
                 dialog.HelpServerNameEdit->SetText(L"help:8080");
                 dialog.SetModalResult(mrOk);
             });
    main.Settings1Click(nullptr);
    // Values are stored with a type prefix: the time fence as integer ("i_"), so "2.7" is expected
    // as 2, and the help server as string ("s_").
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, key, L"User_WarningTimeFence"), L"i_2");
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, key, L"User_HelpServerName"), L"s_help:8080");
    // Every modal dialog shown went to a registered hook.
    EXPECT_TRUE(hooks.Unexpected.empty());
}

} // namespace

namespace
{

TEST_F(MainWindow, UnhandledExceptionsAreTracedAndShown)
{
    // /Trace makes the client write PDClient.log in the current folder.
    TKVClientForm& main = Start({L"-Hostname:h", L"/Trace"});
    dialogs.Service().Messages.clear();
    // 0x800C010D read as a signed 32-bit number is -2146696947, the value expected in the trace
    // line.
    EOleException ole(L"refused", static_cast<int32_t>(0x800C010Du), L"Ostrel", L"", 0);
    main.ApplicationException(nullptr, &ole);
    Exception plain(L"broken");
    main.ApplicationException(nullptr, &plain);
    std::ifstream trace(folder.Path() / "PDClient.log");
    const std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(":***** OLE EXCEPTION (EOleException) -2146696947, refused Source=Ostrel, *******\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(":***** EXCEPTION (Exception) broken *******\n"), std::string::npos) << text;
    // Both exceptions are shown with a period appended, in the order raised; the OLE one shows
    // only its description.
    EXPECT_EQ(MessageTexts(), (std::vector<String>{L"refused.", L"broken."}));
}

} // namespace
