/*
 * Builds the board window's status bar, legend splitter and menus in code, and drives the refresh
 * button's flashing and the connection pane. The flash timer, flashStep_, refreshHint_ and
 * reconnectShown_ are shared state: ServerConnectionChanged reacts to the main window losing or
 * regaining the server, SetRefreshFlashing starts or stops the timer, ConnectAgainWhenLost runs as
 * a refresh's first step, and ShowConnectionState redraws the pane from that state. Boards
 * override GetDataModule, ShownDataModule and GetRefreshButton; in the base they give null, so
 * every path that uses them must accept null. Menu handlers reach the main window's server for
 * diagnostics.
 */
#include "framework/KVData_FRM.h"

#include "framework/KVAbout_FRM.h"
#include "framework/KVDataModule_DM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMainWindow.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/SysExceptions.h"

#include <memory>

namespace
{
TMenuItem* AddItem(TComponent* prmOwner, TMenuItem* prmParent, const String& prmCaption)
{
    // The owner frees the item; the parent only lists it in the menu.
    auto* item = new TMenuItem(prmOwner);
    item->SetCaption(prmCaption);
    prmParent->Add(item);
    return item;
}

TRzStatusPane* AddPane(TRzStatusPane* prmPane, TRzStatusBar* prmBar)
{
    // Returns its argument so a caller can keep the pane it just created, cast to its own type.
    prmPane->SetParent(prmBar);
    return prmPane;
}

// Hidden diagnostic items keep their shortcuts.
TMenuItem* AddHiddenItem(TComponent* prmOwner, TMenuItem* prmParent, const String& prmCaption, WORD prmKey)
{
    TMenuItem* item = AddItem(prmOwner, prmParent, prmCaption);
    // The shortcut is Shift+Ctrl+Alt with the given key, so a hidden item still fires from the
    // keyboard.
    item->SetShortCut(ShortCut(prmKey, {ssShift, ssCtrl, ssAlt}));
    item->SetVisible(false);
    return item;
}
} // namespace

