// Pictures of every window of the client for people, against the demo server: the main window,
// the about box and each board, saved as <ClassName>.png in the build's snapshots folder. Nothing is
// compared; the test fails only when a window cannot be opened or saved.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVCellSelection_DLG.h"
#include "boards/KVCompletedQty_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "boards/KVSOSelection_DLG.h"
#include "boards/KVSelectLineBalance_DLG.h"
#include "boards/KVSelectOnHoldReason_FRM.h"
#include "framework/KVAbout_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"

#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

std::string Snapshot(TControl& prmWindow)
{
    Application->ProcessMessages();
    return GrabToPng(prmWindow, std::string(PLANDECK_SNAPSHOTS_DIR) + "/" +
                                    StringToUtf8(prmWindow.ClassName()) + ".png");
}

// The Cell Leader Board on the demo plant's first cell and day, and its four dialogs.
void CellLeaderSnapshots()
{
    for (TKVAutoObject* object : *GComObjects)
    {
        if (auto* board = dynamic_cast<TKVCellLeaderBoardForm*>(object->GetForm()))
        {
            board->SetBounds(0, 0, 1100, 700);
            board->SetNavigationContext(L"ASM-1", 0, EncodeDate(2027, 3, 17));
            board->KanbanLegendDataMenuClick(nullptr);
            Snapshot(*board);
            break;
        }
    }
    std::unique_ptr<TKVSelectionDLG> cells(Forms::Create<TKVSelectionDLG>(nullptr, LoadMessage(12004)));
    std::unique_ptr<TKVSelectOnHoldReasonForm> reasons(Forms::Create<TKVSelectOnHoldReasonForm>(nullptr));
    std::unique_ptr<TKVFindKanbanForm> find(Forms::Create<TKVFindKanbanForm>(nullptr));
    find->AddKanban(L"OT-5101A", 1);
    find->KanbanComboBox->SetItemIndex(0);
    std::unique_ptr<TKVCompletedQtyDlg> quantity(Forms::Create<TKVCompletedQtyDlg>(nullptr));
    quantity->KanbanEdit->SetText(L"OT-5101A/1");
    quantity->SetToComplete(24);
    quantity->SetFlowLineLimit(2);
    // Shown as the user sees them: run modally, pictured, cancelled.
    ModalHooks hooks;
    for (TKVModalForm* dialog :
         std::initializer_list<TKVModalForm*>{cells.get(), reasons.get(), find.get(), quantity.get()})
    {
        hooks.On(dialog->ClassName(),
                 [](TForm& prmForm)
                 {
                     Snapshot(prmForm);
                     prmForm.SetModalResult(mrCancel);
                 });
        dialog->Execute();
    }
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
        // The leveling and detail boards are pictured with the demo cell's data by the test below;
        // their empty forms here would race it for the same file.
        const bool picturedWithData = dynamic_cast<TKVProductionLevelingBoardForm*>(window) != nullptr ||
                                      dynamic_cast<TKVKanbanDetailBoardForm*>(window) != nullptr;
        if (window != nullptr && window != &main && !picturedWithData)
        {
            Snapshot(*window);
        }
    }
    CellLeaderSnapshots();
}

// The Production Leveling Board on the demo cell with a one-time bar selected and its legend shown,
// the line-balance dialog it opens and the Kanban Detail Board of its first kanban.
TEST(BoardSnapshots, ProductionLevelingAndItsDialogs)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    std::unique_ptr<TKVProductionLevelingBoardForm> board(
        Forms::Create<TKVProductionLevelingBoardForm>(nullptr));
    board->SetBounds(0, 0, 1000, 700);
    board->Show();
    board->SetNavigationContext(L"ASM-1", 0, EncodeDate(2027, 3, 17), 10);
    for (int i = 0; i < board->KVBarTree->OneTimeBarCount(); ++i)
    {
        if (board->KVBarTree->OneTimeBar(i)->Value > 0)
        {
            board->KVBarTree->Select(board->KVBarTree->OneTimeBar(i), false);
            break;
        }
    }
    board->KanbanLegendDataMenuClick(nullptr);
    Snapshot(*board);
    ModalHooks hooks;
    hooks.On(L"TKVSelectLineBalanceDLG",
             [](TForm& prmDialog)
             {
                 Snapshot(prmDialog);
                 prmDialog.SetModalResult(mrCancel);
             });
    board->ChangeLineBalanceMenuClick(board->ChangeLineBalanceMenu);
    std::unique_ptr<TKVKanbanDetailBoardForm> detail(Forms::Create<TKVKanbanDetailBoardForm>(nullptr));
    TDataSet& grid = *board->DataModule()->GridDataset;
    ASSERT_TRUE(grid.Active());
    detail->SetNavigationContext(grid.FieldByName(L"KANBANID")->AsString(),
                                 grid.FieldByName(L"SEQNO")->AsInteger());
    Snapshot(*detail);
    EXPECT_TRUE(hooks.Unexpected.empty());
    EXPECT_TRUE(client.Messages().empty()) << "the line-balance dialog opened without an error";
}

} // namespace
