// The client's start-up against the real server on the demo plant, started through activation.
#include "framework/KVAbout_FRM.h"
#include "framework/KVClient_FRM.h"
#include "support/ClientTestSupport.h"
#include "support/DemoServer.h"
#include "support/GuiTestSupport.h"

#include "com/Apartment.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(MainWindowEndToEnd, StartUpConnectsToTheDemoServer)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        DemoServer demo;
        ScopedScriptedDialogs dialogs;
        ScopedCommandLine line({L"-Hostname:", L"-User:demo", L"-Access:110"});
        std::unique_ptr<TKVClientForm> form(Forms::Create<TKVClientForm>(nullptr));
        for (const TMessageRequest& message : dialogs.Messages())
        {
            ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
        }
        ASSERT_TRUE(form->Server);
        EXPECT_EQ(form->HostName, L"127.0.0.1");
        EXPECT_EQ(form->Caption(), L"Kelvara Plandeck");
        EXPECT_EQ(form->CompanyNumber, 0) << "the OLE DB demo plant has no company number";
        EXPECT_EQ(form->Server.GetCompanyNumber(), form->CompanyNumber);
        EXPECT_TRUE(form->CellLeaderBtn->Enabled());
        EXPECT_TRUE(form->KanbanStatusBtn->Enabled());
        EXPECT_FALSE(form->ProductionLevelingBtn->Enabled());
        EXPECT_TRUE(form->KanbanDependenciesBtn->Enabled());
        EXPECT_EQ(form->Height(), 95);

        form->Show();
        Application->ProcessMessages();
        GrabToArtifactPng(*form, "main-window.png");
        std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(form.get()));
        about->Show();
        Application->ProcessMessages();
        GrabToArtifactPng(*about, "about-box.png");
        about.reset();

        const Ostrel_TLB::IOstrelManager server = form->Server;
        form->Close(); // closes the connection
        form.reset();
        DemoServer::Stop(server);
    }
    CoUninitialize();
}

} // namespace
