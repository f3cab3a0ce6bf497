/*
 * The client's main window: a thin strip of board buttons and a menu, built in code. It connects
 * to the board server named on the command line, creates the application object and opens boards
 * through it. It keeps a slot table of open boards, which a timer clears of closed ones. It also
 * tracks the server connection: a loss is marked and the boards are told, then the next
 * ConnectedServer call tries to reconnect and records whether the same server process answered or
 * a new one had started. Created keeps a strict order: check switches, connect, make the
 * application object, then open a start board.
 */
#include "framework/KVClient_FRM.h"
#include "com/HResult.h"
#include "framework/KVResources_UNT.h"

#include "framework/KVAbout_FRM.h"
#include "framework/KVClient_CO.h"
#include "framework/KVData_FRM.h"
#include "framework/KVDocReader.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVHelpLauncher_UNT.h"
#include "framework/KVLogon_FRM.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVPictures_UNT.h"
#include "framework/KVSettings_DLG.h"

#include "vcl/controls/Keyboard.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/TStringList.h"

#include <unistd.h>

#include <climits>
#include <memory>

// Set in Created, and cleared in the destructor only while it still points to this window.
TKVClientForm* KVClientForm = nullptr;

namespace
{

const String CRLF = L"\r\n";

TMenuItem* NewItem(TComponent* prmOwner, TMenuItem* prmParent, const String& prmCaption)
{
    auto* item = new TMenuItem(prmOwner);
    item->SetCaption(prmCaption);
    prmParent->Add(item);
    return item;
}

// "ddmmyyyy" becomes "dd/mm/yyyy"; other texts are read as they are.
TDateTime ParseStartDate(String prmText)
{
    // For eight digits the slash at index 4 goes in first, so that index 2 still falls between the
    // first two pairs of digits. Whatever the text, it is read with a dd/mm/yyyy format and '/' as
    // separator, regardless of the user's locale.
    if (prmText.size() == 8 && prmText.find_first_not_of(L"0123456789") == String::npos)
    {
        prmText.insert(4, L"/");
        prmText.insert(2, L"/");
    }
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = L'/';
    settings.ShortDateFormat = L"dd/mm/yyyy";
    return StrToDate(prmText, settings);
}

bool IsOleException(const Exception& prmError)
{
    return dynamic_cast<const EOleException*>(&prmError) != nullptr;
}

} // namespace