// The timer is created with the form as its owner, before the body, so the constructor can
// configure it at its end.
TKVDataForm::TKVDataForm(TComponent* AOwner) : TKVStyleForm(AOwner), flashTimer_(new TTimer(this))
{
    StatusBar = new TRzStatusBar(this);
    StatusBar->SetParent(this);
    // The cast gives back the pane just created, since AddPane returns its argument.
    UserStatusPane = static_cast<TRzGlyphStatus*>(AddPane(new TRzGlyphStatus(this), StatusBar));
    GroupStatusPane = AddPane(new TRzStatusPane(this), StatusBar);
    LanguageStatusPane = AddPane(new TRzStatusPane(this), StatusBar);
    CompanyStatusPane = AddPane(new TRzStatusPane(this), StatusBar);
    ClockStatus = static_cast<TRzClockStatus*>(AddPane(new TRzClockStatus(this), StatusBar));
    DummyStatusPane = AddPane(new TRzStatusPane(this), StatusBar);
    // A fixed 20-pixel pane at the right edge of the panes.
    DummyStatusPane->SetWidth(20);
    ConnectionStatusPane = AddPane(new TRzStatusPane(this), StatusBar);
    // The connection pane fills whatever room the other panes leave, and starts hidden until
    // ShowConnectionState has text for it.
    ConnectionStatusPane->SetAlign(alClient);
    ConnectionStatusPane->SetVisible(false);
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(StatusBar);
    // A 2-pixel margin above and below the bar; StartProgress replaces the width.
    ProgressBar->SetBounds(0, 2, 150, StatusBar->Height() - 4);
    ProgressBar->SetVisible(false);

    LegendSplitter = new TRzSplitter(this);
    LegendSplitter->SetParent(this);
    LegendSplitter->SetAlign(alClient);
    // The splitter's position is in percent: the first pane takes 79% and cannot go below 70%.
    LegendSplitter->SetUsePercent(true);
    LegendSplitter->SetPercentMin(70);
    LegendSplitter->SetPercent(79);
    // The lower-right pane, which holds the legend, starts hidden.
    LegendSplitter->SetHiddenPane(hpLowerRight);

    MainMenu = new TMainMenu(this);
    File1 = AddItem(this, MainMenu->Items(), L"&File");
    CloseMenu = AddItem(this, File1, L"&Close");
    CloseMenu->OnClick = Handler(this, &TKVDataForm::CloseMenuClick);
    FileSeparator = AddItem(this, File1, L"-");
    Showtoolbar1 = AddItem(this, File1, L"Show toolbar");
    Showtoolbar1->OnClick = Handler(this, &TKVDataForm::Showtoolbar1Click);
    DebugDatasetMenuItem = AddHiddenItem(this, File1, L"Debug Dataset", L'D');
    DebugDatasetMenuItem->OnClick = Handler(this, &TKVDataForm::DebugDatasetMenuItemClick);
    CheckIntegrityMenu = AddHiddenItem(this, File1, L"Check Integrity", L'I');
    CheckIntegrityMenu->OnClick = Handler(this, &TKVDataForm::CheckIntegrityMenuClick);
    // The integrity check moves shared kanban dates on the server: only a diagnostics start reaches it.
    CheckIntegrityMenu->SetEnabled(TKVMainWindow::DiagnosticsEnabled());
    est1 = AddHiddenItem(this, File1, L"Test", L'T');
    est1->OnClick = Handler(this, &TKVDataForm::est1Click);
    Help1 = AddItem(this, MainMenu->Items(), L"Help");
    KanbanLegendDataMenu = AddItem(this, Help1, L"Kanban Legend...");
    KanbanLegendDataMenu->OnClick = Handler(this, &TKVDataForm::KanbanLegendDataMenuClick);
    Whatsthat1 = AddItem(this, Help1, L"What's this?");
    // Shift+F1 enters What's-this mode.
    Whatsthat1->SetShortCut(ShortCut(VK_F1, {ssShift}));
    Whatsthat1->OnClick = Handler(this, &TKVDataForm::Whatsthat1Click);
    HelpSeparator = AddItem(this, Help1, L"-");
    AboutDataMenu = AddItem(this, Help1, L"About");
    AboutDataMenu->OnClick = Handler(this, &TKVDataForm::AboutDataMenuClick);
    SetMenu(MainMenu);
    // The names every board's status bar and legend splitter are found by.
    StatusBar->SetName(L"StatusBar");
    UserStatusPane->SetName(L"UserStatusPane");
    GroupStatusPane->SetName(L"GroupStatusPane");
    LanguageStatusPane->SetName(L"LanguageStatusPane");
    CompanyStatusPane->SetName(L"CompanyStatusPane");
    ClockStatus->SetName(L"ClockStatus");
    DummyStatusPane->SetName(L"DummyStatusPane");
    ProgressBar->SetName(L"ProgressBar");
    LegendSplitter->SetName(L"LegendSplitter");

    // No flashing until SetRefreshFlashing(true) enables the timer.
    flashTimer_->SetEnabled(false);
    flashTimer_->OnTimer = Handler(this, &TKVDataForm::FlashRefreshButton);
}

void TKVDataForm::Created()
{
    TKVStyleForm::Created();
    // Step 0 is the plain glyph, so the first tick after flashing starts shows step 1.
    flashStep_ = 0;
    UpdateStatusPanes();
    ShowRefreshGlyph(0);
}

TKVDataModule* TKVDataForm::GetDataModule()
{
    return nullptr;
}

TKVDataModule* TKVDataForm::ShownDataModule()
{
    return GetDataModule();
}

bool TKVDataForm::ShowsWhatTheServerHolds()
{
    const TKVDataModule* module = ShownDataModule();
    return !IsRefreshFlashing() && (module == nullptr || module->LoadedOverThisConnection());
}

TSpeedButton* TKVDataForm::GetRefreshButton()
{
    return nullptr;
}

void TKVDataForm::CancelHint() {}

void TKVDataForm::UpdateStatusPanes()
{
    UserStatusPane->SetCaption(KVMainWindow != nullptr ? KVMainWindow->UserName : String());
    // The group pane gets its message caption but is always hidden.
    GroupStatusPane->SetCaption(LoadMessage(12017));
    GroupStatusPane->SetVisible(false);
    LanguageStatusPane->SetCaption(KVMainWindow != nullptr ? KVMainWindow->GetCurrentLanguage() : String());
    // Asked afresh every time: a server that cannot answer fails the board's creation.
    const Ostrel_TLB::TCOMIOstrelManager server =
        KVMainWindow != nullptr ? KVMainWindow->ConnectedServer() : Ostrel_TLB::TCOMIOstrelManager();
    // The company number, shown as decimal text.
    CompanyStatusPane->SetCaption(std::to_wstring(server.GetCompanyNumber()));
    // Each "Left := 0" puts the pane left of those already placed: from the right edge they stand
    // in this order, and the progress bar at the left edge.
    for (TControl* control :
         std::initializer_list<TControl*>{DummyStatusPane, ClockStatus, CompanyStatusPane, LanguageStatusPane,
                                          GroupStatusPane, UserStatusPane, ProgressBar})
    {
        control->SetLeft(0);
    }
}

