// The Kanban Status Board: the server arguments of each filter, the walk over loops and kanbans
// with values carried between elements, the stale check, the filter dialog's lists and search,
// and the window's lines, grid, views, filters and commands.
#include "testsupport/BoardPoll.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"

#include "boards/KVCategories_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVKanbanStatusBoard_DM.h"
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "boards/KVSupplierCellSelection_DLG.h"
#include "boards/KVSupplierCellSelection_DM.h"
#include "com/Bstr.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/SysExceptions.h"

#include "program/KVClassFactories_UNT.h"
#include "vcl/graphics/TCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <functional>

namespace
{
// Any variant that is not a BSTR gives a marker text, so a wrong argument type shows up in the
// failed comparison.
String TextOf(const ::Variant& prmValue)
{
    return prmValue.vt == VT_BSTR ? BstrToWide(prmValue.bstrVal) : L"<not a text>";
}

// Any variant that is not a 32-bit integer gives -999, a value no expected argument uses.
int IntOf(const ::Variant& prmValue)
{
    return prmValue.vt == VT_I4 ? prmValue.lVal : -999;
}

// CR LF line ends and tab indentation, as the server writes them.
const wchar_t* const StatusDocument =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
    L"\t<KanbanLoop PointOfOriginCode=\"S1\" Type=\"1\">\r\n"
    L"\t\t<Item code=\"I1\" description=\"Bolt\" partnumber=\"P-1\"/>\r\n"
    L"\t\t<Warehouse code=\"W1\"/>\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban Type=\"10\" Status=\"50\" KanbanId=\"K1\" SeqNo=\"1\" Quantity=\"1234.5\" "
    L"AvailableQuantity=\"3\" AcknowledgedQuantity=\"4\" ReasonCode=\"R1\" ReasonDescription=\"\" "
    L"ReleaseDate=\"2026/12/01 07:30:00\" DueDate=\"2026/12/20\" Category=\"20\" PONumber=\"PO1\" "
    L"POPosition=\"2\"/>\r\n"
    L"\t\t\t<Kanban Type=\"99\" Status=\"10\" KanbanId=\"K2\" SeqNo=\"2\" ReasonCode=\"R2\" "
    L"ReasonDescription=\"Waiting\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</KanbanLoop>\r\n"
    L"\t<KanbanLoop PointOfOriginCode=\"C1\" Type=\"0\">\r\n"
    L"\t\t<Item code=\"I2\" description=\"Nut\" partnumber=\"\"/>\r\n"
    L"\t\t<Warehouse code=\"W2\"/>\r\n"
    L"\t\t<KanbanList>\r\n"
    L"\t\t\t<Kanban Type=\"30\" Status=\"20\" KanbanId=\"K3\" SeqNo=\"1\" OnHold=\"1\"/>\r\n"
    L"\t\t</KanbanList>\r\n"
    L"\t</KanbanLoop>\r\n"
    L"</KSBData>\r\n";

// The main window on the fake server, which answers the status document.
class StatusDataTest : public ::testing::Test
{
protected:
    // The server creator hook must be in place before the main window is created, because the
    // window gets its server from it. The refresh rate of 5 is expected to become a 5000 ms check
    // interval.
    StatusDataTest()
    {
        RegisterKVResources();
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        fake->Answer(L"GetClientRefreshRate", {{L"prmRefreshRate", ::Variant(int32_t(5))}});
        fake->Answer(L"GenerateKSB", {{L"prmXmlStreamP", ::Variant(StatusDocument)}});
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        InstallClientClasses();
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    ~StatusDataTest() override
    {
        // The main window is freed before the creator hook is cleared.
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
    }

    std::unique_ptr<TKVKanbanStatusDataModule> Module()
    {
        // Each call makes a new data module with no owner, which the caller frees.
        return std::unique_ptr<TKVKanbanStatusDataModule>(Forms::Create<TKVKanbanStatusDataModule>(nullptr));
    }

    TemporaryPlandeckHome home_;
    // The command line gives an empty host name and the user ann.
    ScopedCommandLine commandLine_{std::vector<String>{L"-Hostname:", L"-User:ann"}};
    ScopedScriptedDialogs dialogs;
    // fake is declared before mainWindow, so it exists when the constructor body hands its
    // interface to the window.
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
};

// Prod and Supp hold quoted lists such as 'S1','S2', and the PD fields hold the same codes
// unquoted. The other fields are the expected GenerateKSB arguments 2 and 3 and KSBNeedRefresh
// arguments 0, 1 and 3.
struct FilterCase
{
    const wchar_t* Prod;
    const wchar_t* ProdPD;
    const wchar_t* Supp;
    const wchar_t* SuppPD;
    const wchar_t* SourceList;
    int SourceType;
    const wchar_t* CheckCells;
    const wchar_t* CheckSuppliers;
    int CheckType;
};
} // namespace

TEST_F(StatusDataTest, EachFilterAsksTheServerForItsSources)
{
    // The three cases cover no filter (empty list, source type 0, check type 3), suppliers (list
    // S1,S2, type 20, check type 2) and cells (list C1, type 10, check type 1). The list sent is
    // the unquoted form.
    for (const FilterCase& c : {FilterCase{L"", L"", L"", L"", L"", 0, L"", L"", 3},
                                FilterCase{L"", L"", L"'S1','S2'", L"S1,S2", L"S1,S2", 20, L"", L"S1,S2", 2},
                                FilterCase{L"'C1'", L"C1", L"", L"", L"C1", 10, L"C1", L"", 1}})
    {
        auto module = Module();
        module->Mode = 0;
        // Mode and Categories pass through as GenerateKSB arguments 0 and 1, and Categories is
        // sent again as KSBNeedRefresh argument 4.
        module->Categories = 9;
        module->SetFilterProd(c.Prod);
        module->SetFilterProdPD(c.ProdPD);
        module->SetFilterSupp(c.Supp);
        module->SetFilterSuppPD(c.SuppPD);
        module->SetOnNeedRefresh([](TObject*, bool) {});
        module->StartService();
        const FakeOstrelCall& generate = fake->LastCall(L"GenerateKSB");
        EXPECT_EQ(IntOf(generate.Arguments.at(0)), 0);
        EXPECT_EQ(IntOf(generate.Arguments.at(1)), 9);
        EXPECT_EQ(TextOf(generate.Arguments.at(2)), c.SourceList);
        EXPECT_EQ(IntOf(generate.Arguments.at(3)), c.SourceType);
        EXPECT_TRUE(module->NeedRefreshCheckTimer->Enabled());
        // The server's refresh rate of 5 becomes a check every 5000 ms.
        EXPECT_EQ(module->NeedRefreshCheckTimer->Interval(), 5000u);

        // One poll must produce a KSBNeedRefresh call, whose arguments are checked below.
        ASSERT_TRUE(PollOnce(*module));
        const FakeOstrelCall& check = fake->LastCall(L"KSBNeedRefresh");
        EXPECT_EQ(TextOf(check.Arguments.at(0)), c.CheckCells);
        EXPECT_EQ(TextOf(check.Arguments.at(1)), c.CheckSuppliers);
        EXPECT_EQ(IntOf(check.Arguments.at(3)), c.CheckType);
        EXPECT_EQ(IntOf(check.Arguments.at(4)), 9);
    }
}

TEST_F(StatusDataTest, WalksLoopsAndKanbansCarryingMissingValues)
{
    auto module = Module();
    module->StartService();
    // The document's TimeStamp "2026/12/15 08:00:00" becomes a date plus a time of day.
    EXPECT_DOUBLE_EQ(module->TimeStamp, EncodeDate(2026, 12, 15) + EncodeTime(8, 0, 0, 0));

    // Loops are walked first. The loop fields come from the loop's own attributes and its Item and
    // Warehouse children.
    ASSERT_TRUE(module->NextKanbanLoop());
    EXPECT_EQ(module->KanbanLoop.PointOfOriginCode, L"S1");
    EXPECT_EQ(module->KanbanLoop.Type, 1);
    EXPECT_EQ(module->KanbanLoop.ItemCode, L"I1");
    EXPECT_EQ(module->KanbanLoop.ItemDescription, L"Bolt");
    EXPECT_EQ(module->KanbanLoop.PartNumber, L"P-1");
    EXPECT_EQ(module->KanbanLoop.WarehouseCode, L"W1");

    ASSERT_TRUE(module->NextKanban());
    // k refers to the module's single current kanban, so it sees each value the next NextKanban
    // writes.
    const TKVKanbanStatusKanban& k = module->Kanban;
    // Type 10 gives purchase replenishment, Status 50 gives completed, and Category 20 gives
    // temporary.
    EXPECT_EQ(k.Kind, kvkkPurchaseReplenishment);
    EXPECT_EQ(k.Status, kvksCompleted);
    EXPECT_EQ(k.KanbanId, L"K1");
    EXPECT_DOUBLE_EQ(k.Quantity, 1234.5);
    // K1's ReasonDescription is empty, so Reason falls back to ReasonCode R1. K2's "Waiting" is
    // not empty and wins over R2.
    EXPECT_EQ(k.Reason, L"R1") << "an empty description keeps the code";
    EXPECT_DOUBLE_EQ(k.ReleaseDate, EncodeDate(2026, 12, 1) + EncodeTime(7, 30, 0, 0));
    EXPECT_DOUBLE_EQ(k.DueDate, EncodeDate(2026, 12, 20));
    EXPECT_EQ(k.Category, kvrtTemporary);
    EXPECT_EQ(k.POPosition, 2);

    ASSERT_TRUE(module->NextKanban());
    EXPECT_EQ(k.KanbanId, L"K2");
    EXPECT_EQ(k.Reason, L"Waiting");
    // K2's type 99 is not a known type, and it has no AvailableQuantity, DueDate or PONumber. All
    // of these keep K1's values.
    EXPECT_EQ(k.Kind, kvkkPurchaseReplenishment) << "an unknown type keeps the kind";
    EXPECT_DOUBLE_EQ(k.AvailableQuantity, 3) << "missing attributes keep the previous values";
    EXPECT_DOUBLE_EQ(k.DueDate, EncodeDate(2026, 12, 20));
    EXPECT_EQ(k.PONumber, L"PO1");
    EXPECT_FALSE(module->NextKanban());

    ASSERT_TRUE(module->NextKanbanLoop());
    EXPECT_EQ(module->KanbanLoop.ItemCode, L"I2");
    // Values are carried across loops too: K3 has no AcknowledgedQuantity yet shows K1's 4.
    ASSERT_TRUE(module->NextKanban()) << "the second loop starts at its first kanban";
    EXPECT_EQ(k.KanbanId, L"K3");
    EXPECT_EQ(k.Kind, kvkkProductionReplenishment);
    EXPECT_EQ(k.OnHold, 1);
    EXPECT_DOUBLE_EQ(k.AcknowledgedQuantity, 4);
    EXPECT_FALSE(module->NextKanban());
    EXPECT_FALSE(module->NextKanbanLoop());
}

TEST_F(StatusDataTest, OnceStaleItStopsAskingUntilTheNextLoad)
{
    auto module = Module();
    std::vector<bool> reported;
    module->SetOnNeedRefresh([&](TObject*, bool prmStale) { reported.push_back(prmStale); });
    module->StartService();
    // An answer of 1 marks the board stale. The first poll asks and reports true, and the second
    // poll makes no call.
    fake->Answer(L"KSBNeedRefresh", {{L"prmResP", ::Variant(int32_t(1))}});
    ASSERT_TRUE(PollOnce(*module));
    ASSERT_TRUE(PollOnce(*module));
    EXPECT_EQ(fake->CountOf(L"KSBNeedRefresh"), 1);
    EXPECT_TRUE(module->Stale());
    // A new load clears the stale mark and reports false, so the reports run false, true, false,
    // true.
    module->StartService();
    EXPECT_FALSE(module->Stale());
    ASSERT_TRUE(PollOnce(*module));
    EXPECT_EQ(fake->CountOf(L"KSBNeedRefresh"), 2);
    EXPECT_EQ(reported, (std::vector<bool>{false, true, false, true}));

    // Without the main window's refresh switch no check runs.
    mainWindow->NeedRefresh = false;
    // With the main window's NeedRefresh off, a load leaves the check timer off.
    module->StartService();
    EXPECT_FALSE(module->NeedRefreshCheckTimer->Enabled());
}

TEST_F(StatusDataTest, TheCacheFileLivesUntilTheNextLoadOrTheEnd)
{
    auto module = Module();
    module->StartService();
    const String first = module->CacheFileName();
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(first)));
    module.reset();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first)));
}

