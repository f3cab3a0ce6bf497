// Each board left alone on the demo plant: once it has been drawn, the event loop turns with no
// input and paints nothing more, whatever the number of turns; the clock pane's tick repaints the
// clock pane alone. A paint that asks for the next one shows here as paints growing with the turns.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVKanbanDetailBoard_FRM.h"
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVData_FRM.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"

#include "com/Bstr.h"
#include "com/Variant.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Turns of the event loop: each handles what is waiting and returns at once.
constexpr int Turns = 50;

void Turn(int prmTurns)
{
    for (int i = 0; i < prmTurns; ++i)
    {
        Application->ProcessMessages();
    }
}

TForm* OpenBoardForm()
{
    for (TKVAutoObject* object : *GComObjects)
    {
        if (dynamic_cast<TKVClientForm*>(object->GetForm()) == nullptr && object->GetForm() != nullptr)
        {
            return object->GetForm();
        }
    }
    return nullptr;
}

// Opens a board of a kanban through the client's application object, as another board does; the
// board lives while its object is held.
template <class Board>
ComPtr<IKVBase> OpenKanbanBoard(TKVClientForm& prmMain, HRESULT (IKVPlandeck::*prmCreate)(VARIANT*))
{
    ::Variant created;
    EXPECT_EQ((prmMain.ApplicationObject.get()->*prmCreate)(created.Out()), S_OK);
    const ComPtr<Board> object = InterfaceFromVariant<Board>(created);
    const BStr id(L"OT-5101A");
    EXPECT_TRUE(object && object->SetNavigationContext(id.get(), 1) == S_OK);
    return InterfaceFromVariant<IKVBase>(created);
}

struct IdleBoard
{
    const char* Name;
    std::vector<String> Parameters;
    std::function<ComPtr<IKVBase>(TKVClientForm&)> Open;
};

void PrintTo(const IdleBoard& prmBoard, std::ostream* prmOut)
{
    *prmOut << prmBoard.Name;
}

class IdleBoardPaints : public ::testing::TestWithParam<IdleBoard>
{
};

TEST_P(IdleBoardPaints, StopOnceDrawnAndTheClockRepaintsItselfAlone)
{
    RegisterKVResources();
    DemoClient client(GetParam().Parameters);
    TKVClientForm& main = client.Main();
    main.Show();
    const ComPtr<IKVBase> opened = GetParam().Open ? GetParam().Open(main) : ComPtr<IKVBase>();
    TForm* board = OpenBoardForm();
    const bool mainAlone = GetParam().Open == nullptr && GetParam().Parameters.size() == 3;
    if (!mainAlone)
    {
        ASSERT_NE(board, nullptr);
        board->Show();
    }
    for (const TMessageRequest& message : client.Messages())
    {
        ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
    }
    // What the opening started (the posted reloads, the first drawing) runs its course.
    Turn(Turns);

    PaintCounter paints;
    Turn(Turns);
    EXPECT_EQ(paints.Total(), 0) << "in " << Turns << " turns: " << paints.Summary();
    paints.Reset();
    Turn(4 * Turns);
    EXPECT_EQ(paints.Total(), 0) << "in " << 4 * Turns << " turns: " << paints.Summary();

    // The clock pane shows a new day: that pane paints, once a tick, and nothing else does.
    auto* data = dynamic_cast<TKVDataForm*>(board);
    if (data == nullptr)
    {
        return;
    }
    FixedClock clock(EncodeDate(2027, 3, 18));
    constexpr int Ticks = 5;
    paints.Reset();
    for (int tick = 0; tick < Ticks; ++tick)
    {
        clock.Set(EncodeDate(2027, 3, 18) + tick);
        data->ClockStatus->UpdateTime();
        Turn(Turns);
    }
    EXPECT_EQ(paints.Of(*data->ClockStatus), Ticks) << paints.Summary();
    EXPECT_EQ(paints.Total(), Ticks) << paints.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    DemoPlant, IdleBoardPaints,
    ::testing::Values(
        IdleBoard{"MainWindow", {L"-Hostname:", L"-User:demo", L"-Access:111"}, nullptr},
        IdleBoard{
            "CellLeaderBoard",
            {L"-Hostname:", L"-User:demo", L"-Access:111", L"-Start:1", L"-Cell:ASM-1", L"-Date:17032027"},
            nullptr},
        IdleBoard{"KanbanStatusBoard", {L"-Hostname:", L"-User:demo", L"-Access:111", L"-Start:2"}, nullptr},
        IdleBoard{"ProductionLevelingBoard",
                  {L"-Hostname:", L"-User:demo", L"-Access:111", L"-Start:3", L"-Cell:ASM-1",
                   L"-Date:17032027", L"-Horizon:7"},
                  nullptr},
        IdleBoard{"KanbanDetailBoard",
                  {L"-Hostname:", L"-User:demo", L"-Access:111"},
                  [](TKVClientForm& prmMain) {
                      return OpenKanbanBoard<IKVKanbanDetail>(prmMain, &IKVPlandeck::CreateKanbanDetailBoard);
                  }},
        IdleBoard{"KanbanDependenciesBoard",
                  {L"-Hostname:", L"-User:demo", L"-Access:111"},
                  [](TKVClientForm& prmMain) {
                      return OpenKanbanBoard<IKVKanbanDependencies>(
                          prmMain, &IKVPlandeck::CreateKanbanDependenciesBoard);
                  }}),
    [](const ::testing::TestParamInfo<IdleBoard>& prmInfo) { return std::string(prmInfo.param.Name); });

} // namespace