TKVClientForm::TKVClientForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    // The boards' code-drawn pictures (refresh glyphs, kanban bitmaps) exist before any board.
    RegisterKVResources();
    SetName(L"KVClientForm");
    SetCaption(L"Plandeck");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    Position = poDesigned;

    ActionList = new TActionList(this);
    CascadeAction = new TAction(this);
    CascadeAction->SetCaption(L"&Cascade");
    CascadeAction->SetActionList(ActionList);
    CascadeAction->OnExecute = Handler(this, &TKVClientForm::CascadeActionExecute);
    MinimizeAllAction = new TAction(this);
    MinimizeAllAction->SetCaption(L"&Minimize All");
    MinimizeAllAction->SetActionList(ActionList);
    MinimizeAllAction->OnExecute = Handler(this, &TKVClientForm::MinimizeAllActionExecute);
    ExitAction = new TAction(this);
    ExitAction->SetCaption(L"E&xit");
    ExitAction->SetActionList(ActionList);
    ExitAction->OnExecute = Handler(this, &TKVClientForm::ExitActionExecute);

    struct ButtonRow
    {
        TSpeedButton** button;
        const wchar_t* hint;
        TKVBoardPicture picture;
        void (TKVClientForm::*click)(TObject*);
    };
    // Each row fills one of the four button fields through its pointer. A new board button
    // therefore needs one row here, plus its field and its click handler.
    const ButtonRow rows[] = {
        {&CellLeaderBtn, L"Cell Leader Board", bpCellLeader, &TKVClientForm::CellLeaderBtnClick},
        {&KanbanStatusBtn, L"Kanban Status Board", bpKanbanStatus, &TKVClientForm::KanbanStatusBtnClick},
        {&ProductionLevelingBtn, L"Production Leveling Board", bpProductionLeveling,
         &TKVClientForm::ProductionLevelingBtnClick},
        {&KanbanDependenciesBtn, L"Kanban Dependencies Board", bpKanbanDependencies,
         &TKVClientForm::KanbanDependenciesBtnClick},
    };
    int x = 0;
    for (const ButtonRow& row : rows)
    {
        auto* button = new TSpeedButton(this);
        button->SetParent(this);
        // The buttons are 36 pixels square and placed 37 apart, so they sit in a row from the left
        // edge with one pixel between them.
        button->SetBounds(x, 0, 36, 36);
        button->SetFlat(true);
        button->SetHint(row.hint);
        button->SetShowHint(true);
        DrawBoardButtonPicture(button->Glyph(), row.picture);
        button->GlyphChanged();
        button->OnClick = Handler(this, row.click);
        *row.button = button;
        x += 37;
    }

    MainMenu = new TMainMenu(this);
    File1 = NewItem(this, MainMenu->Items(), L"&File");
    File1->OnClick = Handler(this, &TKVClientForm::File1Click);
    CellLeaderBoard1 = NewItem(this, File1, L"Cell Leader Board...");
    CellLeaderBoard1->OnClick = Handler(this, &TKVClientForm::CellLeaderBtnClick);
    KanbanStatusBoard1 = NewItem(this, File1, L"Kanban Status Board...");
    KanbanStatusBoard1->OnClick = Handler(this, &TKVClientForm::KanbanStatusBtnClick);
    ProductionLevelingBoard1 = NewItem(this, File1, L"Production Leveling Board...");
    ProductionLevelingBoard1->OnClick = Handler(this, &TKVClientForm::ProductionLevelingBtnClick);
    KanbanDependenciesBoard1 = NewItem(this, File1, L"Kanban Dependencies Board...");
    KanbanDependenciesBoard1->OnClick = Handler(this, &TKVClientForm::KanbanDependenciesBtnClick);
    KanbanDetailBoard1 = NewItem(this, File1, L"Kanban Detail Board");
    KanbanDetailBoard1->OnClick = Handler(this, &TKVClientForm::KanbanDetailBoard1Click);
    // The detail board and settings entries exist but are hidden and disabled, so the File menu
    // does not offer them.
    KanbanDetailBoard1->SetVisible(false);
    KanbanDetailBoard1->SetEnabled(false);
    Settings1 = NewItem(this, File1, L"Settings...");
    Settings1->OnClick = Handler(this, &TKVClientForm::Settings1Click);
    Settings1->SetVisible(false);
    Settings1->SetEnabled(false);
    Exit1 = NewItem(this, File1, L"E&xit");
    Exit1->SetAction(ExitAction);
    DumpDatabase1 = NewItem(this, File1, L"Dump database");
    DumpDatabase1->SetShortCut(ShortCut(L'D', {ssShift, ssCtrl, ssAlt}));
    DumpDatabase1->SetVisible(false);
    DumpDatabase1->OnClick = Handler(this, &TKVClientForm::DumpDatabase1Click);
    CheckIntegrity1 = NewItem(this, File1, L"Check Integrity");
    CheckIntegrity1->SetVisible(false);
    CheckIntegrity1->OnClick = Handler(this, &TKVClientForm::CheckIntegrity1Click);
    // The integrity check moves the dates of shared kanbans for every user: only a diagnostics
    // start may reach it.
    if (DiagnosticsEnabled())
    {
        CheckIntegrity1->SetShortCut(ShortCut(L'I', {ssShift, ssCtrl, ssAlt}));
    }
    else
    {
        CheckIntegrity1->SetEnabled(false);
    }
    Test1 = NewItem(this, File1, L"Test");
    Test1->SetShortCut(ShortCut(L'T', {ssShift, ssCtrl, ssAlt}));
    Test1->SetVisible(false);
    Test1->OnClick = Handler(this, &TKVClientForm::Test1Click);

    Window1 = NewItem(this, MainMenu->Items(), L"&Window");
    Window1->OnClick = Handler(this, &TKVClientForm::WindowMenuClick);
    // The separator marks where the per-board entries end: WindowMenuClick deletes and rebuilds
    // everything above it each time the menu opens.
    WindowSeparator = NewItem(this, Window1, L"-");
    Cascade1 = NewItem(this, Window1, L"&Cascade");
    Cascade1->SetAction(CascadeAction);
    MinimizeAll1 = NewItem(this, Window1, L"&Minimize All");
    MinimizeAll1->SetAction(MinimizeAllAction);

    Languages1 = NewItem(this, MainMenu->Items(), L"Languages");
    Languages1->SetVisible(false);
    Languages1->SetEnabled(false);

    Help1 = NewItem(this, MainMenu->Items(), L"&Help");
    Contents1 = NewItem(this, Help1, L"&Contents");
    Contents1->SetEnabled(false);
    Whatsthat1 = NewItem(this, Help1, L"What's this?");
    Whatsthat1->SetShortCut(ShortCut(VK_F1, {ssShift}));
    Whatsthat1->OnClick = Handler(this, &TKVClientForm::Whatsthat1Click);
    About1 = NewItem(this, Help1, L"&About");
    About1->OnClick = Handler(this, &TKVClientForm::About1Click);
    SetMenu(MainMenu);

    // Every 2000 ms this timer drops closed boards from the slot table. It is switched on only at
    // the end of Created and is paused during CloseQuery.
    FreeFormTimer = new TTimer(this);
    FreeFormTimer->SetEnabled(false);
    FreeFormTimer->SetInterval(2000);
    FreeFormTimer->OnTimer = Handler(this, &TKVClientForm::FreeFormTimerTimer);

    OnClose = Handler(this, &TKVClientForm::CloseDBConnection);
    // The table starts with InitialBoardSlots empty slots and only grows, by doubling in
    // AddOpenBoard.
    OpenBoards.resize(InitialBoardSlots);
    UpdateWindowActions();

    // Every call of the window thread waits so that the windows go on painting and answering.
    serverCalls_ = std::make_unique<TKVServerCalls>([this] { return ServerAddress(); });
    // Calls of the server interface run through this runner, which waits on serverCalls_. A false
    // result from Run is kept in callGivenUp_, and the lost-server callback passes it on as the
    // given-up flag.
    Ostrel_TLB::TCOMIOstrelManager::SetCallRunner([this](const std::function<void()>& prmTransport)
                                                  { callGivenUp_ = !serverCalls_->Run(prmTransport); });
}

