// The client's start-up against the real server on the demo plant, started through activation.
#include "framework/KVAbout_FRM.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVClient_TLB.h"
#include "testsupport/ClientProgram.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/DemoClient.h"
#include "testsupport/DemoServer.h"
#include "testsupport/GuiTestSupport.h"
#include "testsupport/KVClientProxies.h"

#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/Registry.h"
#include "com/Utf.h"
#include "com/tests/FreePort.h"
#include "program/tests/ServerFixture.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace
{

// Starts the client on the OLE DB demo plant. Any message box fails the test, the connection must
// go to loopback, and the buttons and window height must match. Then it screenshots the main
// window and the About box.
TEST(MainWindowEndToEnd, StartUpConnectsToTheDemoServer)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:110"});
    TKVClientForm& main = client.Main();
    // Each message box is reported as its own failure, with its text.
    for (const TMessageRequest& message : client.Messages())
    {
        ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
    }
    ASSERT_TRUE(main.Server);
    EXPECT_EQ(main.HostName, L"127.0.0.1");
    EXPECT_EQ(main.Caption(), L"Kelvara Plandeck");
    EXPECT_EQ(main.CompanyNumber, 0) << "the OLE DB demo plant has no company number";
    EXPECT_EQ(main.Server.GetCompanyNumber(), main.CompanyNumber);
    EXPECT_TRUE(main.CellLeaderBtn->Enabled());
    EXPECT_TRUE(main.KanbanStatusBtn->Enabled());
    EXPECT_FALSE(main.ProductionLevelingBtn->Enabled());
    EXPECT_TRUE(main.KanbanDependenciesBtn->Enabled());
    EXPECT_EQ(main.Height(), 95);

    // Shows the window and processes messages so it is painted before the grab.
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
    // Gives a private class store, so registering does not touch the machine's.
    DemoServer installation; // a private class store
    const ProcessResult registered = RunProgram(KVCLIENT_PROGRAM, {"-regserver"});
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    // The eight classes each need a LocalServer32 key. The ProgID's CLSID default value must name
    // the application class. Unregistering, spelled "/UNREGSERVER", must remove every key.
    const std::vector<const CLSID*> classes = {&CLSID_KVPlandeck,
                                               &CLSID_KVBase,
                                               &CLSID_KVData,
                                               &CLSID_KVKanbanDetail,
                                               &CLSID_KVKanbanDependencies,
                                               &CLSID_KVKanbanStatus,
                                               &CLSID_KVProductionLeveling,
                                               &CLSID_KVCellLeader};
    for (const CLSID* type : classes)
    {
        const std::wstring key = L"CLSID\\" + StringFromGUID(*type);
        EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, key + L"\\LocalServer32")) << WideToUtf8(key);
    }
    EXPECT_EQ(Registry::GetValue(HKEY_CLASSES_ROOT, L"KVClient.KVPlandeck\\CLSID", L""),
              StringFromGUID(CLSID_KVPlandeck));
    const ProcessResult removed = RunProgram(KVCLIENT_PROGRAM, {"/UNREGSERVER"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    for (const CLSID* type : classes)
    {
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + StringFromGUID(*type)));
    }
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"KVClient.KVPlandeck"));
}

TEST(ClientProgram, WithoutHostnameItOnlySaysSoAndEnds)
{
    DemoServer installation;
    // The port and the unattended flag are set only around the run and removed right after.
    setenv("KVCLIENT_PORT", std::to_string(FreePort()).c_str(), 1);
    setenv("PLANDECK_UNATTENDED", "1", 1);
    const ProcessResult run = RunProgram(KVCLIENT_PROGRAM, {"-User:demo"});
    unsetenv("PLANDECK_UNATTENDED");
    unsetenv("KVCLIENT_PORT");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("The Plandeck must be started from TRV"), std::string::npos) << run.err;
    // stderr must not carry the offscreen platform's plugin notice.
    EXPECT_EQ(run.err.find("This plugin does not support"), std::string::npos)
        << "the offscreen platform's notices are not the program's: " << run.err;
    // No server log under the installation's home shows that no server was started.
    EXPECT_FALSE(std::filesystem::exists(installation.Home() + "/Ostrel.stderr.log"))
        << "no server was started";
}

