#pragma once
// The main window on the fake server, with a small Cell Leader document in the writer's shape
// (CR LF line ends, tab indentation) for the board's data module, dialogs and window, and the cards
// of its controls by kanban.
#include "controls/KVKanbanCard_CMP.h"
#include "controls/KVTree_CMP.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVResources_UNT.h"
#include "program/KVClassFactories_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

inline const TDateTime kBoardDay = EncodeDate(2006, 3, 1);
inline const TDateTime kDocumentStamp = kBoardDay + EncodeTime(14, 5, 9, 0);

// Flow lines 1 and 2; K1 on line 1, K2 late on line 2, K3 available (reason code only), K4 on
// hold with a description and an unknown status, K5 missing attributes (keeps K4's), then an
// element of another name before K6.
inline const String kCellLeaderDocument =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    L"<CLBData CellId=\"C1\" Date=\"2006/03/01\" TimeStamp=\"2006/03/01 14:05:09\">\r\n"
    L"\t<Layout>\r\n"
    L"\t\t<Line No=\"1\" CompCapacity=\"1.5\" CellCapacity=\"16\" NbFlowLine=\"2\"/>\r\n"
    L"\t\t<Line No=\"2\" CompCapacity=\"0.25\" CellCapacity=\"16\" NbFlowLine=\"2\"/>\r\n"
    L"\t</Layout>\r\n"
    L"\t<Kanbans>\r\n"
    L"\t\t<Kanban RemainingQuantity=\"10\" Status=\"20\" DueDate=\"2006/03/03\" KanbanId=\"K1\" SeqNo=\"1\" "
    L"Quantity=\"10\" Item=\"ITEM-A\" ScheduledDate=\"2006/03/01\" FlowLine=\"1\" ProductionSequence=\"2\" "
    L"Duration=\"2\" TimeUnit=\"10\" Type=\"40\" ReasonCode=\"\" ReasonDescription=\"\" OnHold=\"0\" "
    L"Category=\"10\" Late=\"0\"/>\r\n"
    L"\t\t<Kanban RemainingQuantity=\"4\" Status=\"30\" DueDate=\"2006/02/27\" KanbanId=\"K2\" SeqNo=\"2\" "
    L"Quantity=\"8\" Item=\"ITEM-B\" ScheduledDate=\"2006/02/28\" FlowLine=\"2\" ProductionSequence=\"1\" "
    L"Duration=\"90\" TimeUnit=\"20\" Type=\"40\" ReasonCode=\"\" ReasonDescription=\"\" OnHold=\"0\" "
    L"Category=\"20\" Late=\"1\"/>\r\n"
    L"\t\t<Kanban RemainingQuantity=\"5\" Status=\"10\" DueDate=\"\" KanbanId=\"K3\" SeqNo=\"1\" "
    L"Quantity=\"5\" Item=\"ITEM-C\" ScheduledDate=\"\" FlowLine=\"0\" ProductionSequence=\"0\" "
    L"Duration=\"30\" TimeUnit=\"20\" Type=\"20\" ReasonCode=\"R1\" ReasonDescription=\"\" OnHold=\"0\" "
    L"Category=\"10\" Late=\"0\"/>\r\n"
    L"\t\t<Kanban RemainingQuantity=\"3\" Status=\"99\" DueDate=\"2006/03/05\" KanbanId=\"K4\" SeqNo=\"4\" "
    L"Quantity=\"3\" Item=\"ITEM-D\" ScheduledDate=\"\" FlowLine=\"0\" ProductionSequence=\"0\" "
    L"Duration=\"1\" TimeUnit=\"10\" Type=\"30\" ReasonCode=\"R2\" ReasonDescription=\"Waiting &amp; "
    L"&lt;seeing&gt; &quot;x&quot;\" "
    L"OnHold=\"1\" Category=\"30\" Late=\"0\"/>\r\n"
    L"\t\t<Kanban KanbanId=\"K5\" SeqNo=\"5\"/>\r\n"
    L"\t\t<Comment/>\r\n"
    L"\t\t<Kanban KanbanId=\"K6\" SeqNo=\"6\"/>\r\n"
    L"\t</Kanbans>\r\n"
    L"</CLBData>\r\n";

// What a Cell Leader Board needs of the server to open: the server's day and its document.
inline void AnswerCellLeaderBoard(FakeOstrelManager& prmFake)
{
    RegisterKVResources();
    prmFake.Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2006/03/01")}});
    prmFake.Answer(L"GenerateCLB", {{L"prmXmlStreamP", ::Variant(kCellLeaderDocument)}});
}

// The card of that kanban on a board graph control; nullptr when it shows none.
inline TKVKanbanNode* CardOf(TKVTree& prmTree, const String& prmId)
{
    for (int i = 0; i < prmTree.ShapeCount(); ++i)
    {
        auto* card = dynamic_cast<TKVKanbanNode*>(prmTree.Shapes(i));
        if (card != nullptr && card->KanbanId == prmId)
        {
            return card;
        }
    }
    return nullptr;
}

// The folder of this process's cache files under the test's PLANDECK_HOME.
inline std::filesystem::path CacheFolderOf(const TemporaryPlandeckHome& prmHome)
{
    return prmHome.Path() / "cache" / ("KVClient." + std::to_string(::getpid()));
}

inline std::size_t FilesIn(const std::filesystem::path& prmFolder)
{
    if (!std::filesystem::exists(prmFolder))
    {
        return 0;
    }
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(prmFolder), std::filesystem::directory_iterator()));
}

class CellLeaderFixture : public ::testing::Test
{
protected:
    CellLeaderFixture()
    {
        AnswerCellLeaderBoard(*fake.get());
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        fake->Answer(L"GetClientRefreshRate", {{L"prmRefreshRate", ::Variant(int32_t(3))}});
        fake->Answer(L"GetNbFlowLine", {{L"prmNbFlowLine", ::Variant(int32_t(2))}});
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        InstallClientClasses();
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    ~CellLeaderFixture() override
    {
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
    }

    TemporaryPlandeckHome home;
    TemporaryCurrentFolder folder_;
    ScopedCommandLine commandLine_{{L"-Hostname:", L"-User:ann"}};
    ScopedScriptedDialogs dialogs;
    FixedClock clock{kDocumentStamp + EncodeTime(0, 1, 0, 0)};
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
};