TKVClientForm::~TKVClientForm()
{
    // The application events are unhooked first, so that none reaches this window while it is
    // being destroyed.
    if (Application != nullptr)
    {
        Application->OnException = nullptr;
        Application->OnMessage = nullptr;
        Application->OnDeactivate = nullptr;
    }
    // Copies of the server interface may outlive the window: none tells it of a lost server.
    Server.SetOnServerGone(nullptr);
    // The runner captures this window and calls serverCalls_, so it is cleared before serverCalls_
    // is destroyed.
    Ostrel_TLB::TCOMIOstrelManager::SetCallRunner(nullptr);
    serverCalls_.reset();
    OpenBoards.clear();
    ApplicationObject.Reset();
    if (KVClientForm == this)
    {
        KVClientForm = nullptr;
        KVMainWindow = nullptr;
    }
}

// Test hooks: a non-empty creator replaces remote creation in CreateServer, and a non-empty quit
// replaces Application->Terminate in PostQuit.
TKVClientForm::TServerCreator& TKVClientForm::ServerCreatorForTesting()
{
    static TServerCreator creator;
    return creator;
}

std::function<void()>& TKVClientForm::QuitForTesting()
{
    static std::function<void()> quit;
    return quit;
}

void TKVClientForm::PostQuit()
{
    if (QuitForTesting())
    {
        QuitForTesting()();
    }
    else
    {
        Application->Terminate();
    }
}

void TKVClientForm::Created()
{
    TKVBaseForm::Created();
    KVClientForm = this;
    KVMainWindow = this;
    // The main window spans the full screen width at the top and is 95 pixels tall, overriding the
    // 700 by 500 size set by the base constructor.
    SetBounds(0, 0, Screen->Width(), 95);
    // A KVClient.log left by an earlier run is deleted at each start.
    if (FileExists(L"KVClient.log"))
    {
        DeleteFile(L"KVClient.log");
    }
    Application->OnException = Handler(this, &TKVClientForm::ApplicationException);
    Application->OnMessage = Handler(this, &TKVClientForm::ApplicationMessage);
    Application->OnDeactivate = Handler(this, &TKVClientForm::ApplicationDeactivate);
    // Cell leader and production leveling are switched on here for everyone; the Access switch
    // read later in ConnectToServer can switch them off again.
    for (TSpeedButton* button : {CellLeaderBtn, ProductionLevelingBtn})
    {
        button->SetVisible(true);
        button->SetEnabled(true);
    }
    for (TMenuItem* item : {CellLeaderBoard1, ProductionLevelingBoard1})
    {
        item->SetVisible(true);
        item->SetEnabled(true);
    }

    String host;
    // Without a Hostname switch the client shows a message and quits, with no splash and no
    // connection attempt.
    if (!GetSwitchValue(L"Hostname", host))
    {
        ShowMessage(L"The Plandeck must be started from TRV");
        PostQuit();
        return;
    }
    std::unique_ptr<TKVLogonForm> splash(Forms::Create<TKVLogonForm>(this));
    splash->Show();
    // The splash gets the chance to paint before the blocking connection starts; it is freed when
    // Created returns.
    Application->ProcessMessages();
    ConnectToServer();
    SetCaption(L"Kelvara Plandeck");
    ApplicationObject = CreateApplicationObject();
    // Without a server the quit is posted already: no board is opened against nothing.
    if (Server)
    {
        ProcessStartSwitches();
    }
    // A start-up that returned early above leaves the sweep timer off.
    FreeFormTimer->SetEnabled(true);
}

// Access holds one flag character per button, in the order cell leader, kanban status, production
// leveling. For example "101" enables the first and third buttons and disables the second. A
// shorter string disables the buttons it does not reach, and characters past the third are
// ignored.
void TKVClientForm::BoardButtonsFromAccess(const String& Access)
{
    TSpeedButton* const buttons[] = {CellLeaderBtn, KanbanStatusBtn, ProductionLevelingBtn};
    for (std::size_t i = 0; i < 3; ++i)
    {
        buttons[i]->SetEnabled(i < Access.size() && Access[i] == L'1');
    }
}