TEST_F(StatusDataTest, AServerErrorOrABadDocumentFailsTheLoad)
{
    auto module = Module();
    // A document with no closing tag fails the load with an exception.
    fake->Answer(L"GenerateKSB",
                 {{L"prmXmlStreamP", ::Variant(L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">")}});
    EXPECT_THROW(module->StartService(), Exception);
    ErrorDetails info;
    info.description = L"C9";
    info.source = L"Ostrel";
    // An HRESULT from the server reaches the caller as an EOleException with the same code, but
    // its message is not the server's description "C9". The literal is cast because it does not
    // fit a signed int.
    fake->Fail(L"GenerateKSB", static_cast<HRESULT>(0x800C0101u), info);
    try
    {
        module->StartService();
        FAIL() << "no error";
    }
    catch (const EOleException& error)
    {
        EXPECT_EQ(error.ErrorCode, static_cast<std::int32_t>(0x800C0101));
        EXPECT_NE(error.Message(), L"C9") << "the client's text replaces the server's";
    }
}

TEST_F(StatusDataTest, TheFilterListsKeepTheServerOrderAndTheirCopies)
{
    fake->Answer(
        L"GetAllCells",
        {{L"prmXmlStreamP",
          ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllCellsData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
                    L"\t<ProductionCell CellId=\"C1\" Description=\"Press\"/>\r\n"
                    L"\t<ProductionCell CellId=\"C2\" Description=\"Lathe\"/>\r\n</GetAllCellsData>\r\n")}});
    fake->Answer(
        L"GetAllSuppliers",
        {{L"prmXmlStreamP",
          ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllSuppliersData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
                    L"\t<Supplier Code=\"S1\" Description=\"Acme\"/>\r\n</GetAllSuppliersData>\r\n")}});
    // Creating the module loads both lists at once. The first record is C1, so the server's order
    // is kept.
    auto module = std::unique_ptr<TKVSupplierCellSelectionDataModule>(
        Forms::Create<TKVSupplierCellSelectionDataModule>(nullptr));
    EXPECT_EQ(module->ProductionCellDataset->RecordCount(), 2);
    EXPECT_EQ(module->ProductionCellDatasetCELLID->AsString(), L"C1");
    EXPECT_EQ(module->ProductionCellDatasetCELLID->DisplayName(), L"Cell ID");
    // The supplier dataset uses the CELLID and DESCRIPTION fields for a supplier's Code and
    // Description.
    EXPECT_EQ(module->SupplierDatasetCELLID->AsString(), L"S1");
    EXPECT_EQ(module->SupplierDatasetDESCRIPTION->AsString(), L"Acme");
    const std::filesystem::path cells(module->CellsCacheFileName());
    const std::filesystem::path suppliers(module->SuppliersCacheFileName());
    EXPECT_TRUE(std::filesystem::exists(cells));
    EXPECT_TRUE(std::filesystem::exists(suppliers));
    module.reset();
    EXPECT_FALSE(std::filesystem::exists(cells));
    EXPECT_FALSE(std::filesystem::exists(suppliers));

    // A cut-off supplier list makes creating the module throw.
    fake->Answer(L"GetAllSuppliers", {{L"prmXmlStreamP", ::Variant(L"<GetAllSuppliersData>")}});
    EXPECT_THROW(Forms::Create<TKVSupplierCellSelectionDataModule>(nullptr), Exception);
}

