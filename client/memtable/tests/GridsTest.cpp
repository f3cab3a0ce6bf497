// The data grid over a memory dataset of 50 rows: the ring the grid shows, the current row,
// cell geometry, multi-selection and drawing; and the string grid's cells and geometry.
#include "testsupport/GuiTestSupport.h"

#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "vcl/controls/TPanel.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/grids/TDBGrid.h"
#include "vcl/grids/TStringGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
constexpr int kRows = 50;
// Rows are 24 pixels and a line: the titles and ten data rows fit 275 pixels.
constexpr int kPitch = 25;

class DataGridTest : public ::testing::Test
{
protected:
    DataGridTest()
    {
        table.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
        table.FieldDefs()->Add(L"SEQNO", nxrftInteger);
        dataset.SetRAMTable(&table);
        dataset.Open();
        for (int i = 1; i <= kRows; ++i)
        {
            dataset.Append();
            dataset.FieldByName(L"KANBANID")->SetAsString(L"K" + std::to_wstring(i));
            dataset.FieldByName(L"SEQNO")->SetAsInteger(i);
            dataset.Post();
        }
        dataset.First();
        source.SetDataSet(&dataset);
        grid.SetBounds(0, 0, 300, 11 * kPitch);
        grid.SetDataSource(&source);
    }

    int CurrentSeqNo() { return dataset.FieldByName(L"SEQNO")->AsInteger(); }
    // A point inside a data row's first data column.
    TPoint RowPoint(int prmRow) { return Point(DBGridIndicatorWidth() + 10, prmRow * kPitch + 5); }
    static int DBGridIndicatorWidth() { return TDBGrid::IndicatorWidth + 1; }

    TNXRAMTable table{nullptr};
    TNXMemoryDataset dataset{nullptr};
    TDataSource source{nullptr};
    TDBGrid grid{nullptr};
};
} // namespace

TEST_F(DataGridTest, TheRingHoldsTheVisibleRowsAndTheCurrentRowFollowsTheDataset)
{
    EXPECT_EQ(grid.DataLink().BufferCount(), 10);
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(grid.ColCount(), 3); // the indicator and two fields
    EXPECT_EQ(grid.Row(), 1);

    dataset.MoveBy(4);
    EXPECT_EQ(grid.Row(), 5);
    // Past the last row in view the window moves with the dataset; the current row is the last one.
    dataset.MoveBy(10);
    EXPECT_EQ(CurrentSeqNo(), 15);
    EXPECT_EQ(grid.Row(), 10);
    dataset.Last();
    EXPECT_EQ(grid.Row(), 10);

    // Keys and the wheel move the dataset.
    SendKey(grid, VK_UP);
    EXPECT_EQ(CurrentSeqNo(), 49);
    EXPECT_EQ(grid.Row(), 9);
    grid.MouseWheel(false, {}, Point(0, 0));
    EXPECT_EQ(CurrentSeqNo(), 48);
    bool handledByBoard = false;
    grid.OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled)
    { Handled = handledByBoard = true; };
    grid.MouseWheel(true, {}, Point(0, 0));
    EXPECT_TRUE(handledByBoard);
    EXPECT_EQ(CurrentSeqNo(), 48);

    // A taller grid shows more rows; the ring grows with it.
    grid.SetHeight(21 * kPitch);
    EXPECT_EQ(grid.DataLink().BufferCount(), 20);
    EXPECT_EQ(CurrentSeqNo(), 48);
}

TEST_F(DataGridTest, ScrollingMovesTheBufferWindow)
{
    std::vector<String> drawn;
    grid.OnDrawDataCell = [&](TObject*, const TRect&, TField* Field, TGridDrawState)
    {
        if (Field->FieldName() == L"KANBANID")
        {
            drawn.push_back(Field->AsString());
        }
    };
    dataset.MoveBy(25);
    drawn.clear();
    GrabToArtifactPng(grid, "grids-scrolled.png");
    // The window ends at the current row, which came in from below.
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn.front(), L"K17");
    EXPECT_EQ(drawn.back(), L"K26");
    // The current record is still the cursor's after drawing every row.
    EXPECT_EQ(CurrentSeqNo(), 26);
}

