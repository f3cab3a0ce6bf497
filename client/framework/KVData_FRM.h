#pragma once
// The base of the board windows: the status bar with the user, group, language, company and date
// panes and a progress bar; the legend splitter whose second pane holds the kanban legend; the
// File and Help menus with the hidden diagnostic items; and the refresh button that flashes while
// the board's data are stale.
#include "framework/KVClient_TLB.h"
#include "framework/KVStyle_FRM.h"

#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TMenuItem.h"
#include "vcl/controls/TProgressBar.h"
#include "vcl/controls/TRzClockStatus.h"
#include "vcl/controls/TRzGlyphStatus.h"
#include "vcl/controls/TRzSplitter.h"
#include "vcl/controls/TRzStatusBar.h"
#include "vcl/controls/TRzStatusPane.h"
#include "vcl/controls/TTimer.h"

class TKVDataModule;
class TSpeedButton;

class TKVDataForm : public TKVStyleForm
{
    VCL_CLASS(TKVDataForm, TKVStyleForm)

    explicit TKVDataForm(TComponent* AOwner);

    // The board's data module; none in the base.
    virtual TKVDataModule* GetDataModule();
    // The data module whose document the board shows: GetDataModule's in the base.
    virtual TKVDataModule* ShownDataModule();
    // The board's refresh button; none in the base.
    virtual TSpeedButton* GetRefreshButton();
    // Hides the board's pending hint; nothing in the base.
    virtual void CancelHint();

    void UpdateStatusPanes();
    // The client's application object, through which boards open other boards.
    ComPtr<IKVPlandeck> GetApplication();
    void StartProgress(int Parts);
    void StopProgress();
    void SetRefreshFlashing(bool On);
    bool IsRefreshFlashing() const;
    // The flashing timer's tick.
    void FlashRefreshButton(TObject* Sender);
    // The main window found the server gone, or connected again. While it is gone the status bar
    // and the refresh button's hint say so and the button flashes; the board's next load ends the
    // flashing. Once connected again the status bar tells what the server reached holds, until the
    // next refresh; a board that still shows a document of an earlier connection is stale (it
    // flashes, and says that Refresh shows what the server holds) until it has loaded again.
    void ServerConnectionChanged();
    // The board shows a document of the main window's present connection and is not stale.
    bool ShowsWhatTheServerHolds();
    // The refresh button's first step: while the server is gone, or once its connection is found
    // closed, connect again. Raises the text of the lost server when it still does not answer.
    void ConnectAgainWhenLost();

    void CloseMenuClick(TObject* Sender);
    void Showtoolbar1Click(TObject* Sender);
    void AboutDataMenuClick(TObject* Sender);
    void KanbanLegendDataMenuClick(TObject* Sender);
    void Whatsthat1Click(TObject* Sender);
    void DebugDatasetMenuItemClick(TObject* Sender);
    void CheckIntegrityMenuClick(TObject* Sender);
    void est1Click(TObject* Sender);

    TRzStatusBar* StatusBar;
    TRzGlyphStatus* UserStatusPane;
    TRzStatusPane* GroupStatusPane;
    TRzStatusPane* LanguageStatusPane;
    TRzStatusPane* CompanyStatusPane;
    TRzClockStatus* ClockStatus;
    TRzStatusPane* DummyStatusPane;
    // The room left of the other panes: shown while the server is gone and after it came back, the
    // whole text in its hint.
    TRzStatusPane* ConnectionStatusPane;
    TProgressBar* ProgressBar;
    TRzSplitter* LegendSplitter;
    TMainMenu* MainMenu;
    TMenuItem* File1;
    TMenuItem* CloseMenu;
    TMenuItem* FileSeparator;
    TMenuItem* Showtoolbar1;
    TMenuItem* DebugDatasetMenuItem;
    TMenuItem* CheckIntegrityMenu;
    TMenuItem* est1;
    TMenuItem* Help1;
    TMenuItem* KanbanLegendDataMenu;
    TMenuItem* Whatsthat1;
    TMenuItem* HelpSeparator;
    TMenuItem* AboutDataMenu;

protected:
    void Created() override;

private:
    // Loads a glyph strip of two images into the refresh button.
    void ShowRefreshGlyph(int Step);
    // The connection pane as the main window tells it.
    void ShowConnectionState();

    TTimer* flashTimer_;
    int flashStep_ = 0;
    // The refresh button's own hint, while the button tells of the lost server instead.
    String refreshHint_;
    // The board tells what became of the server since it was connected again.
    bool reconnectShown_ = false;
};