namespace
{
// The board on the fake server: the status document above, a server date before every due date.
class StatusBoardTest : public StatusDataTest
{
protected:
    // The server date is before the only due date in the document (2026/12/20), so by default no
    // kanban is late.
    StatusBoardTest() { fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2026/12/15")}}); }
    // The board is freed before the base class frees the main window.
    ~StatusBoardTest() override { board_.reset(); }

    TKVKanbanStatusBoardForm& Board()
    {
        // Forms::Create runs before reset, so a new board is created while the previous one still
        // exists and the old one is freed afterwards.
        board_.reset(Forms::Create<TKVKanbanStatusBoardForm>(nullptr));
        return *board_;
    }

    ModalHooks hooks_;
    std::unique_ptr<TKVKanbanStatusBoardForm> board_;
};

// The cells are joined with "|", for example "S1|W1|I1|Bolt|P-1".
String GridRow(TStringGrid& prmGrid, int prmRow)
{
    String row;
    for (int c = 0; c < prmGrid.ColCount(); ++c)
    {
        row += (c == 0 ? L"" : L"|") + prmGrid.Cells(c, prmRow);
    }
    return row;
}
} // namespace

TEST_F(StatusBoardTest, OpensInTheReplenishmentViewWithALinePerLoop)
{
    TKVKanbanStatusBoardForm& board = Board();
    EXPECT_EQ(board.ViewMode(), 1);
    EXPECT_TRUE(board.ReplenishmentModeSpeedButton->Down());
    // The board opens in view mode 1, and its first load sends mode 1 and the category mask 15.
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(0)), 1);
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(1)), 15) << "the mask nobody chose";
    // The grid has one header row and one row per loop of the document.
    ASSERT_EQ(board.StringGrid->RowCount(), 3);
    EXPECT_EQ(GridRow(*board.StringGrid, 0),
              L"Supplying Source|Destination|Item|Description|Supplier Part Number");
    EXPECT_EQ(GridRow(*board.StringGrid, 1), L"S1|W1|I1|Bolt|P-1");
    EXPECT_EQ(GridRow(*board.StringGrid, 2), L"C1|W2|I2|Nut|");
    board.KVBitmapLines->CurrentLine = 0;
    EXPECT_EQ(board.KVBitmapLines->CurrentLineKanbanList(), L"K2/2;K1/1;") << "empty before completed";
    EXPECT_TRUE(board.FindSpeedButton->Enabled());
    // K3 carries OnHold=1 and is not late, because the server date is before the due date it
    // carries from K1.
    const auto* onHold = static_cast<TKVStatusLineNode*>(board.KVBitmapLines->Lines(1)->Kanbans.at(0));
    EXPECT_TRUE(onHold->OnHold);
    EXPECT_FALSE(onHold->Late);
    EXPECT_FALSE(board.DataModule()->CacheFileName().empty());
    // Once the lines hold the rows, the module keeps no loops.
    EXPECT_EQ(board.DataModule()->KanbanLoopCount(), 0) << "the document goes once the lines hold its rows";
    EXPECT_EQ(FacelessSpeedButtons(board), std::vector<String>{});
    // The legend's two kinds are pictures: a one-time card, a loop's three cards.
    EXPECT_EQ(board.OneTimeImage->Picture().Width(), 21);
    EXPECT_EQ(board.ReplenishmentImage->Picture().Width(), 21);
    EXPECT_EQ(board.ReplenishmentImage->Picture().Canvas().Pixel(3, 9), clSilver);
}

