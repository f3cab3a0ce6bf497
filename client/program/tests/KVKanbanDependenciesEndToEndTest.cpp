// The Kanban Dependencies Board against the real server on the demo plant: the tree of a one-time
// kanban opened through the board's automation object, and the tree of a sales-order line chosen
// in the dialog.
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "boards/KVSOSelection_DLG.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "testsupport/BoardPoll.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"

#include "com/Bstr.h"
#include "com/Variant.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"

#include <gtest/gtest.h>

namespace
{
template <class Form = TKVKanbanDependenciesBoardForm> Form* OpenBoard()
{
    for (TKVAutoObject* object : *GComObjects)
    {
        if (auto* board = dynamic_cast<Form*>(object->GetForm()))
        {
            return board;
        }
    }
    return nullptr;
}

TEST(KanbanDependenciesEndToEnd, DemoKanbanShowsItsAncestorsAndDescendants)
{
    RegisterKVResources();
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    TKVClientForm& main = client.Main();
    ASSERT_TRUE(main.Server);
    ::Variant created;
    ASSERT_EQ(main.ApplicationObject->CreateKanbanDependenciesBoard(created.Out()), S_OK);
    const ComPtr<IKVKanbanDependencies> object = InterfaceFromVariant<IKVKanbanDependencies>(created);
    ASSERT_TRUE(object);
    const BStr id(L"OT-5101B");
    ASSERT_EQ(object->SetNavigationContext(id.get(), 1), S_OK);
    TKVKanbanDependenciesBoardForm* board = OpenBoard();
    ASSERT_NE(board, nullptr);
    for (const TMessageRequest& message : client.Messages())
    {
        ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
    }

    // The calipers of SO-5101/1: above them the brake assembly and its order line, below them the
    // housing and the housing's casting bought in.
    const TKVBitmapTree& tree = *board->BitmapTree;
    ASSERT_NE(board->OriginNode(), nullptr);
    EXPECT_EQ(board->OriginNode()->IdText(), L"OT-5101B/1");
    EXPECT_EQ(board->OriginNode()->Brush.Color, clSkyBlue);
    EXPECT_EQ(tree.ParentsList(), L"SO-5101/1;OT-5101A/1;");
    EXPECT_EQ(tree.ChildsList(), L"OT-5101C/1;OT-5101S/1;");
    EXPECT_EQ(tree.ParentCount(), 2);
    EXPECT_EQ(board->DataModule()->KanbanIdList, L"OT-5101A,OT-5101B,OT-5101C,OT-5101S");
    EXPECT_EQ(board->DataModule()->SeqNoList, L"1,1,1,1");
    // Nothing changed since the document was made.
    ASSERT_TRUE(PollOnce(*board->DataModule()));
    EXPECT_FALSE(board->DataModule()->Stale());

    // The detail of the brake assembly, opened from this board, shows its own start and due dates
    // (the dependency document's start date is the one of its schedule in force, 17/03).
    board->NavigateToKanbanDetail(L"OT-5101A", 1);
    TKVKanbanDetailBoardForm* detail = OpenBoard<TKVKanbanDetailBoardForm>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->KanbanEdit->Text(), L"OT-5101A/1");
    EXPECT_EQ(detail->StartDateEdit->Text(), DateToStr(EncodeDate(2027, 3, 16)));
    EXPECT_EQ(detail->DueDateEdit->Text(), DateToStr(EncodeDate(2027, 3, 18)));

    // The tree of the order line the user picks: the brake assembly and everything below it.
    ModalHooks hooks;
    hooks.On(L"TKVSelectSODLG",
             [](TForm& prmForm)
             {
                 auto& dialog = static_cast<TKVSelectSODLG&>(prmForm);
                 dialog.SODataset->First();
                 EXPECT_EQ(dialog.OrderId(), L"SO-5101");
                 EXPECT_EQ(dialog.PositionNumber(), 1);
                 dialog.SetModalResult(mrOk);
             });
    board->SelectSOBtnClick(nullptr);
    EXPECT_TRUE(hooks.Unexpected.empty());
    ASSERT_NE(board->OriginNode(), nullptr);
    EXPECT_EQ(board->OriginNode()->IdText(), L"SO-5101/1");
    EXPECT_EQ(tree.ParentsList(), L"");
    const String children = tree.ChildsList();
    EXPECT_EQ(children.rfind(L"OT-5101A/1;", 0), 0u) << StringToUtf8(children);
    for (const wchar_t* kanban : {L"OT-5101B/1;", L"OT-5101C/1;", L"OT-5101D/1;", L"OT-5101S/1;"})
    {
        EXPECT_NE(children.find(kanban), String::npos) << StringToUtf8(kanban);
    }
    EXPECT_EQ(children.find(L"OT-5101E"), String::npos) << "the repair kits are for position 2";
}
} // namespace
