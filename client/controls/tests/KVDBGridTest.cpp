// The boards' data grid: which presses move the current row and change the multi-selection, over
// a memory dataset of 20 rows of which the first ten are in view.
#include "testsupport/GuiTestSupport.h"

#include "controls/KVDBGrid_CMP.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class KVDBGridTest : public ::testing::Test
{
protected:
    KVDBGridTest()
    {
        table.FieldDefs()->Add(L"SEQNO", nxrftInteger);
        dataset.SetRAMTable(&table);
        dataset.Open();
        for (int i = 1; i <= 20; ++i)
        {
            dataset.Append();
            dataset.FieldByName(L"SEQNO")->SetAsInteger(i);
            dataset.Post();
        }
        dataset.First();
        source.SetDataSet(&dataset);
        grid.SetBounds(0, 0, 300, 11 * Pitch());
        grid.SetOptions(grid.Options() | dgMultiSelect | dgRowSelect);
        grid.SetDataSource(&source);
    }

    int Current() { return dataset.FieldByName(L"SEQNO")->AsInteger(); }
    void GoTo(int prmSeqNo) { dataset.MoveBy(prmSeqNo - Current()); }
    // Selects the rows and leaves the dataset on prmCurrent.
    void Arrange(int prmCurrent, const std::set<int>& prmSelected)
    {
        for (int row : prmSelected)
        {
            GoTo(row);
            grid.SelectedRows().SetCurrentRowSelected(true);
        }
        GoTo(prmCurrent);
    }
    std::set<int> Selected()
    {
        const TBookmark here = dataset.Bookmark();
        std::set<int> rows;
        for (int i = 0; i < grid.SelectedRows().Count(); ++i)
        {
            dataset.GotoBookmark(grid.SelectedRows().Items(i));
            rows.insert(Current());
        }
        dataset.GotoBookmark(here);
        return rows;
    }
    // The grid row of a data row while the first rows are in view (row 0 is the titles).
    // A row and its line, as tall as the grid's font needs.
    int Pitch() const { return grid.DefaultRowHeight() + grid.GridLineWidth(); }
    TPoint RowPoint(int prmRow) const { return Point(TDBGrid::IndicatorWidth + 20, prmRow * Pitch() + 5); }

    TNXRAMTable table{nullptr};
    TNXMemoryDataset dataset{nullptr};
    TDataSource source{nullptr};
    TKVDBGrid grid{nullptr};
};
} // namespace

TEST_F(KVDBGridTest, PressesMoveAndSelectAsTheBoardsExpect)
{
    struct Case
    {
        const char* name;
        int current;
        std::set<int> selected;
        int pressed; // grid row; 0 is the titles
        TShiftState shift;
        int expectedCurrent;
        std::set<int> expectedSelected;
    };
    const Case cases[] = {
        {"plain click selects the pressed row alone", 1, {1, 3}, 5, {}, 5, {5}},
        {"ctrl adds the pressed row", 1, {1}, 5, {ssCtrl}, 5, {1, 5}},
        {"ctrl takes a selected row out", 1, {1, 3}, 3, {ssCtrl}, 3, {1}},
        {"shift selects down to the pressed row", 2, {7}, 5, {ssShift}, 5, {2, 3, 4, 5}},
        {"shift selects up to the pressed row", 6, {}, 3, {ssShift}, 3, {3, 4, 5, 6}},
        {"plain click on the current row keeps the selection", 4, {2, 4, 6}, 4, {}, 4, {2, 4, 6}},
        {"ctrl on the current row keeps the selection", 4, {2, 4}, 4, {ssCtrl}, 4, {2, 4}},
        {"shift on the current row keeps the selection", 4, {2, 4}, 4, {ssShift}, 4, {2, 4}},
        {"a press on the titles changes nothing", 4, {2, 4}, 0, {}, 4, {2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        grid.SelectedRows().Clear();
        dataset.First();
        Arrange(c.current, c.selected);
        ClickAt(grid, RowPoint(c.pressed).X, RowPoint(c.pressed).Y, c.shift);
        EXPECT_EQ(Current(), c.expectedCurrent);
        EXPECT_EQ(Selected(), c.expectedSelected);
    }
}

TEST_F(KVDBGridTest, WithoutMultiSelectPressesOnlyMoveTheRow)
{
    grid.SetOptions(grid.Options() & ~dgMultiSelect);
    ClickAt(grid, RowPoint(4).X, RowPoint(4).Y, {ssShift});
    EXPECT_EQ(Current(), 4);
    ClickAt(grid, RowPoint(6).X, RowPoint(6).Y, {ssCtrl});
    EXPECT_EQ(Current(), 6);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    // Each press fires the board's handler after the grid's own move.
    int pressedOn = 0;
    grid.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { pressedOn = Current(); };
    ClickAt(grid, RowPoint(2).X, RowPoint(2).Y);
    EXPECT_EQ(pressedOn, 2);
}

TEST_F(KVDBGridTest, AClosedDatasetTakesNoPressAndFiresNoHandler)
{
    bool fired = false;
    grid.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { fired = true; };
    dataset.Close();
    ClickAt(grid, RowPoint(3).X, RowPoint(3).Y);
    EXPECT_FALSE(fired);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}