TEST_F(StatusBoardTest, EveryControlIsFoundByItsName)
{
    std::vector<String> names = {L"LegendSplitter",
                                 L"StatusBar",
                                 L"MainSplitter",
                                 L"StringGrid",
                                 L"GraphPanel",
                                 L"KVBitmapLines",
                                 L"PopupMenu",
                                 L"ViewKanbanDependenciesMenuItem",
                                 L"ViewKanbanDetailsMenuItem",
                                 L"LateMarkImage",
                                 L"NoFillMarkImage",
                                 L"TemporaryMarkImage"};
    // The loops add one image per status for each kind, for example "OTP_EmptyImage" and
    // "OTS_ShippedImage".
    for (const wchar_t* status : {L"Empty", L"Released", L"InProcess", L"Completed"})
    {
        names.push_back(String(L"OTP_") + status + L"Image");
    }
    for (const wchar_t* status : {L"ToBeRelease", L"Released", L"InProcess", L"Shipped", L"Available"})
    {
        names.push_back(String(L"OTS_") + status + L"Image");
    }
    EXPECT_EQ(UnnamedOf(Board(), names), std::vector<String>{});
}

TEST_F(StatusBoardTest, EveryGridColumnIsAsWideAsItsTitleAndValues)
{
    TKVKanbanStatusBoardForm& board = Board();
    TStringGrid& grid = *board.StringGrid;
    TCanvas& canvas = grid.Canvas();
    canvas.Font.Assign(grid.Font());
    int firstThree = 0;
    for (int c = 0; c < grid.ColCount(); ++c)
    {
        for (int r = 0; r < grid.RowCount(); ++r)
        {
            // Each column must be wider than every text in it, measured with the grid's font.
            EXPECT_GT(grid.ColWidths(c), canvas.TextWidth(grid.Cells(c, r))) << c << "," << r;
        }
        firstThree += c < 3 ? grid.ColWidths(c) + grid.GridLineWidth() : 0;
    }
    // The first three columns, with their grid lines, must fit in the grid's client width.
    EXPECT_LE(firstThree, grid.ClientWidth()) << "source, destination and item whole in the board's grid";
}

TEST_F(StatusBoardTest, TheOneTimeViewHidesLoopsOfReplenishmentKanbans)
{
    TKVKanbanStatusBoardForm& board = Board();
    // Switching to view mode 0 reloads with mode 0 and the same mask. Every kanban in the document
    // is a replenishment one (K2 keeps K1's kind), so no shapes are drawn and the grid keeps one
    // empty row.
    board.SetViewMode(0);
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(0)), 0);
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(1)), 15) << "the mask goes in both views";
    EXPECT_FALSE(board.CategorySpeedButton->Enabled());
    EXPECT_EQ(board.KVBitmapLines->ShapeCount(), 0);
    EXPECT_EQ(board.StringGrid->RowCount(), 2);
    EXPECT_EQ(GridRow(*board.StringGrid, 1), L"||||");
    EXPECT_FALSE(board.FindSpeedButton->Enabled());
}

TEST_F(StatusBoardTest, LateIsAfterTheDueDateAndNeverCompleted)
{
    fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2026/12/25")}});
    TKVKanbanStatusBoardForm& board = Board();
    const std::vector<TKVStatusLineNode*>& purchase = board.KVBitmapLines->Lines(0)->Kanbans;
    ASSERT_EQ(purchase.size(), 2u);
    EXPECT_EQ(purchase[0]->Code(), L"K2");
    // K2 has no due date of its own but carries K1's 2026/12/20, which is before the server date
    // 2026/12/25.
    EXPECT_TRUE(purchase[0]->Late) << "due 2026/12/20, carried over from K1";
    EXPECT_FALSE(purchase[1]->Late) << "completed";
}

