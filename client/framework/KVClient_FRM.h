#pragma once
// The client's main window: a strip along the top of the screen with the board buttons and the main
// menu. It connects to the board server, keeps the one server interface and the application object,
// opens boards, keeps the table of open boards, launches context help and closes the connection at
// the end. Every board reaches the server, the user and the connection flags through it, the units
// below it through TKVMainWindow.
#include "framework/KVBase_FRM.h"
#include "framework/KVMainWindow.h"

#include "vcl/controls/TAction.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TMenuItem.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/controls/TTimer.h"
#include "vcl/forms/TApplication.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TKVClientForm : public TKVBaseForm, public TKVMainWindow
{
    VCL_CLASS(TKVClientForm, TKVBaseForm)

    explicit TKVClientForm(TComponent* AOwner);
    ~TKVClientForm() override;

    // The slots of the open-board table before it grows.
    static constexpr int InitialBoardSlots = 201;

    String HostName;
    String Password;
    String DatabaseName;
    int CompanyNumber = 0;
    String HelpServer;
    String UserLanguage;
    String HelpVersion;
    bool NeedRefresh = true;
    std::vector<ComPtr<IKVBase>> OpenBoards;
    int OpenBoardCount = 0;

    // Where the server is reached: "host:port".
    String ServerAddress() const;
    TKVBaseForm& Window() override { return *this; }
    String ServerLostMessage() const override;
    TConnectionText ConnectionText(bool Reloaded) const override;
    Ostrel_TLB::TCOMIOstrelManager ConnectedServer() override;
    // Connects to the server again as at start (on this host activation starts it when none runs)
    // and tells the boards; true when connected. A server process that already took this client's
    // connection is not told it again.
    bool Reconnect();
    void ServerGone(std::int32_t Code, bool GivenUp = false) override;
    TKVServerCalls& ServerCalls() override { return *serverCalls_; }

    void ConnectToServer();
    void ProcessStartSwitches();
    // Opens the board the Start switch names, when its button is enabled.
    void OpenStartBoard(const String& Start, const String& Cell, TDateTime Date, int Horizon);
    void AddOpenBoard(const ComPtr<IKVBase>& Board) override;
    void RemoveOpenBoard(const ComPtr<IKVBase>& Board) override;
    int FindOpenBoard(const ComPtr<IKVBase>& Board) const;
    int FindFreeBoardSlot() const;
    String GetCurrentLanguage() const override;
    static String GetLocalComputerName();
    void Save() override;
    bool CloseQuery() override;
    bool CloseBoardSlot(int Slot);

    // The controls and items other windows and tests reach.
    TSpeedButton* CellLeaderBtn;
    TSpeedButton* KanbanStatusBtn;
    TSpeedButton* ProductionLevelingBtn;
    TSpeedButton* KanbanDependenciesBtn;
    TMainMenu* MainMenu;
    TMenuItem* File1;
    TMenuItem* CellLeaderBoard1;
    TMenuItem* KanbanStatusBoard1;
    TMenuItem* ProductionLevelingBoard1;
    TMenuItem* KanbanDependenciesBoard1;
    TMenuItem* KanbanDetailBoard1;
    TMenuItem* Settings1;
    TMenuItem* Exit1;
    TMenuItem* DumpDatabase1;
    TMenuItem* CheckIntegrity1;
    TMenuItem* Test1;
    TMenuItem* Window1;
    TMenuItem* WindowSeparator;
    TMenuItem* Cascade1;
    TMenuItem* MinimizeAll1;
    TMenuItem* Languages1;
    TMenuItem* Help1;
    TMenuItem* Contents1;
    TMenuItem* Whatsthat1;
    TMenuItem* About1;
    TActionList* ActionList;
    TAction* CascadeAction;
    TAction* MinimizeAllAction;
    TAction* ExitAction;
    TTimer* FreeFormTimer;

    // Handlers.
    void CellLeaderBtnClick(TObject* Sender);
    void KanbanStatusBtnClick(TObject* Sender);
    void ProductionLevelingBtnClick(TObject* Sender);
    void KanbanDependenciesBtnClick(TObject* Sender);
    void KanbanDetailBoard1Click(TObject* Sender);
    void Settings1Click(TObject* Sender);
    void File1Click(TObject* Sender);
    void DumpDatabase1Click(TObject* Sender);
    void CheckIntegrity1Click(TObject* Sender);
    void Test1Click(TObject* Sender);
    void WindowMenuClick(TObject* Sender);
    void WindowClick(TObject* Sender);
    void CascadeActionExecute(TObject* Sender);
    void MinimizeAllActionExecute(TObject* Sender);
    void ExitActionExecute(TObject* Sender);
    void Whatsthat1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void FreeFormTimerTimer(TObject* Sender);
    void CloseDBConnection(TObject* Sender, TCloseAction& Action);
    void ApplicationException(TObject* Sender, Exception* E);
    void ApplicationMessage(TMsg& Msg, bool& Handled);
    void ApplicationDeactivate(TObject* Sender);

    // How the server object is made; tests put a fake server behind it.
    using TServerCreator = std::function<Ostrel_TLB::TCOMIOstrelManager(const String& Host)>;
    static TServerCreator& ServerCreatorForTesting();
    // How the quit is posted; tests count it instead of ending their application.
    static std::function<void()>& QuitForTesting();

protected:
    void Created() override;

private:
    // Opens a board through the application object and enters it in the table.
    ComPtr<IKVBase> OpenBoard(HRESULT (IKVPlandeck::*Create)(VARIANT*));
    void UpdateWindowActions();
    void PostQuit();
    void BoardButtonsFromAccess(const String& Access);
    // The server object on HostName, connected and told to say when its server is gone.
    Ostrel_TLB::TCOMIOstrelManager CreateServer();
    void TellBoardsOfTheConnection();

    // What a reconnect found of the server that was lost: the same process, or another one.
    enum class TReconnection
    {
        None,
        StartedAgain,
        AnswersAgain,
    };

    std::unique_ptr<TKVServerCalls> serverCalls_;
    // The call the window thread waited for last was given up.
    bool callGivenUp_ = false;
    // How the connection was lost: the user gave a call up.
    bool lostGivenUp_ = false;
    // The server process Server reaches, and the one that took this client's InitDbConnection: it has
    // the plant loaded and lists the client until the client closes.
    std::optional<ServerProcessId> serverProcess_;
    std::optional<ServerProcessId> connectedProcess_;
    TReconnection reconnection_ = TReconnection::None;
    bool reconnectedAfterGiveUp_ = false;
    // The server that was lost had no business-object back end: the changes made on it lived in its
    // memory only.
    bool lostChangesInMemory_ = false;
};

extern TKVClientForm* KVClientForm;
