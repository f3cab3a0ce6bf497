// The client's start-up against the real server on the demo plant, started through activation.
#include "framework/KVAbout_FRM.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVClient_TLB.h"
#include "support/ClientTestSupport.h"
#include "support/DemoClient.h"
#include "support/DemoServer.h"
#include "support/GuiTestSupport.h"

#include "ServerFixture.h"
#include "com/Apartment.h"
#include "com/tests/FreePort.h"
#include "com/Registry.h"
#include "com/Utf.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{

TEST(MainWindowEndToEnd, StartUpConnectsToTheDemoServer)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:110"});
    TKVClientForm& main = client.Main();
    // Every message box the client raised during start-up is reported as a failure, so a clean
    // start-up must show none.
    for (const TMessageRequest& message : client.Messages())
    {
        ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
    }
    // ASSERT rather than EXPECT, because the checks below call through Server and must not run
    // without one.
    ASSERT_TRUE(main.Server);
    EXPECT_EQ(main.HostName, L"127.0.0.1");
    EXPECT_EQ(main.Caption(), L"Kelvara Plandeck");
    EXPECT_EQ(main.CompanyNumber, 0) << "the OLE DB demo plant has no company number";
    // The company number the window keeps must equal what the live server still reports when asked
    // again.
    EXPECT_EQ(main.Server.GetCompanyNumber(), main.CompanyNumber);
    EXPECT_TRUE(main.CellLeaderBtn->Enabled());
    EXPECT_TRUE(main.KanbanStatusBtn->Enabled());
    EXPECT_FALSE(main.ProductionLevelingBtn->Enabled());
    EXPECT_TRUE(main.KanbanDependenciesBtn->Enabled());
    EXPECT_EQ(main.Height(), 95);

    // The window is shown and pending messages are processed before grabbing, so the picture holds
    // the painted window and not a blank one.
    main.Show();
    Application->ProcessMessages();
    GrabToArtifactPng(main, "main-window.png");
    std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(&main));
    about->Show();
    Application->ProcessMessages();
    GrabToArtifactPng(*about, "about-box.png");
}

TEST(ClientRegistration, RegServerWritesTheEightClassesAndUnregServerRemovesThem)
{
    DemoServer installation; // a private class store
    // The client program is run as a separate process, so registration goes through its real
    // command-line handling.
    const ProcessResult registered = RunProgram(KVCLIENT_PROGRAM, {"-regserver"});
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    const std::vector<const CLSID*> classes = {&CLSID_KVPlandeck,       &CLSID_KVBase,
                                               &CLSID_KVData,           &CLSID_KVKanbanDetail,
                                               &CLSID_KVKanbanDependencies, &CLSID_KVKanbanStatus,
                                               &CLSID_KVProductionLeveling, &CLSID_KVCellLeader};
    // Each of the eight classes must have a LocalServer32 entry, which is what lets activation
    // start the client program.
    for (const CLSID* type : classes)
    {
        const std::wstring key = L"CLSID\\" + StringFromGUID(*type);
        EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, key + L"\\LocalServer32")) << WideToUtf8(key);
    }
    // The ProgID must point back to the same CLSID as the class entry.
    EXPECT_EQ(Registry::GetValue(HKEY_CLASSES_ROOT, L"KVClient.KVPlandeck\\CLSID", L""),
              StringFromGUID(CLSID_KVPlandeck));
    // Removal is asked for with the upper-case slash form, so both option spellings are exercised.
    const ProcessResult removed = RunProgram(KVCLIENT_PROGRAM, {"/UNREGSERVER"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    // After removal the whole CLSID key must be gone, not just its LocalServer32 subkey.
    for (const CLSID* type : classes)
    {
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + StringFromGUID(*type)));
    }
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"KVClient.KVPlandeck"));
}

TEST(ClientProgram, WithoutHostnameItOnlySaysSoAndEnds)
{
    DemoServer installation;
    // A free port and unattended mode are set only around this run and cleared right after, so
    // later tests do not inherit them.
    setenv("KVCLIENT_PORT", std::to_string(FreePort()).c_str(), 1);
    setenv("PLANDECK_UNATTENDED", "1", 1);
    const ProcessResult run = RunProgram(KVCLIENT_PROGRAM, {"-User:demo"});
    unsetenv("PLANDECK_UNATTENDED");
    unsetenv("KVCLIENT_PORT");
    // Refusing to start without a hostname still counts as a normal exit.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("The Plandeck must be started from TRV"), std::string::npos) << run.err;
    // The server would write this log when started, so its absence shows the client gave up before
    // launching one.
    EXPECT_FALSE(std::filesystem::exists(installation.Home() + "/Ostrel.stderr.log")) << "no server was started";
}

} // namespace