TEST_F(DataGridTest, CellGeometryAndMouseToCell)
{
    grid.Columns().Add()->SetFieldName(L"KANBANID");
    grid.Columns().Items(0)->SetWidth(100);
    grid.Columns().Add()->SetFieldName(L"SEQNO");
    grid.Columns().Items(1)->SetWidth(80);
    EXPECT_EQ(grid.CellRect(0, 0), Rect(0, 0, 11, 24));
    EXPECT_EQ(grid.CellRect(1, 2), Rect(12, 50, 112, 74));
    EXPECT_EQ(grid.CellRect(2, 10), Rect(113, 250, 193, 274));
    // Out of view: below the last row shown, past the last column.
    EXPECT_EQ(grid.CellRect(1, 11), Rect(0, 0, 0, 0));
    EXPECT_EQ(grid.CellRect(3, 1), Rect(0, 0, 0, 0));

    struct Case
    {
        int X, Y, Col, Row;
    };
    // Each cell takes its left and top edges and the line after it.
    const Case cases[] = {{0, 0, 0, 0},     {11, 24, 0, 0},   {12, 25, 1, 1},    {111, 49, 1, 1},
                          {112, 50, 1, 2},  {113, 74, 2, 2},  {193, 75, 2, 3},   {194, 75, -1, 3},
                          {10, 299, 0, -1}, {-1, -1, -1, -1}, {299, 274, -1, 10}};
    for (const Case& c : cases)
    {
        int col = 0;
        int row = 0;
        grid.MouseToCell(c.X, c.Y, col, row);
        EXPECT_EQ(col, c.Col) << c.X << "," << c.Y;
        EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
    }

    // A hidden column keeps its number and takes no room.
    grid.Columns().Items(0)->SetVisible(false);
    EXPECT_EQ(grid.CellRect(1, 1), Rect(0, 0, 0, 0));
    EXPECT_EQ(grid.CellRect(2, 1), Rect(12, 25, 92, 49));
}

TEST_F(DataGridTest, SelectedRowsKeepTheDatasetOrderWhateverTheClickOrder)
{
    grid.SetOptions(grid.Options() | dgMultiSelect | dgRowSelect);
    std::vector<TColumn*> clicked;
    grid.OnCellClick = [&](TColumn* Column) { clicked.push_back(Column); };
    ClickAt(grid, RowPoint(7).X, RowPoint(7).Y);
    EXPECT_EQ(CurrentSeqNo(), 7);
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    for (int row : {3, 9, 1, 5})
    {
        ClickAt(grid, RowPoint(row).X, RowPoint(row).Y, {ssCtrl});
    }
    ASSERT_EQ(grid.SelectedRows().Count(), 5);
    for (int i = 1; i < grid.SelectedRows().Count(); ++i)
    {
        EXPECT_LT(dataset.CompareBookmarks(grid.SelectedRows().Items(i - 1), grid.SelectedRows().Items(i)),
                  0);
    }
    // The memory dataset orders its bookmarks from the last record to the first.
    std::vector<int> order;
    for (int i = 0; i < grid.SelectedRows().Count(); ++i)
    {
        dataset.GotoBookmark(grid.SelectedRows().Items(i));
        order.push_back(CurrentSeqNo());
    }
    EXPECT_EQ(order, (std::vector<int>{9, 7, 5, 3, 1}));
    EXPECT_EQ(clicked.size(), 5u);
    dataset.First();

    // Ctrl on a selected row takes it out; a plain click leaves the pressed row alone.
    ClickAt(grid, RowPoint(3).X, RowPoint(3).Y, {ssCtrl});
    EXPECT_EQ(grid.SelectedRows().Count(), 4);
    ClickAt(grid, RowPoint(2).X, RowPoint(2).Y);
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    EXPECT_TRUE(grid.SelectedRows().CurrentRowSelected());

    // Shift selects from the current row to the pressed one.
    ClickAt(grid, RowPoint(6).X, RowPoint(6).Y, {ssShift});
    EXPECT_EQ(grid.SelectedRows().Count(), 5);
    EXPECT_EQ(CurrentSeqNo(), 6);

    // A click on the titles changes neither the row nor the selection.
    ClickAt(grid, RowPoint(0).X, RowPoint(0).Y);
    EXPECT_EQ(CurrentSeqNo(), 6);
    EXPECT_EQ(grid.SelectedRows().Count(), 5);
}

