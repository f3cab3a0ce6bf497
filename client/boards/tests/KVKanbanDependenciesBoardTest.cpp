// The Kanban Dependencies Board on the fake server: which tree it asks for, how the document's
// lines become linked cards (sales-order runs between kanbans, loops in the parent ids), late
// marks and colours, the stale check, the refresh button, the persisted orientation and the
// sales-order dialog.
#include "testsupport/BoardPoll.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"

#include "boards/KVKanbanDependenciesBoard_FRM.h"
#include "boards/KVSOSelection_DLG.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVResources_UNT.h"
#include "program/KVClassFactories_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/controls/TButton.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// One Kanban line of a dependency document, in the writer's attribute order.
struct KanbanLine
{
    // The tests give parents negative levels, the kanban asked for 0 and its children positive
    // levels. Order lines take a level of their own.
    int Level = 0;
    const wchar_t* Id = L"K1";
    int Seq = 1;
    const wchar_t* ParentId = L"";
    int ParentSeq = 0;
    // Lateness is judged against the fixture's GetPDDate answer. This default lies after it, so a
    // card is late only when a test gives an earlier due date.
    const wchar_t* Due = L"2026/12/20";
    int Type = 40;
    int Status = 20;
    int OnHold = 0;
    // An empty sales order and a position of 0 leave the kanban without an order line.
    const wchar_t* SalesOrder = L"";
    int Position = 0;
};

// Builds one Kanban element with the attributes in the writer's order. Quantity, dates and item
// are fixed, and the item is "ITEM-" plus the id, so only the fields of KanbanLine vary between
// tests.
String Line(const KanbanLine& k)
{
    return L"\t<Kanban Level=\"" + std::to_wstring(k.Level) + L"\" KanbanId=\"" + k.Id + L"\" SeqNo=\"" +
           std::to_wstring(k.Seq) + L"\" ParentKanbanId=\"" + k.ParentId + L"\" ParentSeqNo=\"" +
           std::to_wstring(k.ParentSeq) + L"\" DueDate=\"" + k.Due +
           L"\" Quantity=\"12.5\" CompletedQuantity=\"0\" StartDate=\"2026/12/14\" Type=\"" +
           std::to_wstring(k.Type) + L"\" Item=\"ITEM-" + k.Id + L"\" Status=\"" + std::to_wstring(k.Status) +
           L"\" OnHold=\"" + std::to_wstring(k.OnHold) + L"\" SalesOrderId=\"" + k.SalesOrder +
           L"\" SalesOrderPriority=\"\" PriorityDescription=\"\" PositionNumber=\"" +
           std::to_wstring(k.Position) + L"\"/>\r\n";
}

// Builds a SalesOrder element. The board treats these as order cards, with the position used as
// their sequence in the parent list.
String OrderLine(int prmLevel, const wchar_t* prmId, int prmPosition)
{
    return L"\t<SalesOrder Level=\"" + std::to_wstring(prmLevel) + L"\" SalesOrderId=\"" + prmId +
           L"\" Position=\"" + std::to_wstring(prmPosition) + L"\" DeliveryDate=\"2026/12/28\"/>\r\n";
}

// Wraps the lines in a root element whose TimeStamp attribute the data module parses into its
// TimeStamp value.
String Document(const String& prmRoot, const String& prmLines)
{
    return L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<" + prmRoot +
           L" TimeStamp=\"2026/12/15 08:30:00\">\r\n" + prmLines + L"</" + prmRoot + L">\r\n";
}

// Renders one call argument for Calls. Strings and 32-bit integers appear as their text. Every
// date appears as "date", so the checks do not depend on the clock. Any other type appears as "?".
String ArgumentText(const ::Variant& prmValue)
{
    switch (prmValue.vt)
    {
    case VT_BSTR:
        return BstrToWide(prmValue.bstrVal);
    case VT_I4:
        return std::to_wstring(prmValue.lVal);
    case VT_DATE:
        return L"date";
    default:
        return L"?";
    }
}