void TKVClientForm::ConnectToServer()
{
    String access;
    if (GetSwitchValue(L"Access", access))
    {
        BoardButtonsFromAccess(access);
    }
    GetSwitchValue(L"Hostname", HostName);
    if (HostName.empty())
    {
        HostName = L"127.0.0.1";
    }
    GetSwitchValue(L"User", UserName);
    // Any earlier server and its process id are dropped before the new attempt, so a failure in
    // CreateServer leaves Server empty.
    Server.Release();
    serverProcess_.reset();
    NeedRefresh = true;
    // Holding Shift while this runs turns NeedRefresh off and says so in a message.
    if (IsShiftDown())
    {
        NeedRefresh = false;
        ShowMessage(L"Need refresh disabled");
    }
    try
    {
        Server = CreateServer();
        serverProcess_ = Server.ServerProcess();
        // ConnectionNumber goes up for every new connection, both here and in Reconnect.
        ++ConnectionNumber;
        Server.InitDbConnection(UserName, Password, GetLocalComputerName(), DatabaseName);
        // connectedProcess_ remembers the process that accepted InitDbConnection, so Reconnect
        // repeats that call only when another process answers.
        connectedProcess_ = serverProcess_;
    }
    catch (const Exception& error)
    {
        // Two failures are told apart. No Server means creation itself failed; an OLE exception
        // after creation means initialisation failed. Both show a message and quit. Any other
        // exception after creation only ends the method, with the server kept.
        if (!Server)
        {
            ShowMessage(L"Unable to connect to Ostrel on " + HostName + CRLF + L"Application will close");
            PostQuit();
        }
        else if (IsOleException(error))
        {
            ShowMessage(L"Error while initializing Ostrel" + CRLF + L"Application will close" + CRLF +
                        ServerErrorText(static_cast<const EOleSysError&>(error)));
            PostQuit();
        }
        return;
    }
    try
    {
        CompanyNumber = Server.GetCompanyNumber();
        // Help information is asked for only with a user name. The three strings are cleared first
        // so that values from an earlier connection do not survive.
        if (!UserName.empty())
        {
            HelpServer.clear();
            UserLanguage.clear();
            HelpVersion.clear();
            Server.GetHelpInfo(UserName, HelpServer, UserLanguage, HelpVersion);
        }
    }
    catch (const EOleException& error)
    {
        // The exception is raised again with the server's error text as its message, keeping the
        // original code, source and help fields.
        throw EOleException(ServerErrorText(error), error.ErrorCode, error.Source, error.HelpFile,
                            error.HelpContext);
    }
}

Ostrel_TLB::TCOMIOstrelManager TKVClientForm::CreateServer()
{
    Ostrel_TLB::TCOMIOstrelManager server = ServerCreatorForTesting()
                                                ? ServerCreatorForTesting()(HostName)
                                                : Ostrel_TLB::CoOstrelManager::CreateRemote(HostName);
    // When the connection is lost, the callback reports it together with the given-up flag of the
    // last call, and returns ServerLostMessage as its text.
    server.SetOnServerGone(
        [this](std::int32_t prmCode)
        {
            ServerGone(prmCode, callGivenUp_);
            return ServerLostMessage();
        });
    return server;
}

String TKVClientForm::ServerAddress() const
{
    return Ostrel_TLB::CoOstrelManager::Address(HostName);
}

String TKVClientForm::ServerLostMessage() const
{
    if (lostGivenUp_)
    {
        return L"You gave up waiting for Ostrel on " + ServerAddress() +
               L": the connection to the board server is closed." + CRLF +
               L"Refresh connects again; the board then shows what the server holds, a change given up only "
               L"if it was made.";
    }
    return L"Ostrel on " + ServerAddress() +
           L" does not answer: the connection to the board server is lost." + CRLF +
           L"Refresh connects again.";
}

TKVClientForm::TConnectionText TKVClientForm::ConnectionText(bool Reloaded) const
{
    if (ServerLost)
    {
        // While lost, the short line names the kind of loss, and the long one is the same text the
        // server-gone callback returns.
        return {lostGivenUp_ ? L"Gave up waiting for Ostrel on " + ServerAddress() + L"."
                             : L"Ostrel on " + ServerAddress() + L" does not answer.",
                ServerLostMessage()};
    }
    if (reconnection_ == TReconnection::None)
    {
        // Never reconnected: both texts are empty.
        return {};
    }
    const String shows =
        Reloaded ? L"the board shows what it holds now." : L"Refresh shows what it holds now.";
    // The given-up sentence is added only when the loss behind this reconnection came from a call
    // the user gave up waiting for.
    const String givenUp = !reconnectedAfterGiveUp_ ? String()
                           : Reloaded
                               ? L" A change given up was made only if the board shows it."
                               : L" A change given up was made only if the board shows it after Refresh.";
    const String server = L"Ostrel on " + ServerAddress();
    if (reconnection_ == TReconnection::StartedAgain)
    {
        // "Gone" is said only by a board that no longer shows them; one that still shows the lost
        // server's document says it is stale.
        return {!lostChangesInMemory_ ? L"Ostrel was started again."
                : Reloaded            ? L"Ostrel started again: earlier changes are gone."
                                      : L"Ostrel started again: Refresh shows what it holds.",
                server + L" was started again: " + shows +
                    (lostChangesInMemory_
                         ? L" Changes made before the restart are not kept: its back end keeps "
                           L"them in memory only."
                         : L"") +
                    givenUp};
    }
    // The same process answered again, so the texts say only that it answers, plus the refresh
    // hint and any given-up sentence.
    return {L"Ostrel answers again.", server + L" answers again: " + shows + givenUp};
}