TEST_F(StatusBoardTest, TheFilterRenamesTheSourceColumn)
{
    struct Case
    {
        const wchar_t* Prod;
        const wchar_t* Supp;
        const wchar_t* Title;
        int PartNumberWidth;
    };
    TKVKanbanStatusBoardForm& board = Board();
    // With no filter the first column is titled "Supplying Source", with a supplier filter
    // "Supplier", and with a cell filter "Production Cell", which also hides the part number
    // column (width 0).
    for (const Case c : {Case{L"", L"", L"Supplying Source", 64}, Case{L"", L"'S1'", L"Supplier", 64},
                         Case{L"'C1'", L"", L"Production Cell", 0}})
    {
        board.DataModule()->SetFilterProd(c.Prod);
        board.DataModule()->SetFilterSupp(c.Supp);
        board.RefreshGridHeader();
        EXPECT_EQ(board.StringGrid->Cells(0, 0), c.Title) << c.Title;
        EXPECT_EQ(board.StringGrid->ColWidths(4), c.PartNumberWidth) << c.Title;
        // The fake still answers the same document, so the reload puts S1 in the first row
        // whatever the column is called.
        board.RefreshGraph();
        EXPECT_EQ(board.StringGrid->Cells(0, 1), L"S1") << "the renamed column still gets the sources";
    }
}

TEST_F(StatusBoardTest, TheCategoryDialogStoresTheMaskOnOkOnly)
{
    TKVKanbanStatusBoardForm& board = Board();
    // The board opens the dialog with the stored mask 15, whose boxes are checked. Unchecking two
    // of them and pressing OK turns the mask into 9, which the reload then sends.
    hooks_.On(L"TKVCategoriesDLG",
              [](TForm& prmForm)
              {
                  auto& dialog = static_cast<TKVCategoriesDLG&>(prmForm);
                  EXPECT_TRUE(dialog.NormalCheckBox->Checked());
                  EXPECT_TRUE(dialog.NoFillCheckBox->Checked());
                  dialog.TemporaryCheckBox->SetChecked(false);
                  dialog.NoFillCheckBox->SetChecked(false);
                  dialog.SetModalResult(mrOk);
              });
    board.CategorySpeedButtonClick(nullptr);
    EXPECT_EQ(board.GetCategories(), 9);
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(1)), 9);

    hooks_.On(L"TKVCategoriesDLG",
              [](TForm& prmForm)
              {
                  auto& dialog = static_cast<TKVCategoriesDLG&>(prmForm);
                  EXPECT_FALSE(dialog.TemporaryCheckBox->Checked());
                  dialog.TemporaryCheckBox->SetChecked(true);
                  dialog.SetModalResult(mrCancel);
              });
    // Cancel leaves the mask at 9 and starts no load, even though a box was changed in the dialog.
    const int loads = fake->CountOf(L"GenerateKSB");
    board.CategorySpeedButtonClick(nullptr);
    EXPECT_EQ(board.GetCategories(), 9);
    EXPECT_EQ(fake->CountOf(L"GenerateKSB"), loads);
}

TEST_F(StatusBoardTest, LocateKanbanIgnoresCase)
{
    TKVKanbanStatusBoardForm& board = Board();
    // The id is matched without regard to case, but the sequence number must match too. K3 with
    // sequence number 2 is not found, and the selection is cleared.
    EXPECT_TRUE(board.LocateKanban(L"k3", 1));
    EXPECT_EQ(board.KVBitmapLines->SelectedKanbanCode(), L"K3");
    EXPECT_FALSE(board.LocateKanban(L"K3", 2));
    EXPECT_EQ(board.KVBitmapLines->SelectedCount(), 0);
    // The display order is line by line: K2 and K1 on the first line, then K3.
    const std::vector<std::pair<String, int>> expected{{L"K2", 2}, {L"K1", 1}, {L"K3", 1}};
    EXPECT_EQ(board.KanbansInDisplayOrder(), expected);
}

TEST_F(StatusBoardTest, FindListsEveryKanbanOfABoardOfManyInTextOrder)
{
    // 40 loops of 25 kanbans, numbered down the document and of mixed statuses along each line.
    String document = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">\r\n";
    constexpr int loops = 40;
    constexpr int perLoop = 25;
    const wchar_t* const statuses[] = {L"10", L"20", L"30", L"40"};
    for (int loop = 0; loop < loops; ++loop)
    {
        document += L"<KanbanLoop PointOfOriginCode=\"C" + std::to_wstring(loop) +
                    L"\" Type=\"0\"><Item code=\"I\"/><Warehouse code=\"W\"/><KanbanList>";
        for (int k = 0; k < perLoop; ++k)
        {
            wchar_t id[8];
            // Ids count down the document: loop 0, kanban 0 is K0999 and the last kanban is K0000.
            // The sequence numbers repeat 1, 2, 3 along each line.
            std::swprintf(id, std::size(id), L"K%04d", loops * perLoop - 1 - (loop * perLoop + k));
            document += String(L"<Kanban Type=\"30\" Status=\"") + statuses[k % 4] + L"\" KanbanId=\"" + id +
                        L"\" SeqNo=\"" + std::to_wstring(k % 3 + 1) + L"\"/>";
        }
        document += L"</KanbanList></KanbanLoop>\r\n";
    }
    document += L"</KSBData>\r\n";
    fake->Answer(L"GenerateKSB", {{L"prmXmlStreamP", ::Variant(document)}});
    TKVKanbanStatusBoardForm& board = Board();
    std::vector<String> expected;
    for (int n = 0; n < loops * perLoop; ++n)
    {
        wchar_t entry[16];
        // The list is expected in ascending id order. Id n stands at document position 999-n, at
        // place (999-n)%25 on its line, with sequence number place%3+1. For n=0, 999%25 is 24, so
        // the entry is "K0000/1".
        std::swprintf(entry, std::size(entry), L"K%04d/%d", n, (loops * perLoop - 1 - n) % perLoop % 3 + 1);
        expected.push_back(entry);
    }
    std::vector<String> listed;
    hooks_.On(L"TKVFindKanbanForm",
              [&](TForm& form)
              {
                  TComboBox& combo = *static_cast<TKVFindKanbanForm&>(form).KanbanComboBox;
                  for (int i = 0; i < combo.Items().Count(); ++i)
                  {
                      listed.push_back(combo.Items()[i]);
                  }
                  // The combo opens on the first entry, selected whole.
                  EXPECT_EQ(combo.Text(), L"K0000/1");
                  EXPECT_EQ(combo.SelText(), L"K0000/1") << "typing replaces the first entry";
                  form.SetModalResult(mrCancel);
              });
    board.FindSpeedButtonClick(nullptr);
    EXPECT_EQ(listed, expected);
    // No other modal form was opened.
    EXPECT_TRUE(hooks_.Unexpected.empty());
}