ComPtr<IKVPlandeck> TKVDataForm::GetApplication()
{
    return KVMainWindow != nullptr ? KVMainWindow->ApplicationObject : ComPtr<IKVPlandeck>();
}

void TKVDataForm::StartProgress(int Parts)
{
    ProgressBar->SetMax(Parts);
    ProgressBar->SetPosition(0);
    // The bar stretches from the left edge to 2 pixels short of the user pane, the leftmost pane.
    ProgressBar->SetWidth(UserStatusPane->Left() - 2);
    ProgressBar->SetVisible(true);
}

void TKVDataForm::StopProgress()
{
    ProgressBar->SetVisible(false);
}

void TKVDataForm::SetRefreshFlashing(bool On)
{
    // A repeated call with the same value does nothing, so it neither resets the glyph nor redraws
    // the connection pane.
    if (On == flashTimer_->Enabled())
    {
        return;
    }
    flashTimer_->SetEnabled(On);
    if (!On)
    {
        // The step stays: flashing again goes on from where it stopped.
        ShowRefreshGlyph(0);
    }
    // The connection pane depends on IsRefreshFlashing through ShowsWhatTheServerHolds, so it is
    // redrawn whenever flashing changes after a reconnect.
    if (reconnectShown_)
    {
        ShowConnectionState(); // a board loaded from the server that came back shows what it holds
    }
}

bool TKVDataForm::IsRefreshFlashing() const
{
    return flashTimer_->Enabled();
}

void TKVDataForm::FlashRefreshButton(TObject* /*Sender*/)
{
    // Without a button the step does not advance.
    if (GetRefreshButton() == nullptr)
    {
        return;
    }
    // The step cycles 0, 1, 2, 3, 0, loading the REFRESH_1 to REFRESH_4 glyphs.
    flashStep_ = flashStep_ >= 3 ? 0 : flashStep_ + 1;
    ShowRefreshGlyph(flashStep_);
}

void TKVDataForm::ServerConnectionChanged()
{
    const bool lost = KVMainWindow != nullptr && KVMainWindow->ServerLost;
    TSpeedButton* button = GetRefreshButton();
    if (lost)
    {
        reconnectShown_ = false;
        if (button != nullptr)
        {
            // The own hint is saved only once, so a second loss does not save the lost-server text
            // as the button's hint.
            if (refreshHint_.empty())
            {
                refreshHint_ = button->Hint();
            }
            button->SetHint(KVMainWindow->ServerLostMessage());
        }
        // What the board shows came from a server that is gone.
        SetRefreshFlashing(true);
    }
    else
    {
        // reconnectShown_ becomes true only when there is a main window; ShowConnectionState
        // depends on that before it dereferences KVMainWindow.
        reconnectShown_ = KVMainWindow != nullptr;
        if (button != nullptr && !refreshHint_.empty())
        {
            button->SetHint(refreshHint_);
        }
        // The document came from the connection that was lost: what it shows the server reached
        // now may not hold, and the poll that would find that has not asked yet.
        const TKVDataModule* module = ShownDataModule();
        // A board without a data module never starts flashing here.
        if (module != nullptr && !module->LoadedOverThisConnection())
        {
            SetRefreshFlashing(true);
        }
    }
    ShowConnectionState();
}

void TKVDataForm::ConnectAgainWhenLost()
{
    if (KVMainWindow != nullptr)
    {
        // The number is taken before ConnectedServer, which can connect again and so change it, or
        // throw when the server still does not answer.
        const int connection = KVMainWindow->ConnectionNumber;
        KVMainWindow->ConnectedServer();
        const TKVDataModule* module = ShownDataModule();
        // This refresh is the board's first load from the server reached again (by this board or
        // another): what it tells of that server holds once it has loaded.
        if (KVMainWindow->ConnectionNumber != connection ||
            (module != nullptr && !module->LoadedOverThisConnection()))
        {
            return;
        }
    }
    // Refreshed again on the server that came back: the user knows what it holds.
    reconnectShown_ = false;
    ShowConnectionState();
}

