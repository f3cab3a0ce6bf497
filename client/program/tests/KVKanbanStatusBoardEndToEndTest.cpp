// The Kanban Status Board against the real server on the demo plant: the replenishment view lists
// the demo loops, and a cell filter narrows them to that cell's loops.
#include "boards/KVKanbanStatusBoard_FRM.h"
#include "framework/KVClient_FRM.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"

#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// Gathers the supplying source of every line on the board into a set, so repeated sources count
// once and a filter can be checked by comparing sets.
std::set<String> Sources(TKVKanbanStatusBoardForm& prmBoard)
{
    std::set<String> sources;
    for (int i = 0; i < prmBoard.KVBitmapLines->TotalLineCount(); ++i)
    {
        sources.insert(prmBoard.KVBitmapLines->Lines(i)->SupplyingSource);
    }
    return sources;
}

TEST(KanbanStatusBoardEndToEnd, ListsTheDemoLoopsAndFiltersByACell)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    ASSERT_TRUE(client.Main().Server);
    std::unique_ptr<TKVKanbanStatusBoardForm> board(Forms::Create<TKVKanbanStatusBoardForm>(nullptr));
    board->Show();
    Application->ProcessMessages();
    for (const TMessageRequest& message : client.Messages())
    {
        ADD_FAILURE() << "message: " << StringToUtf8(message.Text);
    }
    EXPECT_EQ(board->ViewMode(), 1);
    EXPECT_EQ(board->StringGrid->Cells(0, 0), L"Supplying Source");
    const int lines = board->KVBitmapLines->TotalLineCount();
    ASSERT_GT(lines, 1) << "the demo plant has replenishment loops";
    // One grid row per loop plus the header row, so five loops give six rows.
    EXPECT_EQ(board->StringGrid->RowCount(), lines + 1) << "every demo loop holds replenishment kanbans";
    // At least one shape per line: with five lines the count must exceed four.
    EXPECT_GT(board->KVBitmapLines->ShapeCount(), lines - 1);
    EXPECT_GT(board->DataModule()->TimeStamp, 0);
    GrabToArtifactPng(*board, "kanban-status-board.png");

    // A production loop has no supplier part number.
    String cell;
    // Stops at the first line with a source but no supplier part number; that line's source is
    // taken as the cell.
    for (int i = 0; i < lines && cell.empty(); ++i)
    {
        const TKVStatusLine* line = board->KVBitmapLines->Lines(i);
        if (line->SupplierPartNumber.empty() && !line->SupplyingSource.empty())
        {
            cell = line->SupplyingSource;
        }
    }
    ASSERT_FALSE(cell.empty());
    // The cell is given quoted to one filter and bare to the other, then graph and header are
    // refreshed so the checks below see the filtered board.
    board->DataModule()->SetFilterProd(L"'" + cell + L"'");
    board->DataModule()->SetFilterProdPD(cell);
    board->RefreshGraph();
    board->RefreshGridHeader();
    EXPECT_EQ(board->StringGrid->Cells(0, 0), L"Production Cell");
    // Under a cell filter the fifth column is hidden by its zero width.
    EXPECT_EQ(board->StringGrid->ColWidths(4), 0);
    EXPECT_LT(board->KVBitmapLines->TotalLineCount(), lines);
    std::set<String> sources = Sources(*board);
    sources.erase(String()); // kanbans without a cell pass every filter
    EXPECT_EQ(sources, std::set<String>{cell});
    // The grid's first data row follows the first filtered line.
    EXPECT_EQ(board->StringGrid->Cells(0, 1), board->KVBitmapLines->Lines(0)->SupplyingSource);
}
} // namespace