TEST_F(StatusBoardTest, FindingAKanbanTakesNoLongerTheFurtherDownItStands)
{
    // 4,000 loops of 2 kanbans: some 200 pages of lines below the first.
    constexpr int loops = 4000;
    constexpr int perLoop = 2;
    String document = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">\r\n";
    for (int loop = 0; loop < loops; ++loop)
    {
        wchar_t item[8];
        std::swprintf(item, std::size(item), L"I%04d", loop);
        document += String(L"<KanbanLoop PointOfOriginCode=\"C1\" Type=\"0\"><Item code=\"") + item +
                    L"\"/><Warehouse code=\"W\"/><KanbanList>";
        for (int k = 0; k < perLoop; ++k)
        {
            document += L"<Kanban Type=\"30\" Status=\"20\" KanbanId=\"K" +
                        std::to_wstring(loop * perLoop + k) + L"\" SeqNo=\"1\"/>";
        }
        document += L"</KanbanList></KanbanLoop>\r\n";
    }
    document += L"</KSBData>\r\n";
    fake->Answer(L"GenerateKSB", {{L"prmXmlStreamP", ::Variant(document)}});
    TKVKanbanStatusBoardForm& board = Board();
    // The board is sized and shown so the lines have a real view to scroll and paint.
    board.SetBounds(0, 0, 1000, 700);
    board.Show();
    Application->ProcessMessages();
    TKVBitmapLines& lines = *board.KVBitmapLines;
    // Each search is timed three times with a repaint, and the best time is kept.
    const auto locate = [&](const String& prmId)
    {
        double best = 1e300;
        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(board.LocateKanban(prmId, 1)) << StringToUtf8(prmId);
            lines.Repaint();
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // Selected, in view, and the grid's row beside it names its loop.
        EXPECT_EQ(lines.SelectedKanbanCode(), prmId);
        const auto* node = static_cast<const TKVStatusLineNode*>(lines.SelectedKanban());
        const int top = node->Y0 + lines.VertOffset();
        EXPECT_GE(top, 0) << StringToUtf8(prmId);
        EXPECT_LE(node->Y1 + lines.VertOffset(), lines.PlotHeight()) << StringToUtf8(prmId);
        // The grid row at the node's height, counted from TopRow in steps of
        // HeightScrollIncrement, must name the node's item.
        EXPECT_EQ(
            board.StringGrid->Cells(2, board.StringGrid->TopRow() + top / lines.HeightScrollIncrement() - 1),
            node->Line()->Item)
            << StringToUtf8(prmId);
        return best;
    };
    // K7's time is thrown away, so any one-off cost of the first search is not counted in K0's
    // time.
    locate(L"K7");
    const double first = locate(L"K0");
    const double middle = locate(L"K" + std::to_wstring(loops * perLoop / 2));
    const double last = locate(L"K" + std::to_wstring(loops * perLoop - 1));
    // Generous: the place must not count, what else runs on the machine may.
    EXPECT_LT(middle, 4 * first + 0.05) << first << " s for the first";
    EXPECT_LT(last, 4 * first + 0.05) << first << " s for the first";
    // One past the last id does not exist and is not found.
    EXPECT_FALSE(board.LocateKanban(L"K" + std::to_wstring(loops * perLoop), 1));
}

TEST_F(StatusBoardTest, TheViewCommandsFollowTheSelection)
{
    TKVKanbanStatusBoardForm& board = Board();
    board.ViewKanbanDetailsActionUpdate(nullptr);
    // With nothing selected, the details command is off.
    EXPECT_FALSE(board.ViewKanbanDetailsAction->Enabled());
    board.LocateKanban(L"K3", 1);
    board.ViewKanbanDetailsActionUpdate(nullptr);
    board.ViewKanbanDependenciesActionUpdate(nullptr);
    EXPECT_TRUE(board.ViewKanbanDetailsAction->Enabled());
    // Selecting K3, a replenishment kanban, turns on details but not dependencies.
    EXPECT_FALSE(board.ViewKanbanDependenciesAction->Enabled())
        << "a replenishment kanban has no dependencies";
}

