#pragma once
// The client's start-up against the demo server, for end-to-end tests: the apartment, the demo
// server's installation, scripted message boxes and the command line, then the main window
// created as the program creates it. At the end the window closes (which closes the connection),
// the server is ended and the apartment left.
#include "testsupport/ClientTestSupport.h"
#include "testsupport/DemoServer.h"
#include "testsupport/GuiTestSupport.h"

#include "framework/KVClient_FRM.h"

#include <deque>
#include <memory>
#include <vector>

class DemoClient
{
public:
    explicit DemoClient(const std::vector<String>& prmParameters,
                        DemoBackend prmBackend = DemoBackend::OleDb);
    DemoClient(const DemoClient&) = delete;
    DemoClient& operator=(const DemoClient&) = delete;
    ~DemoClient();

    TKVClientForm& Main() { return *main_; }
    const std::vector<TMessageRequest>& Messages() const { return dialogs_->Messages(); }
    // The message boxes' answers, in the order they are asked.
    std::deque<TModalResult>& Answers() { return dialogs_->Service().Answers; }

private:
    std::unique_ptr<DemoServer> server_;
    std::unique_ptr<ScopedScriptedDialogs> dialogs_;
    std::unique_ptr<ScopedCommandLine> line_;
    std::unique_ptr<TKVClientForm> main_;
};