// Whether something listens on the port of this host.
bool Listening(uint16_t prmPort)
{
    // Tries a TCP connection to loopback on the port. It returns true only if something accepts,
    // and the socket is closed either way.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(prmPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Runs its function when the scope ends, so CoUninitialize pairs with CoInitializeEx even when an
// ASSERT returns early.
struct AtExit
{
    std::function<void()> run;
    ~AtExit() { run(); }
};

// Takes ownership of the BSTR: it copies the text into a wide string and frees the original.
std::wstring TakeBstr(BSTR prmText)
{
    std::wstring text = BstrToWide(prmText);
    SysFreeString(prmText);
    return text;
}

// A second process creates the running client's objects through activation and reads the user
// name, the application name and board names from them.
TEST(ClientAutomation, AnotherProcessReachesTheRunningClientsObjects)
{
    DemoServer installation;
    const uint16_t port = FreePort();
    const ClientProgram client(installation, {"-Hostname:", "-User:demo", "-Access:110"}, port,
                               std::chrono::seconds(20));
    ASSERT_GT(client.Pid(), 0);
    {
        // Activating before the client serves would start a second client for the class.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Checks every 50 ms, for up to 15 seconds, until the client's port accepts connections.
        while (!Listening(port) && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(Listening(port)) << client.Log();

        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const AtExit apartment{[] { CoUninitialize(); }};
        {
            ComPtr<IKVPlandeck> application;
            const HRESULT created =
                CreateRemote<IKVPlandeck, KVPlandeckProxy>(CLSID_KVPlandeck, L"", &application);
            ASSERT_EQ(created, S_OK) << StringToUtf8(HResultMessage(created));
            // The client serves its classes from the start, before its start-up has read the
            // user from the command line; a loaded machine can answer in between.
            std::wstring userName;
            const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Retries every 50 ms for up to 10 seconds while the user name is empty. Each BSTR is
            // freed through TakeBstr.
            do
            {
                BSTR user = nullptr;
                ASSERT_EQ(application->get_UserName(&user), S_OK);
                userName = TakeBstr(user);
                if (!userName.empty())
                {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            } while (std::chrono::steady_clock::now() < started);
            EXPECT_EQ(userName, L"demo");
            BSTR name = nullptr;
            ASSERT_EQ(application->get_Name(&name), S_OK);
            EXPECT_FALSE(TakeBstr(name).empty());

            // A board created by its class: the call that waited forever before.
            ComPtr<IKVCellLeader> board;
            const HRESULT opened =
                CreateRemote<IKVCellLeader, KVCellLeaderProxy>(CLSID_KVCellLeader, L"", &board);
            ASSERT_EQ(opened, S_OK) << StringToUtf8(HResultMessage(opened)) << "\n" << client.Log();
            BSTR boardName = nullptr;
            ASSERT_EQ(board->get_Name(&boardName), S_OK);
            const std::wstring byClass = TakeBstr(boardName);
            EXPECT_FALSE(byClass.empty());

            // A board the application object opens comes back as a reference to the board in the client.
            Variant handedBack;
            ASSERT_EQ(application->CreateCellLeaderBoard(&handedBack), S_OK);
            ASSERT_EQ(handedBack.vt, VT_DISPATCH);
            ASSERT_NE(handedBack.pdispVal, nullptr);
            Variant createdName;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            // A property get with no arguments on the returned dispatch interface. Its BSTR result
            // must equal the name of the board created by class.
            ASSERT_EQ(handedBack.pdispVal->Invoke(1002, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                  &createdName, nullptr, nullptr),
                      S_OK);
            ASSERT_EQ(createdName.vt, VT_BSTR);
            EXPECT_EQ(BstrToWide(createdName.bstrVal), byClass);
        }
    }
}

} // namespace
