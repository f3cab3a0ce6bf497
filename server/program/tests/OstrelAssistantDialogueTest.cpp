// One scheduler-assistant dialogue with the real server on the demo plant, through the remoting
// layer: a move that overfills the day is asked about, answered and written to the board.
#include "program/tests/ServerFixture.h"

#include "com/Bstr.h"

TEST_F(ServerTest, AMoveThatOverfillsItsDayIsAskedAboutAndMadeOnTheAnswer)
{
    Register();
    UseDemoPlant();
    ComPtr<IOstrelManager> manager = Activate();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Connect(manager), S_OK);

    const BStr id(L"OT-5102A");
    const BStr seqNo(L"1");
    VARIANT stamp{};
    int32_t handle = 0;
    ASSERT_EQ(
        manager->ChangeKanbanScheduledDate(id.get(), seqNo.get(), DateVariant(2027, 3, 23), &handle, stamp),
        S_OK);
    ASSERT_TRUE(AwaitDXStatus(manager, handle, 0));
    BStr request;
    ASSERT_EQ(manager->GetDXRequest(handle, request.Out()), S_OK);
    EXPECT_NE(request.ToWide().find(L"<Message MsgID=\"12119\" Level=\"1\""), std::wstring::npos)
        << BstrToUtf8(request.get());
    BStr early;
    EXPECT_EQ(manager->GetDXResult(handle, early.Out()), E_FAIL) << "the request waits for its answer";

    ASSERT_EQ(manager->SetDXResponse(handle, 1), S_OK);
    ASSERT_TRUE(AwaitDXStatus(manager, handle, 2));
    BStr result;
    ASSERT_EQ(manager->GetDXResult(handle, result.Out()), S_OK);
    EXPECT_EQ(result.ToWide(), L"");

    const BStr cell(L"ASM-1");
    BStr board;
    ASSERT_EQ(manager->GeneratePLB(cell.get(), DateVariant(2027, 3, 23), 1, board.Out()), S_OK);
    EXPECT_NE(board.ToWide().find(L"KanbanId=\"OT-5102A\" SeqNo=\"1\""), std::wstring::npos);
    EXPECT_EQ(board.ToWide().find(L"ScheduledDate=\"2027/03/22\""), std::wstring::npos);
}