void TKVClientForm::ServerGone(std::int32_t /*Code*/, bool GivenUp)
{
    // callGivenUp_ is reset on every report, so it applies to one loss only. A report while the
    // server is already lost changes nothing else.
    callGivenUp_ = false;
    if (ServerLost)
    {
        return;
    }
    ServerLost = true;
    lostGivenUp_ = GivenUp;
    // Every TKVDataForm on screen is told, found by walking all of the screen's forms.
    TellBoardsOfTheConnection();
}

void TKVClientForm::TellBoardsOfTheConnection()
{
    for (int i = 0; i < Screen->FormCount(); ++i)
    {
        if (auto* board = dynamic_cast<TKVDataForm*>(Screen->Forms(i)))
        {
            board->ServerConnectionChanged();
        }
    }
}

bool TKVClientForm::Reconnect()
{
    // The new server is built and checked in full before Server is replaced. Any exception on the
    // way returns false and leaves the lost state as it was.
    bool sameProcess = false;
    int companyNumber = 0;
    try
    {
        // The hourglass lasts for the whole attempt and is restored when the scope ends, also when
        // an exception leaves it.
        TCursorScope cursor(crHourGlass);
        Ostrel_TLB::TCOMIOstrelManager server = CreateServer();
        const ServerProcessId process = server.ServerProcess();
        // Comparing with the lost connection's process decides between AnswersAgain and
        // StartedAgain below.
        sameProcess = serverProcess_ == process;
        // The process that took the connection before keeps the client in its users list.
        if (connectedProcess_ != process)
        {
            server.InitDbConnection(UserName, Password, GetLocalComputerName(), DatabaseName);
            connectedProcess_ = process;
        }
        companyNumber = server.GetCompanyNumber();
        // A copy of the lost one that is still called tells nothing about the new connection.
        Server.SetOnServerGone(nullptr);
        Server = server;
        serverProcess_ = process;
    }
    catch (const Exception&)
    {
        return false;
    }
    // Company 0: no business-object back end, which is the one that writes the changes back.
    lostChangesInMemory_ = CompanyNumber == 0;
    // The line above reads CompanyNumber before this one overwrites it, so lostChangesInMemory_
    // describes the lost connection, not the new one.
    CompanyNumber = companyNumber;
    reconnection_ = sameProcess ? TReconnection::AnswersAgain : TReconnection::StartedAgain;
    reconnectedAfterGiveUp_ = lostGivenUp_;
    ++ConnectionNumber;
    // ServerLost is cleared before the boards are told, so they see the restored state.
    ServerLost = false;
    TellBoardsOfTheConnection();
    return true;
}

Ostrel_TLB::TCOMIOstrelManager TKVClientForm::ConnectedServer()
{
    // A server that ended has closed the connection: found before a call fails on it.
    if (!ServerLost && Server.ConnectionClosed())
    {
        ServerGone(RPC_E_DISCONNECTED);
    }
    // If reconnecting fails, the caller gets an EOleSysError with RPC_E_DISCONNECTED and the
    // lost-server text; otherwise the new Server is returned.
    if (ServerLost && !Reconnect())
    {
        throw EOleSysError(ServerLostMessage(), RPC_E_DISCONNECTED);
    }
    return Server;
}

void TKVClientForm::ProcessStartSwitches()
{
    String cell;
    GetSwitchValue(L"Cell", cell);
    String text;
    const int horizon = GetSwitchValue(L"Horizon", text) ? StrToInt(text) : -1;
    // Without the switches, the horizon is -1 and the date is today.
    const TDateTime date = GetSwitchValue(L"Date", text) ? ParseStartDate(text) : ::Date();
    String start;
    // Without a Start switch the other switches are read but no board opens.
    if (!GetSwitchValue(L"Start", start))
    {
        return;
    }
    try
    {
        OpenStartBoard(start, cell, date, horizon);
    }
    catch (const Exception& error)
    {
        // A board that fails to open (a wrong cell or horizon, a server refusal) is an error like
        // any other: shown, and the client goes on with its main window.
        Application->HandleException(error);
    }
}

void TKVClientForm::OpenStartBoard(const String& Start, const String& Cell, TDateTime Date, int Horizon)
{
    // Start "1" opens the cell leader board, "2" kanban status and "3" production leveling, each
    // only while its button is enabled. Any other value, or a disabled button, opens nothing.
    if (Start == L"1" && CellLeaderBtn->Enabled())
    {
        const ComPtr<IKVBase> board = OpenBoard(&IKVPlandeck::CreateCellLeaderBoard);
        ComPtr<IKVCellLeader> cellLeader;
        board->QueryInterface(IKVCellLeader::Iid, cellLeader.PutVoid());
        BSTR id = SysAllocWide(Cell);
        const HRESULT hr = cellLeader->SetNavigationContext(id, 0, Date);
        // The BSTR is freed before hr is checked, so raising the error does not keep it.
        SysFreeString(id);
        if (FAILED(hr))
        {
            Ostrel_TLB::RaiseOleError(hr);
        }
    }
    else if (Start == L"2" && KanbanStatusBtn->Enabled())
    {
        OpenBoard(&IKVPlandeck::CreateKanbanStatusBoard);
    }
    else if (Start == L"3" && ProductionLevelingBtn->Enabled())
    {
        const ComPtr<IKVBase> board = OpenBoard(&IKVPlandeck::CreateProductionLevelingBoard);
        ComPtr<IKVProductionLeveling> leveling;
        board->QueryInterface(IKVProductionLeveling::Iid, leveling.PutVoid());
        BSTR id = SysAllocWide(Cell);
        // Production leveling also receives the Horizon switch; a failure is raised for
        // ProcessStartSwitches to show.
        const HRESULT hr = leveling->SetNavigationContext(id, 0, Date, Horizon);
        SysFreeString(id);
        if (FAILED(hr))
        {
            Ostrel_TLB::RaiseOleError(hr);
        }
    }
}

