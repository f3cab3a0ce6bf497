// Pictures of every window of the client for people, against the demo server: the main window,
// the about box and each board, saved as <ClassName>.png in the build's snapshots folder. Nothing is
// compared; the test fails only when a window cannot be opened or saved.
#include "framework/KVAbout_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVObjectManager_UNT.h"
#include "support/ClientTestSupport.h"
#include "support/DemoServer.h"
#include "support/GuiTestSupport.h"

#include "com/Apartment.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

std::string Snapshot(TControl& prmWindow)
{
    Application->ProcessMessages();
    return GrabToPng(prmWindow, std::string(PLANDECK_SNAPSHOTS_DIR) + "/" + StringToUtf8(prmWindow.ClassName()) + ".png");
}

TEST(BoardSnapshots, EveryWindowOnTheDemoPlant)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        DemoServer demo;
        ScopedScriptedDialogs dialogs;
        ScopedCommandLine line({L"-Hostname:", L"-User:demo", L"-Access:111"});
        std::unique_ptr<TKVClientForm> main(Forms::Create<TKVClientForm>(nullptr));
        ASSERT_TRUE(main->Server);
        main->Show();
        Snapshot(*main);
        {
            std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(main.get()));
            about->Show();
            Snapshot(*about);
        }
        main->CellLeaderBtnClick(nullptr);
        main->KanbanStatusBtnClick(nullptr);
        main->ProductionLevelingBtnClick(nullptr);
        main->KanbanDependenciesBtnClick(nullptr);
        main->KanbanDetailBoard1Click(nullptr);
        for (TKVAutoObject* object : *GComObjects)
        {
            TKVBaseForm* window = object->GetForm();
            if (window != nullptr && window != main.get())
            {
                Snapshot(*window);
            }
        }
        const Ostrel_TLB::IOstrelManager server = main->Server;
        main->Close();
        main.reset();
        DemoServer::Stop(server);
    }
    CoUninitialize();
}

} // namespace
