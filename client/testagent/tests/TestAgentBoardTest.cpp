// The agent on a Cell Leader Board of the fake server: a read that follows a drop answers once the
// drop's server call and the reload it causes are done, however long the server takes.
#include "testagent/TestSrvr.h"
#include "testagent/tests/AgentExchange.h"
#include "testsupport/CellLeaderFixture.h"

#include "boards/KVCellLeaderBoard_FRM.h"
#include "vcl/controls/QtControls.h"
#include "vcl/forms/TAgentChannel.h"
#include "vcl/forms/TAgentInput.h"
#include "vcl/forms/TAgentToolBlock.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace AgentProtocol;

namespace
{
// A server call held until the test lets it go (at most a minute, so that a failing test ends).
class Gate
{
public:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
    }
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool AwaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// The board's document after the drop and another user's change: K3 on line 1 where the drop put
// it, and K2 no longer late on line 2.
String ReloadedDocument()
{
    String text = kCellLeaderDocument;
    const String k3 = L"Item=\"ITEM-C\" ScheduledDate=\"\" FlowLine=\"0\" ProductionSequence=\"0\"";
    text.replace(text.find(k3), k3.size(),
                 L"Item=\"ITEM-C\" ScheduledDate=\"2006/03/01\" FlowLine=\"1\" ProductionSequence=\"3\"");
    text.replace(text.find(L"Late=\"1\""), 8, L"Late=\"0\"");
    return text;
}

class AgentOnACellLeaderBoard : public CellLeaderFixture
{
};
} // namespace

TEST_F(AgentOnACellLeaderBoard, AReadAfterADropAnswersOnceTheDropsServerCallAndTheReloadAreDone)
{
    unsetenv("XDG_RUNTIME_DIR");
    std::unique_ptr<TKVCellLeaderBoardForm> board(Forms::Create<TKVCellLeaderBoardForm>(nullptr));
    board->SetBounds(0, 0, 1000, 600);
    board->SetNavigationContext(L"C1", 0, kBoardDay);
    board->Show();
    std::unique_ptr<TFormTstSrvr2> agent(Forms::Create<TFormTstSrvr2>(Application));
    Application->ProcessMessages();
    ASSERT_EQ(board->KVSequencing->ShapeCount(), 1);
    fake->ClearCalls();

    // The server takes the drop, but hands the board's own stamp back: another change came first,
    // so the board reloads.
    Gate gate;
    fake->OnCall(L"ScheduleKanban", [&gate] { gate.Hold(); });
    fake->Answer(L"ScheduleKanban", {{L"prmTimeStamp", ::Variant::Date(kBoardDay)}});
    fake->Answer(L"GenerateCLB", {{L"prmXmlStreamP", ::Variant(ReloadedDocument())}});
    TAgentChannel::HeldHookForTesting() = [&gate] { gate.Open(); };

    // The read, sent while the drop's call is held; the call goes on once the agent held the read.
    TAgentToolBlock block(SharedMemoryNameFor(static_cast<unsigned>(getpid())));
    block.Request("TreeCount");
    const std::string path = agent->EndpointPath();
    std::atomic<bool> read{false};
    AgentAnswer answer;
    int reloads = -1;
    std::thread tool(
        [&]
        {
            if (gate.AwaitEntered())
            {
                answer = ToolExchange(path, MsgGetValue, board->KVSequencing->Handle(), 0);
                reloads = fake->CountOf(L"GenerateCLB");
            }
            gate.Open();
            read = true;
        });

    // K3 dragged from the available kanbans onto line 1, below K1.
    const TKVKanbanNode* k3 = CardOf(*board->KVAvailableExplorer, L"K3");
    const TKVKanbanNode* k1 = CardOf(*board->KVSequencing, L"K1");
    ASSERT_TRUE(k3 != nullptr && k1 != nullptr);
    const QPoint offset = ClientAreaOf(*board->KVSequencing)->mapTo(ControlWidget(*board), QPoint()) -
                          ClientAreaOf(*board->KVAvailableExplorer)->mapTo(ControlWidget(*board), QPoint());
    const QPoint from(k3->CenterX(), k3->CenterY());
    const QPoint to = offset + QPoint(k1->CenterX(), k1->CenterY() + 40);
    const auto input = [&](QPoint prmAt, const char* prmEvent)
    {
        EXPECT_EQ(Exchange(path, MsgInput, board->KVAvailableExplorer->Handle(),
                           InputPointParam(prmAt.x(), prmAt.y()), prmEvent)
                      .Result,
                  1)
            << prmEvent;
    };
    input(from, "press");
    for (int i = 1; i <= 8; ++i)
    {
        input(from + (to - from) * i / 8, "move");
    }
    input(to, "release");
    EXPECT_TRUE(WaitUntil([&] { return read.load(); }));
    tool.join();
    TAgentChannel::HeldHookForTesting() = nullptr;
    fake->OnCall(L"ScheduleKanban", nullptr);

    EXPECT_EQ(fake->CountOf(L"ScheduleKanban"), 1) << "the drop reached the server";
    EXPECT_EQ(answer.Result, 1);
    EXPECT_EQ(block.Text(), "3") << "K1, K3 and K2 of the reloaded board";
    EXPECT_EQ(reloads, 1) << "answered after the reload";
    agent.reset();
}
