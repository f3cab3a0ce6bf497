// Pictures of every window of the client for people, against the demo server: the main window,
// the about box and each board, saved as <ClassName>.png in the build's snapshots folder. Nothing is
// compared; the test fails only when a window cannot be opened or saved.
#include "framework/KVAbout_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVSOSelection_DLG.h"
#include "support/ClientTestSupport.h"
#include "support/DemoClient.h"
#include "support/GuiTestSupport.h"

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
    RegisterKVResources();
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    TKVClientForm& main = client.Main();
    ASSERT_TRUE(main.Server);
    main.Show();
    Snapshot(main);
    {
        std::unique_ptr<TKVAboutForm> about(Forms::Create<TKVAboutForm>(&main));
        about->Show();
        Snapshot(*about);
    }
    main.CellLeaderBtnClick(nullptr);
    main.KanbanStatusBtnClick(nullptr);
    main.ProductionLevelingBtnClick(nullptr);
    main.KanbanDependenciesBtnClick(nullptr);
    main.KanbanDetailBoard1Click(nullptr);
    for (TKVAutoObject* object : *GComObjects)
    {
        if (auto* dependencies = dynamic_cast<TKVKanbanDependenciesBoardForm*>(object->GetForm()))
        {
            dependencies->SetNavigationContext(L"OT-5101B", 1);
            std::unique_ptr<TKVSelectSODLG> orders(
                Forms::Create<TKVSelectSODLG>(dependencies, String(L"Sales order selection")));
            orders->Show();
            Snapshot(*orders);
        }
    }
    for (TKVAutoObject* object : *GComObjects)
    {
        TKVBaseForm* window = object->GetForm();
        if (window != nullptr && window != &main)
        {
            Snapshot(*window);
        }
    }
}

} // namespace
