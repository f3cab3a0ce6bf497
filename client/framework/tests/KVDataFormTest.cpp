// The board window base, the data dialog base and the data module base: display texts, the
// flashing refresh button, the small server queries, the status bar, the hidden diagnostic items
// and a picture of a board-base window with its legend and a data grid.
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"

#include "framework/KVClient_FRM.h"
#include "framework/KVDataModal_FRM.h"
#include "framework/KVDataModule_DM.h"
#include "framework/KVData_FRM.h"
#include "framework/KVResources_UNT.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "program/KVClassFactories_UNT.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TScreen.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/grids/TDBGrid.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace
{
// A board with a refresh button and, when asked, a data module; it counts its hint cancels.
class TTestBoardForm : public TKVDataForm
{
    VCL_CLASS(TTestBoardForm, TKVDataForm)

    explicit TTestBoardForm(TComponent* AOwner) : TKVDataForm(AOwner)
    {
        // The button is placed in the legend splitter's upper-left pane; the base class reaches it
        // only through GetRefreshButton.
        RefreshBtn = new TSpeedButton(this);
        RefreshBtn->SetParent(LegendSplitter->UpperLeft());
    }

    // Null unless a test assigns Module, which lets the hidden-item tests run a board with and
    // without a data module.
    TKVDataModule* GetDataModule() override { return Module; }
    TSpeedButton* GetRefreshButton() override { return RefreshBtn; }
    void CancelHint() override { ++HintCancels; }

    TSpeedButton* RefreshBtn;
    TKVDataModule* Module = nullptr;
    int HintCancels = 0;
};

// Compares the button's glyph pixel by pixel with the named resource bitmap.
bool ShowsPicture(TSpeedButton& prmButton, const String& prmName)
{
    TBitmap expected;
    expected.LoadFromResourceName(prmName);
    return BitmapImage(prmButton.Glyph()) == BitmapImage(expected);
}

// Reads the whole file as text; a missing file yields an empty string, so a find on it fails.
std::string ReadFile(const std::filesystem::path& prmPath)
{
    std::ifstream in(prmPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The main window on the fake server, started as the command line says.
class DataFormTest : public ::testing::Test
{
protected:
    // The empty host resolves to the loopback address, and /Trace makes the server helpers write
    // their Begin/End lines to PDClient.log.
    explicit DataFormTest(std::vector<String> prmCommandLine = {L"-Hostname:", L"-User:ann", L"/Trace"})
        : commandLine_(prmCommandLine)
    {
        RegisterKVResources();
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        // Every host gets the same fake, so creating the main window always connects.
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        InstallClientClasses();
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    ~DataFormTest() override
    {
        // Boards are destroyed before the main window they report to.
        boards_.clear();
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
    }

    TTestBoardForm& Board()
    {
        boards_.emplace_back(Forms::Create<TTestBoardForm>(nullptr));
        return *boards_.back();
    }

    TemporaryPlandeckHome home_;
    TemporaryCurrentFolder folder_;
    ScopedCommandLine commandLine_;
    ScopedScriptedDialogs dialogs;
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
    std::vector<std::unique_ptr<TTestBoardForm>> boards_;
};

class DiagnosticsDataFormTest : public DataFormTest
{
protected:
    // Same fixture but started with /Diagnostics instead of /Trace, which enables the integrity
    // check.
    DiagnosticsDataFormTest() : DataFormTest({L"-Hostname:", L"-User:ann", L"/Diagnostics"}) {}
};

// A memory dataset with the fields the handlers read.
struct HandlerRows
{
    HandlerRows()
    {
        table.FieldDefs()->Add(L"VALUE", nxrftFloat);
        table.FieldDefs()->Add(L"TIMEUNIT", nxrftInteger);
        table.FieldDefs()->Add(L"DUE", nxrftDateTime);
        dataset.SetRAMTable(&table);
        dataset.Open();
    }
    // One row; nullopt leaves the value null.
    TField* Row(std::optional<double> prmValue, int prmUnit)
    {
        // Every call appends a new record; after Post the dataset stays on that record, so the
        // returned field reads the row just written.
        dataset.Append();
        if (prmValue)
        {
            dataset.FieldByName(L"VALUE")->SetAsFloat(*prmValue);
        }
        dataset.FieldByName(L"TIMEUNIT")->SetAsInteger(prmUnit);
        dataset.Post();
        return dataset.FieldByName(L"VALUE");
    }
    TField* DateRow(std::optional<double> prmDate)
    {
        dataset.Append();
        if (prmDate)
        {
            dataset.FieldByName(L"DUE")->SetAsDateTime(*prmDate);
        }
        dataset.Post();
        return dataset.FieldByName(L"DUE");
    }
    TNXRAMTable table{nullptr};
    TNXMemoryDataset dataset{nullptr};
};
} // namespace

TEST_F(DataFormTest, DurationHandlersOfBothCodings)
{
    std::unique_ptr<TKVDataModalForm> dialog(Forms::Create<TKVDataModalForm>(nullptr));
    TKVDataModule module(nullptr);
    HandlerRows rows;
    struct Case
    {
        bool ServerCoding;
        std::optional<double> Value;
        int Unit;
        const wchar_t* Text; // nullptr: "Invalid time unit"
    };
    // The module's coding uses 1 for minutes and 2 for hours; the dialog's server coding uses 20
    // and 10. Any other unit, including the other coding's values, throws "Invalid time unit". A
    // null value gives an empty text before the unit is checked, even for unit 99.
    const Case cases[] = {
        {false, 90, 1, L"90m"},        {false, 90, 2, L"90h"},        {true, 90, 20, L"90m"},
        {true, 90, 10, L"90h"},        {false, 90, 0, nullptr},       {false, 90, 3, nullptr},
        {false, 90, 30, nullptr},      {true, 90, 0, nullptr},        {true, 90, 3, nullptr},
        {true, 90, 30, nullptr},       {true, 90, 1, nullptr},        {false, 90, 20, nullptr},
        {false, std::nullopt, 1, L""}, {true, std::nullopt, 99, L""},
    };
    for (const Case& c : cases)
    {
        TField* field = rows.Row(c.Value, c.Unit);
        String text = L"old";
        const auto run = [&]
        {
            if (c.ServerCoding)
            {
                dialog->DurationFieldGetText(field, text, true);
            }
            else
            {
                module.DurationFieldGetText(field, text, true);
            }
        };
        if (c.Text == nullptr)
        {
            try
            {
                run();
                ADD_FAILURE() << "no error for unit " << c.Unit;
            }
            catch (const Exception& error)
            {
                EXPECT_EQ(error.Message(), L"Invalid time unit");
            }
        }
        else
        {
            run();
            EXPECT_EQ(text, c.Text) << "unit " << c.Unit;
        }
    }
}

TEST_F(DataFormTest, FloatAndDateHandlers)
{
    TKVDataModule module(nullptr);
    std::unique_ptr<TKVDataModalForm> dialog(Forms::Create<TKVDataModalForm>(nullptr));
    HandlerRows rows;
    struct Case
    {
        std::optional<double> Value;
        const wchar_t* Display;
        const wchar_t* Edit;
    };
    // Display text has thousands separators and two decimals, and edit text has two decimals only,
    // so .891 rounds to .89. A null value gives an empty text in both.
    const Case floats[] = {{1234567.891, L"1,234,567.89", L"1234567.89"},
                           {-1234.5, L"-1,234.50", L"-1234.50"},
                           {std::nullopt, L"", L""}};
    for (const Case& c : floats)
    {
        TField* field = rows.Row(c.Value, 1);
        String text;
        module.FloatFieldGetText(field, text, true);
        EXPECT_EQ(text, c.Display);
        module.FloatFieldGetText(field, text, false);
        EXPECT_EQ(text, c.Edit);
    }
    // A null date, 0 and -1 all display as empty in both handlers.
    for (std::optional<double> date :
         {std::optional<double>(), std::optional<double>(0), std::optional<double>(-1)})
    {
        TField* field = rows.DateRow(date);
        String text = L"old";
        module.DateFieldGetText(field, text, true);
        EXPECT_EQ(text, L"");
        text = L"old";
        dialog->DateFieldGetText(field, text, true);
        EXPECT_EQ(text, L"");
    }
    // The fraction .75 is a time of day; the display shows only the date of day 45000.
    TField* field = rows.DateRow(45000.75);
    String text;
    module.DateFieldGetText(field, text, true);
    EXPECT_EQ(text, DateToStr(45000));
}

TEST_F(DataFormTest, RefreshButtonFlashesThroughFourGlyphs)
{
    TTestBoardForm& board = Board();
    TSpeedButton& button = *board.RefreshBtn;
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_1"));
    EXPECT_EQ(button.NumGlyphs(), 2);
    EXPECT_FALSE(board.IsRefreshFlashing());

    board.SetRefreshFlashing(true);
    EXPECT_TRUE(board.IsRefreshFlashing());
    // Each tick advances one glyph: 1, 2, 3, 4, then back to 1.
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_2"));
    board.FlashRefreshButton(nullptr);
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_4"));
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_1"));
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_2"));

    // Stopping shows the first glyph at once; starting again goes on from the stored step.
    board.SetRefreshFlashing(false);
    EXPECT_FALSE(board.IsRefreshFlashing());
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_1"));
    board.SetRefreshFlashing(true);
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_3"));
    // Starting twice changes nothing.
    board.SetRefreshFlashing(true);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_3"));
    board.FlashRefreshButton(nullptr);
    EXPECT_TRUE(ShowsPicture(button, L"REFRESH_4"));
}

TEST_F(DataFormTest, ServerQueriesOfTheDataModule)
{
    TKVDataModule module(nullptr);
    fake->Answer(L"GetClientRefreshRate", {{L"prmRefreshRate", ::Variant(int32_t(2))}});
    // The server answers in seconds; the module returns milliseconds, so 2 becomes 2000.
    EXPECT_EQ(module.GetClientRefreshRate(), 2000);
    fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2026/03/09")}});
    EXPECT_EQ(module.GetPDDate(), EncodeDate(2026, 3, 9));

    // A server error is shown and goes no further.
    ErrorDetails info;
    info.description = L"ERP";
    // An error with error information is shown as a message starting "Error: " and not rethrown.
    // The trace must still contain both the Begin and the End line.
    fake->Fail(L"ForceNetListRefresh", static_cast<HRESULT>(0x800C0117u), info);
    EXPECT_NO_THROW(module.ForceNetListRefresh());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text.rfind(L"Error: ", 0), 0u);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    const std::string trace = ReadFile(folder_.Path() / "PDClient.log");
    const auto begin = trace.find("Begin - TKVDatamodule.ForceNetListRefresh");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_NE(trace.find("End   - TKVDatamodule.ForceNetListRefresh", begin), std::string::npos);

    // Any other error propagates, with the cursor restored all the same.
    fake->Fail(L"ForceNetListRefresh", static_cast<HRESULT>(0x80004005u));
    EXPECT_THROW(module.ForceNetListRefresh(), EOleSysError);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(DataFormTest, StatusPanesStandRightToLeftAndTheProgressBarAtTheLeftEdge)
{
    TTestBoardForm& board = Board();
    board.SetBounds(0, 0, 800, 500);
    const TRzStatusBar& bar = *board.StatusBar;
    EXPECT_EQ(board.UserStatusPane->Caption(), L"ann");
    EXPECT_EQ(board.CompanyStatusPane->Caption(), L"42");
    EXPECT_FALSE(board.GroupStatusPane->Visible());
    // Panes run right to left, each ending where the next begins: the dummy pane at the bar's
    // right edge, then clock, company, language and user.
    EXPECT_EQ(board.DummyStatusPane->Left() + board.DummyStatusPane->Width(), bar.Width());
    EXPECT_EQ(board.ClockStatus->Left() + board.ClockStatus->Width(), board.DummyStatusPane->Left());
    EXPECT_EQ(board.CompanyStatusPane->Left() + board.CompanyStatusPane->Width(), board.ClockStatus->Left());
    EXPECT_EQ(board.LanguageStatusPane->Left() + board.LanguageStatusPane->Width(),
              board.CompanyStatusPane->Left());
    EXPECT_EQ(board.UserStatusPane->Left() + board.UserStatusPane->Width(), board.LanguageStatusPane->Left());

    EXPECT_FALSE(board.ProgressBar->Visible());
    board.StartProgress(5);
    EXPECT_TRUE(board.ProgressBar->Visible());
    EXPECT_EQ(board.ProgressBar->Left(), 0);
    // The bar runs from the left edge up to 2 pixels before the user pane.
    EXPECT_EQ(board.ProgressBar->Width(), board.UserStatusPane->Left() - 2);
    EXPECT_EQ(board.ProgressBar->Max(), 5);
    EXPECT_EQ(board.ProgressBar->Position(), 0);
    board.StopProgress();
    EXPECT_FALSE(board.ProgressBar->Visible());

    // The company pane asks the server every time: a board fails while it cannot answer.
    fake->Fail(L"GetCompanyNumber", static_cast<HRESULT>(0x80004005u));
    // The company number is asked again when a board is created, so creation itself throws.
    EXPECT_THROW(Forms::Create<TTestBoardForm>(nullptr), EOleSysError);
}

TEST_F(DataFormTest, HiddenItemsNeedAServerAndTheIntegrityCheckADiagnosticsStart)
{
    TTestBoardForm& board = Board();
    TKVDataModule module(&board);
    board.Module = &module;
    // The answer to "test" is shown as the test command's message.
    fake->Answer(L"test", {{L"prmResultP", ::Variant(L"pong")}});

    // Without "/Diagnostics" the integrity check calls nothing, even by its shortcut.
    EXPECT_FALSE(board.CheckIntegrityMenu->Enabled());
    board.CheckIntegrityMenuClick(nullptr);
    EXPECT_EQ(fake->CountOf(L"CheckIntegrity"), 0);

    // A working dump shows a confirmation; the test command then shows the server's answer.
    board.DebugDatasetMenuItemClick(nullptr);
    EXPECT_EQ(fake->CountOf(L"DumpDatabase"), 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, L"Dump database done");
    board.est1Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].Text, L"pong");

    // A server error of the dump reaches the exception handler with the client's text.
    ErrorDetails info;
    info.description = L"x";
    // Unlike ForceNetListRefresh, the dump rethrows an error that carries error information, with
    // the client's "Error: " text.
    fake->Fail(L"DumpDatabase", static_cast<HRESULT>(0x800C0117u), info);
    try
    {
        board.DebugDatasetMenuItemClick(nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const EOleException& error)
    {
        EXPECT_EQ(error.Message().rfind(L"Error: ", 0), 0u);
    }

    // Without a server nothing is called and nothing fails.
    mainWindow->Server.Release();
    fake->ClearCalls();
    EXPECT_NO_THROW(board.DebugDatasetMenuItemClick(nullptr));
    EXPECT_NO_THROW(board.est1Click(nullptr));
    EXPECT_NO_THROW(board.CheckIntegrityMenuClick(nullptr));
    EXPECT_TRUE(fake->Calls().empty());
}

TEST_F(DiagnosticsDataFormTest, IntegrityCheckWritesItsLog)
{
    TTestBoardForm& board = Board();
    fake->Answer(L"CheckIntegrity", {{L"prmResP", ::Variant(L"line 1\r\nline 2")}});
    EXPECT_TRUE(board.CheckIntegrityMenu->Enabled());
    // Also on a board without a data module.
    board.CheckIntegrityMenuClick(nullptr);
    EXPECT_EQ(fake->CountOf(L"CheckIntegrity"), 1);
    EXPECT_NE(ReadFile(folder_.Path() / "CheckIntegrity.log").find("line 2"), std::string::npos);
}

TEST_F(DataFormTest, DeactivationCancelsTheHintsOfEveryBoard)
{
    TTestBoardForm& first = Board();
    TTestBoardForm& second = Board();
    // One deactivation of the application reaches each open board exactly once.
    mainWindow->ApplicationDeactivate(nullptr);
    EXPECT_EQ(first.HintCancels, 1);
    EXPECT_EQ(second.HintCancels, 1);
}

TEST_F(DataFormTest, PictureOfABoardWithLegendAndDataGrid)
{
    TTestBoardForm& board = Board();
    board.SetBounds(0, 0, 900, 600);
    board.SetCaption(L"Board");
    TNXRAMTable table(nullptr);
    table.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
    table.FieldDefs()->Add(L"SEQNO", nxrftInteger);
    table.FieldDefs()->Add(L"QUANTITY", nxrftFloat);
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    for (int i = 1; i <= 50; ++i)
    {
        dataset.Append();
        dataset.FieldByName(L"KANBANID")->SetAsString(L"K" + std::to_wstring(1000 + i));
        dataset.FieldByName(L"SEQNO")->SetAsInteger(i);
        dataset.FieldByName(L"QUANTITY")->SetAsFloat(i * 12.5);
        dataset.Post();
    }
    dataset.First();
    TKVDataModule module(nullptr);
    // QUANTITY is displayed through the module's float handler, so the picture shows its
    // formatting.
    dataset.FieldByName(L"QUANTITY")->OnGetText = Handler(&module, &TKVDataModule::FloatFieldGetText);
    TDataSource source(nullptr);
    source.SetDataSet(&dataset);
    auto* grid = new TDBGrid(&board);
    grid->SetParent(board.LegendSplitter->UpperLeft());
    // The initial bounds are replaced by alClient, so the grid fills the pane below nothing else.
    grid->SetBounds(0, 30, 10, 10);
    grid->SetAlign(alClient);
    grid->SetOptions(grid->Options() | dgRowSelect);
    grid->SetDataSource(&source);
    // The first call shows both splitter panes at 79 percent; a second call hides the lower-right
    // pane again.
    board.KanbanLegendDataMenuClick(nullptr);
    EXPECT_EQ(board.LegendSplitter->HiddenPane(), hpNone);
    EXPECT_EQ(board.LegendSplitter->Percent(), 79);
    board.Show();
    // The grab is taken only once the grid is on screen; otherwise the picture could miss it.
    ASSERT_TRUE(WaitUntil([&] { return grid->Showing(); }));
    dataset.MoveBy(3);
    GrabToArtifactPng(board, "data-form.png");
    // More than ten buffered rows shows the grid got real height from the layout.
    EXPECT_GT(grid->DataLink().BufferCount(), 10);
    board.KanbanLegendDataMenuClick(nullptr);
    EXPECT_EQ(board.LegendSplitter->HiddenPane(), hpLowerRight);
    // The board belongs to the fixture and outlives this function, so the grid is deleted here,
    // before the local source and dataset it refers to are destroyed.
    delete grid;
}