ComPtr<IKVBase> TKVClientForm::OpenBoard(HRESULT (IKVPlandeck::*Create)(VARIANT*))
{
    ::Variant result;
    // Calls the chosen creation member of the application object through the member pointer, then
    // files the new board in the slot table.
    const HRESULT hr = (ApplicationObject.get()->*Create)(result.Out());
    if (FAILED(hr))
    {
        Ostrel_TLB::RaiseOleError(hr);
    }
    ComPtr<IKVBase> board = InterfaceFromVariant<IKVBase>(result);
    AddOpenBoard(board);
    return board;
}

int TKVClientForm::FindOpenBoard(const ComPtr<IKVBase>& Board) const
{
    // Boards are matched by their IUnknown identity, since two interface pointers to one object
    // can differ. An empty board, or one that does not answer, is never found.
    ComPtr<IUnknown> identity;
    if (!Board || FAILED(Board->QueryInterface(IID_IUnknown, identity.PutVoid())))
    {
        return -1;
    }
    for (std::size_t i = 0; i < OpenBoards.size(); ++i)
    {
        ComPtr<IUnknown> other;
        if (OpenBoards[i] && SUCCEEDED(OpenBoards[i]->QueryInterface(IID_IUnknown, other.PutVoid())) &&
            other.get() == identity.get())
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TKVClientForm::FindFreeBoardSlot() const
{
    for (std::size_t i = 0; i < OpenBoards.size(); ++i)
    {
        if (!OpenBoards[i])
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TKVClientForm::AddOpenBoard(const ComPtr<IKVBase>& Board)
{
    if (Board && FindOpenBoard(Board) < 0)
    {
        // A full table grows, so that a board just opened is never dropped and closed at once.
        int slot = FindFreeBoardSlot();
        // Example: with 4 slots all filled, the board goes to slot 4 and the table grows to 8,
        // leaving slots 5 to 7 free.
        if (slot < 0)
        {
            slot = static_cast<int>(OpenBoards.size());
            OpenBoards.resize(OpenBoards.size() * 2);
        }
        OpenBoards[static_cast<std::size_t>(slot)] = Board;
    }
    ++OpenBoardCount;
    UpdateWindowActions();
}

void TKVClientForm::RemoveOpenBoard(const ComPtr<IKVBase>& Board)
{
    const int slot = FindOpenBoard(Board);
    if (slot >= 0)
    {
        // The slot is emptied rather than erased, so the slot indices stored in Window menu items
        // keep pointing at the same slots.
        OpenBoards[static_cast<std::size_t>(slot)].Reset();
    }
    --OpenBoardCount;
    UpdateWindowActions();
}

void TKVClientForm::UpdateWindowActions()
{
    // Cascade and Minimize All are enabled only while the open-board count is positive.
    CascadeAction->SetEnabled(OpenBoardCount > 0);
    MinimizeAllAction->SetEnabled(OpenBoardCount > 0);
}

String TKVClientForm::GetCurrentLanguage() const
{
    return UserLanguage.empty() ? String(L"english") : UserLanguage;
}

String TKVClientForm::GetLocalComputerName()
{
    // The buffer is zero-filled and one byte is held back from gethostname, so the name always
    // ends in a terminator. A failure or an empty name gives "unknown".
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0')
    {
        return Utf8ToString(name);
    }
    return L"unknown";
}

void TKVClientForm::Save()
{
    if (GComObjects == nullptr)
    {
        return;
    }
    // A board saved may open or close others: walk a copy.
    const TKVComObjectList objects = *GComObjects;
    for (TKVAutoObject* object : objects)
    {
        if (object->GetForm() == this)
        {
            continue; // the application object itself
        }
        const HRESULT hr = object->BaseInterface()->Save();
        if (FAILED(hr))
        {
            // The first board whose save fails stops the loop with its error, and later boards are
            // not saved.
            Ostrel_TLB::RaiseOleError(hr);
        }
    }
}

bool TKVClientForm::CloseBoardSlot(int Slot)
{
    const ComPtr<IKVBase> board = OpenBoards[static_cast<std::size_t>(Slot)];
    int16_t dirty = 0;
    // Only a board that reports itself dirty is asked about; one whose get_Dirty fails is closed
    // without a question.
    if (SUCCEEDED(board->get_Dirty(&dirty)) && dirty != 0)
    {
        BSTR name = nullptr;
        board->get_Name(&name);
        String question;
        question = Format(LoadMessage(12001), {BstrToWide(name)});
        SysFreeString(name);
        // Message 12001, formatted with the board's name, is asked with Yes, No and Cancel. Cancel
        // keeps the board and stops the close, Yes saves first, and No closes without saving.
        const TModalResult answer = MessageDlg(question, mtInformation, {mbYes, mbNo, mbCancel}, 0);
        if (answer == mrCancel)
        {
            return false;
        }
        if (answer == mrYes)
        {
            const HRESULT hr = board->Save();
            if (FAILED(hr))
            {
                // A failing save raises and leaves the slot filled.
                Ostrel_TLB::RaiseOleError(hr);
            }
        }
    }
    OpenBoards[static_cast<std::size_t>(Slot)].Reset();
    return true;
}

bool TKVClientForm::CloseQuery()
{
    FreeFormTimer->SetEnabled(false);
    bool result = true;
    // The loop stops at the first refused board; boards in earlier slots have already been
    // released by then.
    for (std::size_t i = 0; i < OpenBoards.size() && result; ++i)
    {
        if (OpenBoards[i])
        {
            result = CloseBoardSlot(static_cast<int>(i)) && result;
        }
    }
    // A refused close leaves the client running: closed boards must go on being released.
    if (!result)
    {
        FreeFormTimer->SetEnabled(true);
    }
    return result;
}

void TKVClientForm::CloseDBConnection(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    // Without a server its one message was shown at start-up already; a server that is gone has
    // no connection left to close, and the user was told.
    if (!Server || ServerLost)
    {
        return;
    }
    try
    {
        Server.CloseDbConnection(UserName, GetLocalComputerName());
    }
    catch (const EOleException& error)
    {
        ShowMessage(L"Error Can not close Ostrel" + CRLF + L"Application will close" + CRLF +
                    ServerErrorText(error));
        PostQuit();
    }
}

void TKVClientForm::FreeFormTimerTimer(TObject* /*Sender*/)
{
    if (serverCalls_->Waiting())
    {
        return; // a board must not go while a call of its own is waited for
    }
    for (ComPtr<IKVBase>& board : OpenBoards)
    {
        int16_t closed = 0;
        // A board that fails to answer IsClosed stays in its slot.
        if (board && SUCCEEDED(board->get_IsClosed(&closed)) && closed != 0)
        {
            board.Reset();
        }
    }
}

void TKVClientForm::WindowMenuClick(TObject* /*Sender*/)
{
    // Everything above the separator is the previous list of board entries; it is deleted before
    // the list is rebuilt.
    while (Window1->Count() > 0 && Window1->Items(0) != WindowSeparator)
    {
        TMenuItem* item = Window1->Items(0);
        Window1->Delete(0);
        delete item;
    }
    for (std::size_t i = 0; i < OpenBoards.size(); ++i)
    {
        const ComPtr<IKVBase>& board = OpenBoards[i];
        int16_t closed = 0;
        BSTR name = nullptr;
        if (!board || FAILED(board->get_IsClosed(&closed)) || closed != 0 || FAILED(board->get_Name(&name)))
        {
            continue; // a board that does not answer is left out
        }
        auto* item = new TMenuItem(this);
        item->SetCaption(BstrToWide(name));
        SysFreeString(name);
        // Tag holds the slot index. Because each entry is inserted at position 0, the list appears
        // in reverse slot order above the separator.
        item->Tag = static_cast<std::intptr_t>(i);
        item->OnClick = Handler(this, &TKVClientForm::WindowClick);
        Window1->Insert(0, item);
    }
}

void TKVClientForm::WindowClick(TObject* Sender)
{
    const auto* item = static_cast<TMenuItem*>(Sender);
    // The slot may have been emptied since the menu was built; an empty one does nothing.
    const ComPtr<IKVBase> board = OpenBoards.at(static_cast<std::size_t>(item->Tag));
    if (!board)
    {
        return;
    }
    int32_t state = 0;
    if (SUCCEEDED(board->get_WindowState(&state)) && state == kvwsMinimized)
    {
        // A minimized board is restored to normal before its visibility is set off and on.
        board->put_WindowState(kvwsNormal);
    }
    board->put_Visible(0);
    board->put_Visible(-1);
}

void TKVClientForm::CascadeActionExecute(TObject* /*Sender*/)
{
    // Example: with the main window at top 0 and height 95, boards go to (20,115), (40,135),
    // (60,155) and so on. A board whose height would pass the bottom of the screen restarts at y
    // 119, while x keeps growing.
    int y = Top() + Height() + 20;
    int x = 20;
    for (const ComPtr<IKVBase>& board : OpenBoards)
    {
        if (!board)
        {
            continue;
        }
        int32_t height = 0;
        board->get_Height(&height);
        if (Screen->Height() < height + y)
        {
            y = Top() + Height() + 24;
        }
        board->put_Top(y);
        board->put_Left(x);
        y += 20;
        x += 20;
    }
}

void TKVClientForm::MinimizeAllActionExecute(TObject* /*Sender*/)
{
    for (const ComPtr<IKVBase>& board : OpenBoards)
    {
        if (board)
        {
            board->put_WindowState(kvwsMinimized);
        }
    }
}

void TKVClientForm::ExitActionExecute(TObject* /*Sender*/)
{
    Close();
}

void TKVClientForm::CellLeaderBtnClick(TObject* /*Sender*/)
{
    OpenBoard(&IKVPlandeck::CreateCellLeaderBoard);
}

void TKVClientForm::KanbanStatusBtnClick(TObject* /*Sender*/)
{
    OpenBoard(&IKVPlandeck::CreateKanbanStatusBoard);
}

void TKVClientForm::ProductionLevelingBtnClick(TObject* /*Sender*/)
{
    OpenBoard(&IKVPlandeck::CreateProductionLevelingBoard);
}

void TKVClientForm::KanbanDependenciesBtnClick(TObject* /*Sender*/)
{
    OpenBoard(&IKVPlandeck::CreateKanbanDependenciesBoard);
}

void TKVClientForm::KanbanDetailBoard1Click(TObject* /*Sender*/)
{
    OpenBoard(&IKVPlandeck::CreateKanbanDetailBoard);
}

void TKVClientForm::Settings1Click(TObject* /*Sender*/)
{
    std::unique_ptr<TKVSettingsDLG> dialog(Forms::Create<TKVSettingsDLG>(this));
    dialog->Execute();
}

void TKVClientForm::File1Click(TObject* /*Sender*/)
{
    // Each time the File menu opens, its board entries copy the enabled state of their buttons, so
    // the Access switch governs both.
    CellLeaderBoard1->SetEnabled(CellLeaderBtn->Enabled());
    KanbanStatusBoard1->SetEnabled(KanbanStatusBtn->Enabled());
    ProductionLevelingBoard1->SetEnabled(ProductionLevelingBtn->Enabled());
}

void TKVClientForm::DumpDatabase1Click(TObject* /*Sender*/)
{
    if (!Server)
    {
        return;
    }
    Server.DumpDatabase();
}

void TKVClientForm::CheckIntegrity1Click(TObject* /*Sender*/)
{
    // Besides the menu set-up, the handler itself checks the diagnostics start. The server's
    // report is saved to CheckIntegrity.log in the working directory.
    if (!DiagnosticsEnabled() || !Server)
    {
        return;
    }
    auto lines = std::make_unique<TStringList>();
    lines->SetText(Server.CheckIntegrity());
    lines->SaveToFile(L"CheckIntegrity.log");
}

void TKVClientForm::Test1Click(TObject* /*Sender*/)
{
    if (!Server)
    {
        return;
    }
    ShowMessage(Server.test());
}

void TKVClientForm::Whatsthat1Click(TObject* /*Sender*/)
{
    // In what's-this mode the next left button press is taken by ApplicationMessage.
    WhatsThisMode = true;
    Screen->SetCursor(crHelp);
}

void TKVClientForm::About1Click(TObject* /*Sender*/)
{
    std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(this));
    about->Execute();
}

void TKVClientForm::ApplicationException(TObject* /*Sender*/, Exception* E)
{
    // Every exception that reaches the application handler is written to the trace, with code and
    // source for OLE ones, before the standard message is shown.
    if (const auto* ole = dynamic_cast<const EOleException*>(E))
    {
        WriteTrace(Format(L"***** OLE EXCEPTION (%s) %d, %s Source=%s, *******",
                          {E->ClassName(), ole->ErrorCode, E->Message(), ole->Source}));
    }
    else
    {
        WriteTrace(Format(L"***** EXCEPTION (%s) %s *******", {E->ClassName(), E->Message()}));
    }
    Application->ShowException(*E);
}

void TKVClientForm::ApplicationMessage(TMsg& Msg, bool& Handled)
{
    // Only a left button press in what's-this mode is handled. It is consumed even when no help
    // can be launched, and the mode then ends.
    if (!WhatsThisMode || Msg.Kind != msgLeftButtonDown)
    {
        return;
    }
    auto* active = dynamic_cast<TKVForm*>(Screen->ActiveForm());
    // Help needs all four help values from the server, a user name and an active TKVForm;
    // otherwise the click only ends the mode.
    if (!HelpServer.empty() && !UserName.empty() && !UserLanguage.empty() && !HelpVersion.empty() &&
        active != nullptr)
    {
        const String context = active->GetHelpContextAtPos(active, Msg.ScreenPoint);
        LaunchHelp(MakeHelpCommand(IncludeTrailingPathDelimiter(ProgramFolder()), HelpServer,
                                   active->GetHelpSessionID(), context, UserName, UserLanguage, HelpVersion));
    }
    Handled = true;
    WhatsThisMode = false;
    Screen->SetCursor(crDefault);
}

void TKVClientForm::ApplicationDeactivate(TObject* /*Sender*/)
{
    Application->CancelHint();
    // When the application loses focus, the hints of every data board are cancelled too.
    for (int i = 0; i < Screen->FormCount(); ++i)
    {
        if (auto* board = dynamic_cast<TKVDataForm*>(Screen->Forms(i)))
        {
            board->CancelHint();
        }
    }
}