// Reads a whole file into a string. If the file cannot be opened, nothing is read and the result
// is empty.
std::string ReadFile(const std::filesystem::path& prmPath)
{
    std::ifstream in(prmPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DependenciesBoard : public ::testing::Test
{
protected:
    // The fake answers company number, refresh rate and current date before anything starts. The
    // server creator hook is installed before the main window is created, so the window connects
    // to the fake. The board is opened last.
    DependenciesBoard()
    {
        RegisterKVResources();
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        fake->Answer(L"GetClientRefreshRate", {{L"prmRefreshRate", ::Variant(int32_t(2))}});
        fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2026/12/15")}});
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        InstallClientClasses();
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
        Open();
    }
    // Teardown clears the keyboard override so Shift does not leak into later tests. It destroys
    // the board before the main window that holds its boards, and only then removes the creator
    // hook.
    ~DependenciesBoard() override
    {
        SetKeyboardStateForTesting(std::nullopt);
        board.reset();
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
    }

    // The new board is created before reset destroys the previous one, so for a moment both exist.
    void Open() { board.reset(Forms::Create<TKVKanbanDependenciesBoardForm>(nullptr)); }

    // Shorthand for the server methods that return their XML in prmXmlStreamP.
    void Answer(const String& prmMethod, const String& prmDocument)
    {
        fake->Answer(prmMethod, {{L"prmXmlStreamP", ::Variant(prmDocument)}});
    }

    // The calls of the methods that matter here, as "Name(argument,argument)".
    std::vector<String> Calls() const
    {
        std::vector<String> calls;
        for (const FakeOstrelCall& call : fake->Calls())
        {
            // Only these five methods are kept, so the setup calls made when the window and board
            // open never appear in the expected lists.
            if (call.Method == L"GenerateKDB" || call.Method == L"GenerateSODB" ||
                call.Method == L"KanbanNeedRefresh" || call.Method == L"ForceNetListRefresh" ||
                call.Method == L"GetAllSalesOrders")
            {
                String text = call.Method + L"(";
                for (size_t i = 0; i < call.Arguments.size(); ++i)
                {
                    // Arguments are joined with commas and no spaces, for example
                    // "GenerateKDB(K1,1)".
                    text += (i == 0 ? L"" : L",") + ArgumentText(call.Arguments[i]);
                }
                calls.push_back(text + L")");
            }
        }
        return calls;
    }

    // Returns the first shape that is a TKVBitmapNode with the given code, or nullptr. Order-line
    // cards are found by their order id, for example "SOP".
    TKVBitmapNode* Card(const String& prmCode) const
    {
        for (int i = 0; i < board->BitmapTree->ShapeCount(); ++i)
        {
            auto* card = dynamic_cast<TKVBitmapNode*>(board->BitmapTree->Shapes(i));
            if (card != nullptr && card->Code() == prmCode)
            {
                return card;
            }
        }
        return nullptr;
    }

    TemporaryPlandeckHome home_;
    // The current folder is redirected to a temporary one, which is where the first test reads
    // PDClient.log.
    TemporaryCurrentFolder folder_;
    ScopedCommandLine commandLine_{{L"-Hostname:", L"-User:ann", L"/Trace"}};
    ScopedScriptedDialogs dialogs;
    // Initialised as a member, so the fake already exists when the constructor body registers its
    // answers.
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
    std::unique_ptr<TKVKanbanDependenciesBoardForm> board;
};

// The kanban K with its parent P, each made for its own sales-order line, and K's child D, as the
// server writes them: P, P's order line, K's order line, K, D.
const String ParentsWithOrders = Document(
    L"KDBData",
    Line({.Level = -1, .Id = L"P", .SalesOrder = L"SOP", .Position = 1}) + OrderLine(-2, L"SOP", 1) +
        OrderLine(-1, L"SOK", 1) +
        Line(
            {.Level = 0, .Id = L"K", .ParentId = L"P", .ParentSeq = 1, .SalesOrder = L"SOK", .Position = 1}) +
        Line({.Level = 1, .Id = L"D", .ParentId = L"K", .ParentSeq = 1}));
} // namespace

TEST_F(DependenciesBoard, OnlyAKanbanWithIdAndNonNegativeSequenceIsAskedFor)
{
    // Opening the board asks the server for nothing.
    EXPECT_TRUE(Calls().empty()) << "the board opens empty";
    Answer(L"GenerateKDB", Document(L"KDBData", Line({})));
    // An empty id, or a sequence of -1, is ignored without any server call and leaves the tree
    // empty.
    board->SetNavigationContext(L"", 1);
    board->SetNavigationContext(L"K1", -1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(board->BitmapTree->ShapeCount(), 0);

    // A sequence of 0 counts as non-negative, so both this call and the one with 1 reach the
    // server.
    board->SetNavigationContext(L"K1", 0);
    board->SetNavigationContext(L"K1", 1);
    EXPECT_EQ(Calls(), (std::vector<String>{L"GenerateKDB(K1,0)", L"GenerateKDB(K1,1)"}));
    EXPECT_EQ(board->DataModule()->Mode, TKVKanbanDependenciesBoardDataModule::KanbanMode);
    // The cached copy is named after the document's root, with the prefix "KDBData.".
    const std::filesystem::path cache(board->DataModule()->CacheFileName());
    EXPECT_EQ(cache.filename().string().rfind("KDBData.", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(cache));
    // The root's TimeStamp attribute is decoded into a date plus a time of day.
    EXPECT_EQ(board->DataModule()->TimeStamp, EncodeDate(2026, 12, 15) + EncodeTime(8, 30, 0, 0));

    // The trace must contain the data module's begin, loadXML and end markers and the form's
    // RefreshTree steps.
    const std::string trace = ReadFile(folder_.Path() / "PDClient.log");
    for (const char* line : {"Begin - TKVKanbanDependenciesBoardDataModule.StartService",
                             "TKVKanbanDependenciesBoardDataModule.StartService.loadXML",
                             "End  - TKVKanbanDependenciesBoardDataModule.StartService",
                             "TKVKanbanDependenciesBoardForm.RefreshTree.DoConnectToParent",
                             "End   - TKVKanbanDependenciesBoardForm.RefreshTree"})
    {
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    }

    // Closing the board deletes its copy.
    board.reset();
    // Destroying the board deletes its cached document.
    EXPECT_FALSE(std::filesystem::exists(cache));
}

TEST_F(DependenciesBoard, KanbansAfterSeveralSalesOrderLinesAreKeptWithTheirSubtree)
{
    // In document order, P is followed by two order lines, SOP and SOK, before K. The loader has
    // to pass over both to link K to P.
    Answer(L"GenerateKDB", ParentsWithOrders);
    board->SetNavigationContext(L"K", 1);
    ASSERT_NE(Card(L"K"), nullptr) << "the walk passes over both order lines";
    ASSERT_NE(Card(L"D"), nullptr);
    EXPECT_EQ(board->OriginNode(), Card(L"K"));
    EXPECT_EQ(Card(L"K")->Parent(), Card(L"P"));
    // P hangs under its own order line, which becomes the root, so the parent list reads
    // "SOP/1;P/1;".
    EXPECT_EQ(Card(L"P")->Parent(), Card(L"SOP"));
    EXPECT_EQ(board->BitmapTree->Root, Card(L"SOP"));
    EXPECT_EQ(board->BitmapTree->ParentsList(), L"SOP/1;P/1;");
    EXPECT_EQ(board->BitmapTree->ChildsList(), L"D/1;");
    // The id and sequence lists hold kanbans only, in document order, and leave out order lines.
    EXPECT_EQ(board->DataModule()->KanbanIdList, L"P,K,D");
    EXPECT_EQ(board->DataModule()->SeqNoList, L"1,1,1");
}

TEST_F(DependenciesBoard, ParentIdsThatLoopStillLoadAndDraw)
{
    // A and B name each other as parents, and S names itself.
    Answer(L"GenerateKDB",
           Document(L"KDBData", Line({.Level = 0, .Id = L"A", .ParentId = L"B", .ParentSeq = 1}) +
                                    Line({.Level = 1, .Id = L"B", .ParentId = L"A", .ParentSeq = 1}) +
                                    Line({.Level = 1, .Id = L"S", .ParentId = L"S", .ParentSeq = 1})));
    board->SetNavigationContext(L"A", 1);
    // The loop is broken at the kanban asked for: B becomes A's child and A keeps no parent. S is
    // left unattached and so does not appear among the children.
    EXPECT_EQ(Card(L"B")->Parent(), Card(L"A"));
    EXPECT_EQ(Card(L"A")->Parent(), nullptr);
    EXPECT_EQ(Card(L"S")->Parent(), nullptr);
    EXPECT_EQ(board->BitmapTree->ChildsList(), L"B/1;");
    // Showing and repainting proves that the looped tree still draws. The grab is kept as a test
    // artifact.
    board->Show();
    board->BitmapTree->Repaint();
    GrabToArtifactPng(*board, "dependencies-loop.png");
}

TEST_F(DependenciesBoard, SalesOrderTreeHangsKanbansUnderTheirOrderLine)
{
    // The writer's example: two production kanbans with a supplier child each, and a supplier
    // kanban of the order itself.
    Answer(L"GetAllSalesOrders",
           L"<GetAllSalesData>\r\n\t<SalesOrder OrderId=\"SO1\" PositionNumber=\"1\"/>\r\n"
           L"\t<SalesOrder OrderId=\"SO7\" PositionNumber=\"2\"/>\r\n</GetAllSalesData>\r\n");
    Answer(L"GenerateSODB",
           Document(L"SODBData",
                    OrderLine(0, L"SO7", 2) +
                        Line({.Level = 1, .Id = L"K1", .SalesOrder = L"SO7", .Position = 2}) +
                        Line({.Level = 2, .Id = L"S1", .ParentId = L"K1", .ParentSeq = 1, .Type = 20}) +
                        Line({.Level = 1, .Id = L"K2", .SalesOrder = L"SO7", .Position = 2}) +
                        Line({.Level = 2, .Id = L"S2", .ParentId = L"K2", .ParentSeq = 1, .Type = 20}) +
                        Line({.Level = 1, .Id = L"S3", .Type = 20, .SalesOrder = L"SO7", .Position = 2})));
    // The hook lists every row of the dialog's dataset, then moves to the last row, SO7/2, and
    // confirms it.
    ModalHooks hooks;
    std::vector<String> rows;
    hooks.On(L"TKVSelectSODLG",
             [&](TForm& prmForm)
             {
                 auto& dialog = static_cast<TKVSelectSODLG&>(prmForm);
                 EXPECT_EQ(dialog.Caption(), L"Sales order selection");
                 for (dialog.SODataset->First(); !dialog.SODataset->Eof(); dialog.SODataset->Next())
                 {
                     rows.push_back(dialog.OrderId() + L"/" + std::to_wstring(dialog.PositionNumber()));
                 }
                 dialog.SODataset->Last();
                 dialog.SetModalResult(mrOk);
             });
    board->SelectSOBtnClick(nullptr);
    // No modal form other than the hooked one was shown.
    EXPECT_TRUE(hooks.Unexpected.empty());
    EXPECT_EQ(rows, (std::vector<String>{L"SO1/1", L"SO7/2"}));
    // The choice is sent as the order id and position, here SO7 and 2.
    EXPECT_EQ(Calls(), (std::vector<String>{L"GetAllSalesOrders()", L"GenerateSODB(SO7,2)"}));
    EXPECT_EQ(board->DataModule()->Mode, TKVKanbanDependenciesBoardDataModule::SalesOrderMode);
    // The cache name keeps the "KDBData." prefix even though this document's root is SODBData.
    EXPECT_EQ(
        std::filesystem::path(board->DataModule()->CacheFileName()).filename().string().rfind("KDBData.", 0),
        0u);
    EXPECT_EQ(board->OriginNode(), Card(L"SO7"));
    // The order card is the origin. Its descendants are listed in document order, with S3 hanging
    // directly under the order.
    EXPECT_EQ(board->BitmapTree->ChildsList(), L"K1/1;S1/1;K2/1;S2/1;S3/1;");
    EXPECT_EQ(board->DataModule()->KanbanIdList, L"K1,S1,K2,S2,S3");
}

TEST_F(DependenciesBoard, CardsAreColouredByLevelAndMarkedLateOrOnHold)
{
    Answer(
        L"GenerateKDB",
        Document(
            L"KDBData",
            Line({.Level = -1, .Id = L"PAST", .Due = L"2026/12/10"}) +
                Line({.Level = 0, .Id = L"O", .ParentId = L"PAST", .ParentSeq = 1}) +
                Line({.Level = 1,
                      .Id = L"DONE",
                      .ParentId = L"O",
                      .ParentSeq = 1,
                      .Due = L"2026/12/10",
                      .Status = 40}) +
                Line({.Level = 1, .Id = L"HELD", .ParentId = L"O", .ParentSeq = 1, .OnHold = 1}) +
                Line({.Level = 1, .Id = L"TODAY", .ParentId = L"O", .ParentSeq = 1, .Due = L"2026/12/15"})));
    board->SetNavigationContext(L"O", 1);
    struct Expected
    {
        const wchar_t* Code;
        bool Late;
        TColor Colour;
    };
    // PAST lies on the parent side (level -1), giving clInfoBk, and its due date has passed, so it
    // is late. The origin O is clSkyBlue and the children are clWhite. DONE is overdue but
    // completed, so it is not late. HELD is on hold and counts as late. TODAY is due on the
    // current date and is not late.
    for (const Expected& e : {Expected{L"PAST", true, clInfoBk}, Expected{L"O", false, clSkyBlue},
                              Expected{L"DONE", false, clWhite}, Expected{L"HELD", true, clWhite},
                              Expected{L"TODAY", false, clWhite}})
    {
        const TKVBitmapNode* card = Card(e.Code);
        ASSERT_NE(card, nullptr) << e.Code;
        EXPECT_EQ(card->Late, e.Late) << e.Code;
        EXPECT_EQ(card->Brush.Color, e.Colour) << e.Code;
    }
    EXPECT_EQ(Card(L"DONE")->Status, kvksCompleted);
    EXPECT_EQ(Card(L"O")->Kind, kvkkProductionOneTime);
}

TEST_F(DependenciesBoard, StaleCheckSendsTheKanbansShownAndStopsOnceStale)
{
    Answer(L"GenerateKDB",
           Document(L"KDBData",
                    Line({.Id = L"K1"}) +
                        Line({.Level = 1, .Id = L"K2", .Seq = 3, .ParentId = L"K1", .ParentSeq = 1})));
    board->SetNavigationContext(L"K1", 1);
    TKVKanbanDependenciesBoardDataModule& module = *board->DataModule();
    EXPECT_TRUE(module.NeedRefreshCheckTimer->Enabled());
    // The refresh rate of 2 from the fixture becomes a 2000 ms timer once a tree is loaded.
    EXPECT_EQ(module.NeedRefreshCheckTimer->Interval(), 2000u);
    // Clearing the recorded calls leaves only the polls in the check below.
    fake->ClearCalls();

    // A failing poll counts as "not changed" and shows nothing.
    fake->Fail(L"KanbanNeedRefresh", static_cast<HRESULT>(0x80004005u));
    ASSERT_TRUE(PollOnce(module));
    EXPECT_FALSE(board->IsRefreshFlashing());
    EXPECT_TRUE(dialogs.Messages().empty());
    fake->Succeed(L"KanbanNeedRefresh");
    // A result of 1 marks the tree stale and makes the refresh button flash.
    fake->Answer(L"KanbanNeedRefresh", {{L"prmResP", ::Variant(int32_t(1))}});
    ASSERT_TRUE(PollOnce(module));
    EXPECT_TRUE(module.Stale());
    EXPECT_TRUE(board->IsRefreshFlashing());
    ASSERT_TRUE(PollOnce(module));
    // The arguments carry the ids shown (K1, K2), their sequences (1, 3) and a date, as
    // ArgumentText renders them.
    EXPECT_EQ(Calls(), (std::vector<String>{L"KanbanNeedRefresh(K1,K2,1,3,date)",
                                            L"KanbanNeedRefresh(K1,K2,1,3,date)"}));

    // A new load is fresh again.
    board->RefreshBtnClick(nullptr);
    // Reloading the tree clears the stale mark and stops the flashing.
    EXPECT_FALSE(module.Stale());
    EXPECT_FALSE(board->IsRefreshFlashing());
}

TEST_F(DependenciesBoard, RefreshButtonAsksTheServerUnlessOnlyTheTreeIsStale)
{
    struct Case
    {
        bool Loaded;
        bool Stale;
        bool Shift;
        std::vector<String> Expected;
    };
    // Without a tree, only the net list is refreshed. A fresh tree is refreshed on the server and
    // then reloaded. A stale tree is only reloaded, unless Shift is held, in which case the server
    // refresh runs as well.
    const std::vector<Case> cases = {
        {false, false, false, {L"ForceNetListRefresh()"}},
        {true, false, false, {L"ForceNetListRefresh()", L"GenerateKDB(K1,1)"}},
        {true, true, false, {L"GenerateKDB(K1,1)"}},
        {true, true, true, {L"ForceNetListRefresh()", L"GenerateKDB(K1,1)"}},
    };
    Answer(L"GenerateKDB", Document(L"KDBData", Line({})));
    for (const Case& c : cases)
    {
        // Each case starts with a new board, so the stale state of the previous case does not
        // carry over.
        Open();
        if (c.Loaded)
        {
            board->SetNavigationContext(L"K1", 1);
        }
        // The poll before the click sets the stale state this case needs.
        fake->Answer(L"KanbanNeedRefresh", {{L"prmResP", ::Variant(int32_t(c.Stale ? 1 : 0))}});
        ASSERT_TRUE(PollOnce(*board->DataModule()));
        // Overrides the keyboard state, so the button reads Shift as held or not.
        SetKeyboardStateForTesting(c.Shift ? TShiftState{ssShift} : TShiftState{});
        fake->ClearCalls();
        board->RefreshBtnClick(nullptr);
        EXPECT_EQ(Calls(), c.Expected) << c.Loaded << c.Stale << c.Shift;
    }
}

TEST_F(DependenciesBoard, OrientationAndAlignmentButtonsFollowTheTreeAndComeBackOnReopening)
{
    // A first start: left to right, parents level with their first child.
    EXPECT_EQ(board->BitmapTree->TreeOrientation(), kvtoLeftRight);
    EXPECT_EQ(board->BitmapTree->CellAlignment(), taLeftJustify);
    EXPECT_TRUE(board->LeftRightSpeedButton->Down());
    EXPECT_TRUE(board->LeftRightPanel->Visible());
    EXPECT_FALSE(board->TopBottomPanel->Visible());
    EXPECT_TRUE(board->AlignTopButton->Down());

    board->TopDownSpeedButtonClick(nullptr);
    board->AlignRightSpeedButtonClick(nullptr);
    // RefreshAlignmentButtons brings the visibility and pressed state of the alignment buttons in
    // line with the tree's new orientation.
    board->RefreshAlignmentButtons();
    EXPECT_TRUE(board->TopDownSpeedButton->Down());
    EXPECT_FALSE(board->LeftRightSpeedButton->Down());
    EXPECT_TRUE(board->TopBottomPanel->Visible());
    EXPECT_FALSE(board->LeftRightPanel->Visible());
    // Top-to-bottom shows the horizontal alignment buttons and hides the vertical ones.
    for (TSpeedButton* shown :
         {board->AlignLeftSpeedButton, board->AlignHCenterSpeedButton, board->AlignRightSpeedButton})
    {
        EXPECT_TRUE(shown->Visible()) << shown->Name();
    }
    for (TSpeedButton* hidden :
         {board->AlignTopButton, board->AlignVCenterSpeedButton, board->AlignBottomSpeedButton})
    {
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    }
    EXPECT_TRUE(board->AlignRightSpeedButton->Down());
    EXPECT_FALSE(board->AlignLeftSpeedButton->Down());

    // After a successful CloseQuery, reopening the board restores the orientation and alignment
    // chosen here.
    ASSERT_TRUE(board->CloseQuery());
    Open();
    EXPECT_EQ(board->BitmapTree->TreeOrientation(), kvtoTopBottom);
    EXPECT_EQ(board->BitmapTree->CellAlignment(), taRightJustify);
    EXPECT_TRUE(board->TopDownSpeedButton->Down());
    EXPECT_TRUE(board->AlignRightSpeedButton->Down());
}

TEST_F(DependenciesBoard, ServerErrorsReachTheCallerInTheClientsWordsWithTheTreeCleared)
{
    Answer(L"GenerateKDB", Document(L"KDBData", Line({})));
    board->SetNavigationContext(L"K1", 1);
    ErrorDetails info;
    info.description = L"K100:3";
    // The fake fails with a fixed error code and the description "K100:3".
    fake->Fail(L"GenerateKDB", static_cast<HRESULT>(0x800C0105u), info);
    try
    {
        board->SetNavigationContext(L"K100", 3);
        FAIL() << "no exception";
    }
    catch (const EOleException& e)
    {
        // The message reaches the caller beginning with "Error: ", and the error code is
        // unchanged.
        EXPECT_EQ(e.Message().rfind(L"Error: ", 0), 0u) << e.Message();
        EXPECT_EQ(static_cast<uint32_t>(e.ErrorCode), 0x800C0105u);
    }
    // The failure also removes the K1 tree that was loaded before it, leaving no cards and no
    // origin.
    EXPECT_EQ(board->BitmapTree->ShapeCount(), 0);
    EXPECT_EQ(board->OriginNode(), nullptr);

    fake->Succeed(L"GenerateKDB");
    // A truncated document throws a parse exception, and the tree stays empty.
    Answer(L"GenerateKDB", L"<KDBData TimeStamp=\"2026/12/15 08:30:00\"><Kanban");
    EXPECT_THROW(board->SetNavigationContext(L"K1", 1), Exception);
    EXPECT_EQ(board->BitmapTree->ShapeCount(), 0);
}

TEST_F(DependenciesBoard, KanbanDetailsOpenForKanbanCardsOnly)
{
    Answer(L"GenerateKDB", ParentsWithOrders);
    board->SetNavigationContext(L"K", 1);
    // With the order card selected, the detail action is disabled. With a kanban card selected, it
    // is enabled.
    board->BitmapTree->Select(Card(L"SOP"), false);
    board->ViewKanbanDetailActionUpdate(nullptr);
    EXPECT_FALSE(board->ViewKanbanDetailAction->Enabled());
    board->BitmapTree->Select(Card(L"K"), false);
    board->ViewKanbanDetailActionUpdate(nullptr);
    EXPECT_TRUE(board->ViewKanbanDetailAction->Enabled());
    board->ViewKanbanDetailActionExecute(nullptr);
    // Executing the action opens a detail board, which reports itself as visible through its COM
    // interface.
    ASSERT_TRUE(board->DetailBoard());
    int16_t visible = 0;
    ASSERT_EQ(board->DetailBoard()->get_Visible(&visible), S_OK);
    EXPECT_NE(visible, 0);

    // The detail board is one of the main window's open boards and outlives this window.
    board.reset();
    // After this board is destroyed, the main window still holds exactly one non-null board: the
    // detail board.
    const auto held = std::count_if(mainWindow->OpenBoards.begin(), mainWindow->OpenBoards.end(),
                                    [](const ComPtr<IKVBase>& prmBoard) { return bool(prmBoard); });
    EXPECT_EQ(held, 1);
}

TEST_F(DependenciesBoard, SalesOrderDialogWithoutOrdersCannotBeConfirmed)
{
    Answer(L"GetAllSalesOrders", L"<GetAllSalesData>\r\n</GetAllSalesData>\r\n");
    std::unique_ptr<TKVSelectSODLG> dialog(
        Forms::Create<TKVSelectSODLG>(nullptr, String(L"Sales order selection")));
    // With no orders, OK is disabled. The dialog's cached copy, prefixed "SOData.", exists until
    // the dialog is destroyed.
    EXPECT_FALSE(dialog->ButtonOf(mbOK)->Enabled());
    const std::filesystem::path cache(dialog->CacheFileName());
    EXPECT_EQ(cache.filename().string().rfind("SOData.", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(cache));
    dialog.reset();
    EXPECT_FALSE(std::filesystem::exists(cache));

    ErrorDetails info;
    info.description = L"lock";
    fake->Fail(L"GetAllSalesOrders", static_cast<HRESULT>(0x800C0117u), info);
    // A failure of GetAllSalesOrders propagates out of the button handler, and no order tree is
    // requested.
    EXPECT_THROW(board->SelectSOBtnClick(nullptr), EOleException);
    EXPECT_EQ(fake->CountOf(L"GenerateSODB"), 0);
}

TEST_F(DependenciesBoard, ContextHelpOverACardNamesItsKind)
{
    Answer(L"GenerateKDB", ParentsWithOrders);
    board->SetNavigationContext(L"K", 1);
    board->Show();
    // The tree must be showing before Organize lays out the cards, so that X0 and Y0 are valid
    // screen positions.
    ASSERT_TRUE(WaitUntil([&] { return board->BitmapTree->Showing(); }));
    board->BitmapTree->Organize();
    auto helpAt = [&](int prmX, int prmY)
    { return board->GetHelpContextAtPos(board.get(), board->BitmapTree->ClientToScreen(Point(prmX, prmY))); };
    const TKVBitmapNode* kanban = Card(L"K");
    String expected;
    // The expected keyword comes from the same helper the board uses, given the card's status,
    // kind and late mark. It is asserted non-empty so that the comparison proves something.
    GetKanbanHelpKeyword(kanban->Status, kanban->Kind, kvrtNotApplicable, expected, kanban->Late, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(helpAt(kanban->X0 + 5, kanban->Y0 + 5), expected);
    const TKVBitmapNode* order = Card(L"SOP");
    // Points are taken 5 pixels inside each card's corner. An order card gives no help keyword.
    EXPECT_EQ(helpAt(order->X0 + 5, order->Y0 + 5), L"") << "a sales order has no card help";
    // Near the tree's bottom-right corner, where this layout puts no card, the help falls back to
    // "^graph".
    EXPECT_EQ(helpAt(board->BitmapTree->Width() - 5, board->BitmapTree->Height() - 5), L"^graph");
}
