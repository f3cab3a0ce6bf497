// Pictures of the Kanban Status Board's dialogs on the demo plant, beside the board's own picture:
// build/snapshots/<ClassName>.png. Nothing is compared.
#include "boards/KVCategories_DLG.h"
#include "boards/KVSupplierCellSelection_DLG.h"
#include "framework/KVClient_FRM.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"

#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The dialog as Execute shows it: only the panels of its own buttons.
void SaveSnapshot(TKVModalForm& prmWindow)
{
    for (int i = 0; i < MsgDlgBtnCount; ++i)
    {
        const auto button = static_cast<TMsgDlgBtn>(i);
        prmWindow.ButtonPanels(button)->SetVisible(prmWindow.Buttons.Contains(button));
    }
    prmWindow.Show();
    Application->ProcessMessages();
    GrabToPng(prmWindow,
              std::string(PLANDECK_SNAPSHOTS_DIR) + "/" + StringToUtf8(prmWindow.ClassName()) + ".png");
}

TEST(BoardSnapshots, KanbanStatusBoardDialogs)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    TKVClientForm& main = client.Main();
    ASSERT_TRUE(main.Server);
    std::unique_ptr<TKVCategoriesDLG> categories(Forms::Create<TKVCategoriesDLG>(&main));
    categories->NormalCheckBox->SetChecked(true);
    SaveSnapshot(*categories);
    std::unique_ptr<TKVSelectSupplierCellForm> filter(Forms::Create<TKVSelectSupplierCellForm>(&main));
    filter->FilterByCheckBox->SetChecked(true);
    SaveSnapshot(*filter);
}
} // namespace