void TKVDataForm::ShowConnectionState()
{
    const bool lost = KVMainWindow != nullptr && KVMainWindow->ServerLost;
    // KVMainWindow is dereferenced only when lost or reconnectShown_ is true, and each is true
    // only when a main window exists.
    const TKVMainWindow::TConnectionText text = lost || reconnectShown_
                                                    ? KVMainWindow->ConnectionText(ShowsWhatTheServerHolds())
                                                    : TKVMainWindow::TConnectionText();
    ConnectionStatusPane->SetCaption(text.Pane);
    ConnectionStatusPane->SetHint(text.Whole);
    // The hint shows only when there is whole text, and the pane hides whenever its own text is
    // empty.
    ConnectionStatusPane->SetShowHint(!text.Whole.empty());
    ConnectionStatusPane->SetVisible(!text.Pane.empty());
}

void TKVDataForm::ShowRefreshGlyph(int Step)
{
    TSpeedButton* button = GetRefreshButton();
    if (button == nullptr)
    {
        return;
    }
    // Step 0 to 3 selects the resources REFRESH_1 to REFRESH_4.
    button->Glyph().LoadFromResourceName(L"REFRESH_" + std::to_wstring(Step + 1));
    button->SetNumGlyphs(2);
    // Tells the button its glyph bitmap was changed.
    button->GlyphChanged();
}

void TKVDataForm::CloseMenuClick(TObject* /*Sender*/)
{
    Close();
}

void TKVDataForm::Showtoolbar1Click(TObject* /*Sender*/)
{
    if (KVMainWindow != nullptr)
    {
        KVMainWindow->Window().Show();
    }
}

void TKVDataForm::AboutDataMenuClick(TObject* /*Sender*/)
{
    // The unique_ptr frees the dialog once Execute returns or throws.
    std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(this));
    about->Execute();
}

void TKVDataForm::KanbanLegendDataMenuClick(TObject* /*Sender*/)
{
    // Each click shows the legend pane when it is hidden and hides it when it is shown.
    LegendSplitter->SetHiddenPane(LegendSplitter->HiddenPane() == hpNone ? hpLowerRight : hpNone);
}

void TKVDataForm::Whatsthat1Click(TObject* /*Sender*/)
{
    if (KVMainWindow != nullptr)
    {
        // The help cursor is set even without a main window to record the mode.
        KVMainWindow->WhatsThisMode = true;
    }
    Screen->SetCursor(crHelp);
}

void TKVDataForm::DebugDatasetMenuItemClick(TObject* /*Sender*/)
{
    const Ostrel_TLB::TCOMIOstrelManager server =
        KVMainWindow != nullptr ? KVMainWindow->Server : Ostrel_TLB::TCOMIOstrelManager();
    // Only a board with a data module dumps, and only with a non-empty server.
    if (GetDataModule() == nullptr || !server)
    {
        return;
    }
    try
    {
        server.DumpDatabase();
    }
    catch (const EOleSysError& error)
    {
        // Only EOleSysError goes through RaiseServerError; other exceptions propagate unchanged.
        RaiseServerError(error);
    }
    ShowMessage(L"Dump database done");
}

void TKVDataForm::CheckIntegrityMenuClick(TObject* /*Sender*/)
{
    // Diagnostics are tested again here, not only through the menu item's enabled state.
    if (!TKVMainWindow::DiagnosticsEnabled() || KVMainWindow == nullptr || !KVMainWindow->Server)
    {
        return;
    }
    if (GetDataModule() != nullptr)
    {
        GetDataModule()->CheckIntegrity();
        return;
    }
    // A board without a data module still checks, through a module of its own for the call.
    TKVDataModule module(nullptr);
    module.CheckIntegrity();
}

void TKVDataForm::est1Click(TObject* /*Sender*/)
{
    if (KVMainWindow == nullptr || !KVMainWindow->Server)
    {
        return;
    }
    // Shows whatever text the server's test call returns.
    ShowMessage(KVMainWindow->Server.test());
}
