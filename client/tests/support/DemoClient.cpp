/*
 * Brings up the client against a demo server inside a single-threaded apartment, then tears it
 * down in reverse: the window closes and the server is stopped through the connection the window
 * held.
 */
#include "DemoClient.h"

#include "com/Apartment.h"
#include "vcl/forms/Forms.h"

#include <stdexcept>

DemoClient::DemoClient(const std::vector<String>& prmParameters)
{
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != S_OK)
    {
        throw std::runtime_error("the apartment could not be entered");
    }
    server_ = std::make_unique<DemoServer>();
    dialogs_ = std::make_unique<ScopedScriptedDialogs>();
    line_ = std::make_unique<ScopedCommandLine>(prmParameters);
    main_.reset(Forms::Create<TKVClientForm>(nullptr));
}

DemoClient::~DemoClient()
{
    if (main_)
    {
        // The connection is taken before the window goes, since the window holds it.
        const Ostrel_TLB::IOstrelManager server = main_->Server;
        main_->Close();
        main_.reset();
        DemoServer::Stop(server);
    }
    line_.reset();
    dialogs_.reset();
    server_.reset();
    CoUninitialize();
}
