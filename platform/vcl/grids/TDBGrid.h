#pragma once
// The data grid: one row per record of its dataset's ring, which holds as many records as the
// grid shows whole rows, and one column per column of Columns (grid column 0 is the indicator with
// dgIndicator, row 0 the titles with dgTitles). The current row is the dataset's current record;
// the grid's keys, wheel, vertical scroll bar and presses move the dataset. With dgMultiSelect,
// SelectedRows holds the selected records' bookmarks in the dataset's order: Ctrl+click toggles a
// row, Shift+click selects from the current row to the pressed one, a plain click selects the
// pressed row alone.
#include "vcl/db/TBookmarkList.h"
#include "vcl/grids/TCustomGrid.h"
#include "vcl/grids/TDBGridColumns.h"
#include "vcl/grids/TGridDataLink.h"

class TDataSource;

enum TDBGridOption : unsigned
{
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12
};
using TDBGridOptions = unsigned;

using TDrawDataCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TCustomGrid
{
    VCL_CLASS(TDBGrid, TCustomGrid)

    explicit TDBGrid(TComponent* prmOwner);
    ~TDBGrid() override;

    static constexpr int IndicatorWidth = 11;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* prmDataSource);
    TGridDataLink& DataLink() { return dataLink_; }
    TDBGridColumns& Columns() { return columns_; }
    TDBGridOptions Options() const { return dbOptions_; }
    void SetOptions(TDBGridOptions prmOptions);
    bool ReadOnly = false;
    TBookmarkList& SelectedRows() { return selectedRows_; }
    // The number of fields the columns show.
    int FieldCount() const { return columns_.Count(); }
    // The field of the current column.
    TField* SelectedField() const;
    int TitleOffset() const { return titleOffset_; }
    int IndicatorOffset() const { return indicatorOffset_; }

    // Changes of the dataset are only noted while updates are suspended; EndUpdate shows them.
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();

    // Writes the field's display text into the cell, aligned as its column says.
    void DefaultDrawDataCell(const TRect& prmRect, TField* prmField, TGridDrawState prmState);

    TDrawDataCellEvent OnDrawDataCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;

    // The column layout changed (columns added, widths, visibility).
    void LayoutChanged();

protected:
    void DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState) override;
    void WheelStep(bool prmDown) override;
    void UpdateVerticalScrollBar() override;
    void VerticalScrolled(int prmAction, int prmPosition) override;
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void KeyDown(WORD& prmKey, TShiftState prmShift) override;
    void Resized() override;

    // Moves the dataset by the distance from the current row to prmRow.
    void MoveToRow(int prmRow);
    // Clears the selection and selects every row from prmFromRow (the current one) to prmToRow,
    // moving the dataset there.
    void SelectRange(int prmFromRow, int prmToRow);

private:
    friend class TGridDataLink;
    friend class TColumn;
    friend class TDBGridColumns;

    void LinkActive(bool prmActive);
    void DataChanged();
    void UpdateRowCount();
    // The data row of a grid row in the dataset's ring: grid rows below the titles.
    int RingIndex(int prmRow) const { return prmRow - titleOffset_; }
    int DefaultColumnWidth(const TColumn& prmColumn);
    TColumn* ColumnAt(int prmCol) const;

    TGridDataLink dataLink_;
    TDBGridColumns columns_;
    TBookmarkList selectedRows_;
    TDBGridOptions dbOptions_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    int titleOffset_ = 1;
    int indicatorOffset_ = 1;
    int updateLock_ = 0;
    bool changePending_ = false;
    bool inDataChange_ = false;
};
