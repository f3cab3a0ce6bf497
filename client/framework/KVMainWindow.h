#pragma once
// The main window as the units below it see it (the boards' base form, data modules, the settings
// and about dialogs, the application object): the server interface, the user and the connection
// flags. The main window (KVClient_FRM) implements it, so none of them includes the main window.
#include "framework/KVClient_TLB.h"
#include "framework/KVServerCalls.h"
#include "framework/Ostrel_TLB.h"

#include <cstdint>

class TKVBaseForm;

class TKVMainWindow
{
public:
    Ostrel_TLB::TCOMIOstrelManager Server;
    ComPtr<IKVPlandeck> ApplicationObject;
    String UserName;
    bool WhatsThisMode = false;
    // A call found the server gone (its connection broke, nothing answers there, an answer did not
    // come in time, or the user gave the call up); the next refresh or change of a board connects
    // again.
    bool ServerLost = false;
    // The connections made so far: a board whose document came over an earlier one shows data of a
    // server that is gone.
    int ConnectionNumber = 0;

    // The window itself, whose class keeps the per-user settings.
    virtual TKVBaseForm& Window() = 0;
    // What the user reads while the server is gone.
    virtual String ServerLostMessage() const = 0;
    // What a board's status bar tells of the connection: a short text for its pane and the whole
    // one for the pane's hint; empty while there is nothing to tell. While the server is gone, that;
    // after the last reconnect, what the server reached again holds (Reloaded: the board shows a
    // document that came from it and is not stale).
    struct TConnectionText
    {
        String Pane;
        String Whole;
    };
    virtual TConnectionText ConnectionText(bool Reloaded) const = 0;
    // The server to call: connected again first when it was lost, or when its connection is found
    // closed (a server that ended closes it, also while no poll asks). When that fails too, raises
    // EOleSysError with ServerLostMessage.
    virtual Ostrel_TLB::TCOMIOstrelManager ConnectedServer() = 0;
    // The first call that finds the server gone (Code: how it failed; GivenUp: the user gave the
    // call up): the boards say so.
    virtual void ServerGone(std::int32_t Code, bool GivenUp = false) = 0;
    // The calls of the window thread and the boards' polls.
    virtual TKVServerCalls& ServerCalls() = 0;
    virtual String GetCurrentLanguage() const = 0;
    // The table of open boards.
    virtual void AddOpenBoard(const ComPtr<IKVBase>& Board) = 0;
    virtual void RemoveOpenBoard(const ComPtr<IKVBase>& Board) = 0;

    // A switch "-Name:value" or "/Name:value" of the command line (name in any case, the last one
    // wins); false when absent.
    static bool GetSwitchValue(const String& Name, String& Value);
    // Whether the client was started with "/Diagnostics" (the hidden integrity check).
    static bool DiagnosticsEnabled();

protected:
    TKVMainWindow() = default;
    ~TKVMainWindow() = default;
};

// The main window while it exists; nullptr before and after.
extern TKVMainWindow* KVMainWindow;