TEST_F(StatusBoardTest, TheFilterDialogGivesBothListsOfTheChosenRows)
{
    fake->Answer(
        L"GetAllCells",
        {{L"prmXmlStreamP",
          ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllCellsData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
                    L"\t<ProductionCell CellId=\"C1\" Description=\"Press\"/>\r\n"
                    L"\t<ProductionCell CellId=\"C2\" Description=\"Lathe\"/>\r\n"
                    L"\t<ProductionCell CellId=\"C3\" Description=\"Mill\"/>\r\n</GetAllCellsData>\r\n")}});
    fake->Answer(L"GetAllSuppliers",
                 {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllSuppliersData>\r\n"
                                               L"\t<Supplier Code=\"S1\" Description=\"Acme\"/>\r\n"
                                               L"</GetAllSuppliersData>\r\n")}});
    TKVKanbanStatusBoardForm& board = Board();
    hooks_.On(L"TKVSelectSupplierCellForm",
              [](TForm& prmForm)
              {
                  auto& dialog = static_cast<TKVSelectSupplierCellForm&>(prmForm);
                  // The checkbox and the radio button choose a production cell filter.
                  dialog.FilterByCheckBox->SetChecked(true);
                  dialog.ProductionCellRadioButton->SetChecked(true);
                  TDataSet& cells = *dialog.DataModule()->ProductionCellDataset;
                  TBookmarkList& rows = dialog.ProductionCellDBGrid->SelectedRows();
                  rows.Clear();
                  // Moving to a record without Ctrl selects that row alone.
                  cells.SetRecNo(1);
                  EXPECT_EQ(rows.Count(), 1) << "moving selects the row alone";
                  // Ctrl held extends the selection.
                  SetKeyboardStateForTesting(TShiftState{ssCtrl});
                  cells.SetRecNo(2);
                  rows.SetCurrentRowSelected(true);
                  SetKeyboardStateForTesting(std::nullopt);
                  dialog.SetModalResult(mrOk);
              });
    board.FilterSpeedButtonClick(nullptr);
    // The chosen rows give the quoted and the plain list, the load sends C1,C2 with source type
    // 10, and the first column is renamed.
    EXPECT_EQ(board.DataModule()->FilterProd, L"'C1','C2'");
    EXPECT_EQ(board.DataModule()->FilterProdPD, L"C1,C2");
    EXPECT_EQ(board.DataModule()->FilterSupp, L"");
    EXPECT_EQ(TextOf(fake->LastCall(L"GenerateKSB").Arguments.at(2)), L"C1,C2");
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(3)), 10);
    EXPECT_EQ(board.StringGrid->Cells(0, 0), L"Production Cell");

    hooks_.On(L"TKVSelectSupplierCellForm",
              [](TForm& prmForm)
              {
                  auto& dialog = static_cast<TKVSelectSupplierCellForm&>(prmForm);
                  EXPECT_TRUE(dialog.FilterByCheckBox->Checked()) << "kept from the last time";
                  // Unchecking the filter and pressing OK clears all four filters, and the load
                  // then sends source type 0.
                  dialog.FilterByCheckBox->SetChecked(false);
                  dialog.SetModalResult(mrOk);
              });
    board.FilterSpeedButtonClick(nullptr);
    for (const String* filter : {&board.DataModule()->FilterProd, &board.DataModule()->FilterProdPD,
                                 &board.DataModule()->FilterSupp, &board.DataModule()->FilterSuppPD})
    {
        EXPECT_EQ(*filter, L"");
    }
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(3)), 0);
}

TEST_F(StatusBoardTest, ThePersistedFiltersComeBackWithTheNextBoard)
{
    TKVKanbanStatusBoardForm& first = Board();
    // The filters set on the first board are persisted when it is closed. The second board loads
    // with them: list S1, source type 20, first column titled Supplier.
    first.DataModule()->SetFilterSupp(L"'S1'");
    first.DataModule()->SetFilterSuppPD(L"S1");
    ASSERT_TRUE(first.CloseQuery());
    TKVKanbanStatusBoardForm& second = Board();
    EXPECT_EQ(second.DataModule()->FilterSupp, L"'S1'");
    EXPECT_EQ(TextOf(fake->LastCall(L"GenerateKSB").Arguments.at(2)), L"S1");
    EXPECT_EQ(IntOf(fake->LastCall(L"GenerateKSB").Arguments.at(3)), 20);
    EXPECT_EQ(second.StringGrid->Cells(0, 0), L"Supplier");
}

namespace
{
// Text is the prefix searched for, Found says whether a record should match, and RecNo is the
// record it should land on.
struct SearchCase
{
    const wchar_t* Text;
    bool Found;
    int RecNo;
};
} // namespace

TEST_F(StatusDataTest, ThePrefixSearchFindsTheFirstCodeBeginningWithTheText)
{
    String cells;
    // The cells keep this order, so C1 is record 1, C10 record 2, C2 record 3, D1 record 4, D2
    // record 5 and E5 record 6.
    for (const wchar_t* id : {L"C1", L"C10", L"C2", L"D1", L"D2", L"E5"})
    {
        cells += String(L"\t<ProductionCell CellId=\"") + id + L"\" Description=\"\"/>\r\n";
    }
    fake->Answer(L"GetAllCells",
                 {{L"prmXmlStreamP", ::Variant((L"<?xml version=\"1.0\"?>\r\n<GetAllCellsData>\r\n" + cells +
                                                L"</GetAllCellsData>\r\n")
                                                   .c_str())}});
    fake->Answer(L"GetAllSuppliers", {{L"prmXmlStreamP", ::Variant(L"<GetAllSuppliersData/>")}});
    auto module = std::unique_ptr<TKVSupplierCellSelectionDataModule>(
        Forms::Create<TKVSupplierCellSelectionDataModule>(nullptr));
    TDataSet& dataset = *module->ProductionCellDataset;
    for (const SearchCase c :
         {SearchCase{L"C", true, 1}, SearchCase{L"D", true, 4}, SearchCase{L"E5", true, 6},
          SearchCase{L"C1", true, 1}, SearchCase{L"d2", true, 5}, SearchCase{L"X", false, 0},
          SearchCase{L"B", false, 0}, SearchCase{L"C3", false, 0}})
    {
        // Each search starts on record 3 (C2). "C" still finds record 1, so the search runs from
        // the first record, not from the current one. "d2" finds D2, so case is ignored.
        dataset.SetRecNo(3);
        EXPECT_EQ(PrefixSearch(dataset, L"CELLID", c.Text), c.Found) << c.Text;
        if (c.Found)
        {
            EXPECT_EQ(dataset.RecNo(), c.RecNo) << c.Text;
        }
    }
}

// A load lets the window's events in between its loops (here before every loop): what they ask
// meanwhile neither loads again nor closes the window before the load ends, and a window they free
// ends the load without it touching the window again.
class LoadEventsTest : public StatusBoardTest
{
protected:
    LoadEventsTest()
    {
        // An interval of 0 lets the window's events in before every loop. interval_ is initialized
        // before this body runs, so it holds the previous interval, which the destructor restores.
        TKVKanbanStatusBoardForm::LoadEventIntervalForTesting() = std::chrono::milliseconds(0);
    }
    ~LoadEventsTest() override { TKVKanbanStatusBoardForm::LoadEventIntervalForTesting() = interval_; }

