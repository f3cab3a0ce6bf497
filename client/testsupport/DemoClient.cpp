/*
 * Builds the client as the program does, against a demo server of the chosen backend, after
 * entering a single-threaded apartment and installing the client classes. A window left with no
 * server connection is discarded, and the messages it showed go into the exception. Teardown runs
 * in reverse order.
 */
#include "testsupport/DemoClient.h"

#include "com/Apartment.h"
#include "program/KVClassFactories_UNT.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/VclString.h"

#include <stdexcept>
#include <string>

DemoClient::DemoClient(const std::vector<String>& prmParameters, DemoBackend prmBackend)
{
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != S_OK)
    {
        throw std::runtime_error("the apartment could not be entered");
    }
    server_ = std::make_unique<DemoServer>(prmBackend);
    dialogs_ = std::make_unique<ScopedScriptedDialogs>();
    line_ = std::make_unique<ScopedCommandLine>(prmParameters);
    // The client classes are installed before the main window is created.
    InstallClientClasses();
    main_.reset(Forms::Create<TKVClientForm>(nullptr));
    if (!main_->Server)
    {
        // Every test that follows would fail on a null connection: say why the client has none.
        std::string shown;
        for (const TMessageRequest& message : dialogs_->Messages())
        {
            shown += " \"" + StringToUtf8(message.Text) + "\"";
        }
        main_.reset();
        throw std::runtime_error("the client did not connect to the demo server; it showed:" + shown);
    }
}

DemoClient::~DemoClient()
{
    if (main_)
    {
        // The connection is kept after the window is destroyed so the server can still be stopped.
        const Ostrel_TLB::TCOMIOstrelManager server = main_->Server;
        main_->Close();
        main_.reset();
        DemoServer::Stop(server);
    }
    line_.reset();
    dialogs_.reset();
    server_.reset();
    CoUninitialize();
}