TEST_F(DataGridTest, DrawDataCellRunsForEachVisibleCell)
{
    std::set<std::pair<String, int>> cells;
    int calls = 0;
    grid.OnDrawDataCell = [&](TObject*, const TRect& Rect, TField* Field, TGridDrawState)
    {
        ++calls;
        cells.insert({Field->FieldName(), Rect.Top / kPitch});
    };
    GrabToArtifactPng(grid, "grids-data.png");
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(cells.size(), 20u);
    EXPECT_TRUE(cells.count({L"SEQNO", 10}));

    // Nothing is drawn while updates are suspended changes, and EndUpdate shows them.
    grid.BeginUpdate();
    dataset.MoveBy(3);
    EXPECT_EQ(grid.Row(), 1);
    grid.EndUpdate();
    EXPECT_EQ(grid.Row(), 4);

    // A closed dataset leaves an empty grid.
    dataset.Close();
    calls = 0;
    GrabToArtifactPng(grid, "grids-closed.png");
    EXPECT_EQ(calls, 0);
}

TEST(StringGrid, CellsAndScrolledGeometry)
{
    TStringGrid grid(nullptr);
    grid.SetFixedCols(0);
    grid.SetColCount(6);
    grid.SetRowCount(40);
    grid.SetBounds(0, 0, 200, 200);
    grid.SetCells(2, 3, L"text");
    EXPECT_EQ(grid.Cells(2, 3), L"text");
    EXPECT_EQ(grid.Cells(3, 2), L"");
    // Cells past the counts are kept, an emptied cell reads empty, negative places hold nothing,
    // and a cell set while updating reads at once.
    grid.SetCells(9, 100, L"far");
    EXPECT_EQ(grid.Cells(9, 100), L"far");
    EXPECT_EQ(grid.Cells(9, 99), L"");
    EXPECT_EQ(grid.Cells(9, 101), L"");
    grid.SetCells(9, 100, L"");
    EXPECT_EQ(grid.Cells(9, 100), L"");
    grid.SetCells(-1, 0, L"x");
    EXPECT_EQ(grid.Cells(-1, 0), L"");
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.SetCells(1, 1, L"a");
    grid.EndUpdate();
    EXPECT_EQ(grid.Cells(1, 1), L"a");
    grid.EndUpdate();

    grid.SetTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    // The fixed row stays; scrolled-out rows have no rectangle.
    EXPECT_EQ(grid.CellRect(0, 0), Rect(0, 0, 64, 24));
    EXPECT_EQ(grid.CellRect(0, 10), Rect(0, 25, 64, 49));
    EXPECT_EQ(grid.CellRect(0, 5), Rect(0, 0, 0, 0));
    grid.SetTopRow(1000);
    EXPECT_EQ(grid.TopRow() + grid.VisibleRowCount(), grid.RowCount());

    // A key a handler takes leaves the current cell; others move it.
    grid.SetTopRow(1);
    WORD seen = 0;
    grid.OnKeyDown = [&](TObject*, WORD& Key, TShiftState)
    {
        seen = Key;
        if (Key == VK_RIGHT)
        {
            Key = 0;
        }
    };
    SendKey(grid, VK_DOWN);
    EXPECT_EQ(grid.Row(), 2);
    SendKey(grid, VK_RIGHT);
    EXPECT_EQ(seen, VK_RIGHT);
    EXPECT_EQ(grid.Col(), 0);
}

// A board drags rows out of its grid: the drag starts only past the threshold the board asked for,
// and the press still moves the current row.
TEST_F(DataGridTest, ADragBegunOnPressStartsPastItsThreshold)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 600, 400);
    grid.SetParent(form.get());
    auto* target = new TPanel(form.get());
    target->SetParent(form.get());
    target->SetBounds(350, 10, 200, 200);
    bool dropped = false;
    target->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& prmAccept) { prmAccept = true; };
    target->OnDragDrop = [&](TObject*, TObject* prmSource, int, int) { dropped = prmSource == &grid; };
    grid.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { grid.BeginDrag(false, 6); };
    form->Show();
    Application->ProcessMessages();

    const TPoint start = RowPoint(4);
    PressAt(grid, start.X, start.Y);
    EXPECT_EQ(CurrentSeqNo(), 4);
    MoveHeldTo(grid, grid, start.X + 5, start.Y);
    EXPECT_FALSE(grid.Dragging());
    MoveHeldTo(grid, grid, start.X + 7, start.Y);
    EXPECT_TRUE(grid.Dragging());
    MoveHeldTo(grid, *target, 20, 20);
    ReleaseHeldAt(grid, *target, 20, 20);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(grid.Dragging());
    grid.SetParent(nullptr);
}