    const std::chrono::milliseconds interval_ = TKVKanbanStatusBoardForm::LoadEventIntervalForTesting();
};

TEST_F(LoadEventsTest, ALoadAndACloseAskedWhileLoadingWaitForTheLoad)
{
    TKVKanbanStatusBoardForm& board = Board();
    board.Show();
    Application->ProcessMessages();
    const int loads = fake->CountOf(L"GenerateKSB");
    bool loading = false;
    bool progressShown = false;
    // The posted closure runs while the load is running. It records the load state and then asks
    // for a refresh, a view change, a reload and a close.
    Application->Post(
        [&]
        {
            loading = board.Loading();
            progressShown = board.ProgressBar->Visible();
            board.RefreshBtnClick(nullptr);
            board.OneTimeModeSpeedButtonClick(nullptr);
            board.RefreshGraph();
            board.Close();
        });
    board.RefreshGraph();
    EXPECT_TRUE(loading);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(board.Loading());
    EXPECT_FALSE(board.ProgressBar->Visible());
    // Only the running load reached the server, the view mode stayed 1, and the close waits until
    // the load has ended.
    EXPECT_EQ(fake->CountOf(L"GenerateKSB") - loads, 1) << "no second load while loading";
    EXPECT_EQ(board.ViewMode(), 1);
    EXPECT_TRUE(board.ReplenishmentModeSpeedButton->Down());
    EXPECT_EQ(board.StringGrid->RowCount(), 3) << "the load ended whole";
    EXPECT_FALSE(board.IsClosed());
    EXPECT_TRUE(board.Visible());

    // The close that was held back runs on the next message pass.
    Application->ProcessMessages();
    EXPECT_TRUE(board.IsClosed()) << "closed once the load ended";
    EXPECT_FALSE(board.Visible());
    board.Close();
    EXPECT_TRUE(board.IsClosed()) << "a close with no load runs at once";
}

TEST_F(LoadEventsTest, AWindowFreedWhileLoadingEndsTheLoad)
{
    TKVKanbanStatusBoardForm& board = Board();
    // Freeing the board during its own load makes RefreshGraph return without touching the board
    // again and restores the default cursor.
    Application->Post([this] { board_.reset(); });
    board.RefreshGraph();
    EXPECT_EQ(board_, nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Application->ProcessMessages();
}

// Once every loop is in the graph the grid is filled in steps too: the events are let in after the
// last loop while the load still runs, and a window freed then ends the load.
TEST_F(LoadEventsTest, TheGridIsFilledInStepsThatLetTheEventsIn)
{
    TKVKanbanStatusBoardForm& board = Board();
    int afterTheLastLoop = 0;
    // The watch posts itself again until both loops are in the graph. It then counts whether the
    // load is still running and frees the board, so afterTheLastLoop should end at 1.
    std::function<void()> watch = [&]
    {
        if (board.KVBitmapLines->TotalLineCount() < 2)
        {
            Application->Post(watch);
            return;
        }
        afterTheLastLoop += board.Loading() ? 1 : 0;
        board_.reset();
    };
    Application->Post(watch);
    board.RefreshGraph();
    EXPECT_EQ(afterTheLastLoop, 1);
    EXPECT_EQ(board_, nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Application->ProcessMessages();
}

TEST_F(StatusBoardTest, AFailedFirstLoadFailsTheCreation)
{
    // A first load that fails makes creating the board throw, and the default cursor is restored.
    fake->Answer(L"GenerateKSB",
                 {{L"prmXmlStreamP", ::Variant(L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">")}});
    EXPECT_THROW(Board(), Exception);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(StatusBoardTest, RefreshAsksTheServerForChangesUnlessTheBoardIsKnownStale)
{
    TKVKanbanStatusBoardForm& board = Board();
    struct Case
    {
        bool Stale;
        bool Shift;
        int Forced;
    };
    // The cases: a board that is not stale asks ForceNetListRefresh once, a stale board skips it,
    // and Shift held forces it anyway. Every case loads once and clears the flashing.
    for (const Case c : {Case{false, false, 1}, Case{true, false, 0}, Case{true, true, 1}})
    {
        board.SetRefreshFlashing(c.Stale);
        SetKeyboardStateForTesting(c.Shift ? TShiftState{ssShift} : TShiftState{});
        const int forced = fake->CountOf(L"ForceNetListRefresh");
        const int loads = fake->CountOf(L"GenerateKSB");
        board.RefreshBtnClick(nullptr);
        SetKeyboardStateForTesting(std::nullopt);
        EXPECT_EQ(fake->CountOf(L"ForceNetListRefresh") - forced, c.Forced) << c.Stale << c.Shift;
        EXPECT_EQ(fake->CountOf(L"GenerateKSB") - loads, 1);
        EXPECT_FALSE(board.IsRefreshFlashing()) << "a new load is not stale";
    }
}

TEST_F(StatusBoardTest, HelpNamesTheColumnOrTheKanbanUnderThePoint)
{
    TKVKanbanStatusBoardForm& board = Board();
    board.Show();
    Application->ProcessMessages();
    // The centre of cell (1,1), in the Destination column, must give "^destination".
    const TRect cell = board.StringGrid->CellRect(1, 1);
    const TPoint overDestination =
        board.StringGrid->ClientToScreen(Point((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(board.GetHelpContextAtPos(&board, overDestination), L"^destination");

    const auto* node = board.KVBitmapLines->Lines(1)->Kanbans.at(0);
    const TRect r = node->ViewBounds();
    String expected;
    // The expected keyword for K3 comes from the same function the help lookup is compared with,
    // given the node's status, kind, replenishment type, late and on-hold flags.
    GetKanbanHelpKeyword(node->Status, node->Kind, node->ReplenishmentType, expected, node->Late,
                         node->OnHold);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(board.GetHelpContextAtPos(&board, board.KVBitmapLines->ClientToScreen(
                                                    Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2))),
              expected);
}
