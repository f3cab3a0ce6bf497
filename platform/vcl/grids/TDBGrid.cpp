/*
 * Shows the records of a dataset through a data link. Each entry of columns_ becomes a grid column
 * after an optional indicator column, and each grid row below an optional title row shows one
 * record from the link's buffer. LayoutChanged sets the column count and widths, then
 * UpdateRowCount sizes the buffer to the rows that fit, and DataChanged puts the current cell on
 * the link's active record. Keys, the wheel, the scroll bar and clicks move the record through the
 * link instead of scrolling the grid's own rows. While updateLock_ is above 0, layout and data
 * changes only set changePending_, and the last EndUpdate replays them as one LayoutChanged.
 */
#include "vcl/grids/TDBGrid.h"

#include "vcl/controls/QtControls.h"
#include "vcl/db/TDataSet.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"

#include <QAbstractSlider>

#include <algorithm>

TDBGrid::TDBGrid(TComponent* prmOwner)
    : TCustomGrid(prmOwner), dataLink_(*this), columns_(this), selectedRows_(dataLink_)
{
    // Derives the offsets and the base grid options from the default dbOptions_, then LinkActive
    // lays the grid out with no active link.
    SetOptions(dbOptions_);
    LinkActive(false);
}

TDBGrid::~TDBGrid()
{
    // The columns ask the link for fields while they go.
    columns_.Clear();
    // Detaches the link only once the columns are gone.
    dataLink_.SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const
{
    return dataLink_.DataSource();
}

void TDBGrid::SetDataSource(TDataSource* prmDataSource)
{
    dataLink_.SetDataSource(prmDataSource);
    // The link may stay inactive, for example with a null source, and the layout follows whatever
    // Active reports.
    LinkActive(dataLink_.Active());
}

void TDBGrid::SetOptions(TDBGridOptions prmOptions)
{
    dbOptions_ = prmOptions;
    // Without dgMultiSelect no row stays selected, so DrawCell never shows an old selection.
    if ((dbOptions_ & dgMultiSelect) == 0)
    {
        selectedRows_.Clear();
    }
    // Each offset is 0 or 1; with both titles and indicator, the first data cell is column 1, row
    // 1.
    titleOffset_ = (dbOptions_ & dgTitles) != 0 ? 1 : 0;
    indicatorOffset_ = (dbOptions_ & dgIndicator) != 0 ? 1 : 0;
    // Fixed lines are always drawn; data lines follow dgColLines and dgRowLines.
    TGridOptions options = goFixedVertLine | goFixedHorzLine;
    if ((dbOptions_ & dgColLines) != 0)
    {
        options |= goVertLine;
    }
    if ((dbOptions_ & dgRowLines) != 0)
    {
        options |= goHorzLine;
    }
    if ((dbOptions_ & dgColumnResize) != 0)
    {
        options |= goColSizing;
    }
    if ((dbOptions_ & dgRowSelect) != 0)
    {
        options |= goRowSelect;
    }
    TCustomGrid::SetOptions(options);
    // The offsets may have changed, so columns and rows are laid out again.
    LayoutChanged();
}

TField* TDBGrid::SelectedField() const
{
    TColumn* column = ColumnAt(Col());
    return column != nullptr ? column->Field() : nullptr;
}

TColumn* TDBGrid::ColumnAt(int prmCol) const
{
    // With an indicator, grid column 3 maps to item 2, and column 0 gives -1 and so nullptr.
    const int index = prmCol - indicatorOffset_;
    return index >= 0 && index < columns_.Count() ? columns_.Items(index) : nullptr;
}

int TDBGrid::DefaultColumnWidth(const TColumn& prmColumn)
{
    TField* field = prmColumn.Field();
    if (field == nullptr)
    {
        return DefaultColWidth();
    }
    TCanvas& canvas = Canvas();
    canvas.Font.Assign(Font());
    // With DisplayWidth 10 and a "0" 7 pixels wide, the field needs 74; a title 90 pixels wide
    // needs 94, which wins.
    const int fieldWidth = field->DisplayWidth() * canvas.TextWidth(L"0") + 4;
    const int titleWidth = (dbOptions_ & dgTitles) != 0 ? canvas.TextWidth(prmColumn.TitleCaption()) + 4 : 0;
    return std::max(fieldWidth, titleWidth);
}

void TDBGrid::LinkActive(bool prmActive)
{
    // Columns are rebuilt from the fields only in the csDefault state; other states keep their
    // columns.
    if (columns_.State() == csDefault)
    {
        columns_.RebuildColumns();
    }
    if (!prmActive)
    {
        selectedRows_.Clear();
    }
    LayoutChanged();
}

void TDBGrid::LayoutChanged()
{
    if (updateLock_ > 0)
    {
        changePending_ = true;
        return;
    }
    // Columns are counted and sized while none is fixed; the fixed count is set again after the
    // widths.
    SetFixedCols(0);
    SetFixedRows(0);
    // At least one data column exists even when columns_ is empty.
    SetColCount(indicatorOffset_ + std::max(1, columns_.Count()));
    if (indicatorOffset_ > 0)
    {
        SetColWidths(0, IndicatorWidth);
    }
    for (int i = 0; i < columns_.Count(); ++i)
    {
        TColumn* column = columns_.Items(i);
        // A hidden column keeps its place in the numbering but takes no room.
        SetColWidths(indicatorOffset_ + i, column->Visible() ? column->Width() : -1);
    }
    SetFixedCols(indicatorOffset_);
    UpdateRowCount();
    DataChanged();
}

void TDBGrid::UpdateRowCount()
{
    // Raising the count first leaves at least one row below the fixed title rows.
    SetRowCount(std::max(titleOffset_ + 1, RowCount()));
    SetFixedRows(titleOffset_);
    // The ring holds the rows that fit whole below the titles.
    const int line = GridLineWidth();
    const int room = ClientHeight() - titleOffset_ * (DefaultRowHeight() + line);
    const int rows = std::max(1, room / (DefaultRowHeight() + line));
    if (dataLink_.Active() && dataLink_.BufferCount() != rows)
    {
        dataLink_.SetBufferCount(rows);
    }
    // One grid row per buffered record, at least one, and the grid is kept scrolled to the first
    // data row.
    SetRowCount(titleOffset_ + std::max(1, dataLink_.Active() ? dataLink_.RecordCount() : 0));
    SetTopRow(titleOffset_);
}

void TDBGrid::DataChanged()
{
    if (updateLock_ > 0)
    {
        changePending_ = true;
        return;
    }
    // A nested call made while this one runs returns without work.
    if (inDataChange_)
    {
        return;
    }
    inDataChange_ = true;
    UpdateRowCount();
    // Keeps the column but never the indicator column; with titles on, active record 3 becomes row
    // 4.
    SetCurrentCell(std::max(Col(), indicatorOffset_), titleOffset_ + dataLink_.ActiveRecord());
    UpdateScrollBars();
    inDataChange_ = false;
    Invalidate();
}

void TDBGrid::EndUpdate()
{
    // Only the call that brings the counter to 0 replays pending changes; at 0 the call does
    // nothing.
    if (updateLock_ > 0 && --updateLock_ == 0 && changePending_)
    {
        changePending_ = false;
        LayoutChanged();
    }
}

void TDBGrid::Resized()
{
    TCustomGrid::Resized();
    // A new height can change how many records the buffer holds.
    UpdateRowCount();
    DataChanged();
}

void TDBGrid::UpdateVerticalScrollBar()
{
    TDataSet* dataSet = dataLink_.Active() ? dataLink_.DataSet() : nullptr;
    const int count = dataSet != nullptr ? dataSet->RecordCount() : 0;
    const int recNo = dataSet != nullptr ? dataSet->RecNo() : 0;
    const int page = std::max(1, dataLink_.BufferCount());
    // The bar counts from 0, so its value is RecNo - 1. For example, 50 records, page 7 and RecNo
    // 10 give range 0..49, value 9, and a visible bar.
    SetVerticalBar(0, std::max(0, count - 1), page, std::max(0, recNo - 1), count > page);
}

void TDBGrid::VerticalScrolled(int prmAction, int prmPosition)
{
    if (!dataLink_.Active())
    {
        return;
    }
    TDataSet* dataSet = dataLink_.DataSet();
    const int page = std::max(1, dataLink_.BufferCount());
    switch (prmAction)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        dataLink_.MoveBy(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        dataLink_.MoveBy(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        dataLink_.MoveBy(page);
        break;
    case QAbstractSlider::SliderPageStepSub:
        dataLink_.MoveBy(-page);
        break;
    case QAbstractSlider::SliderToMinimum:
        dataSet->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        dataSet->Last();
        break;
    default:
        // Covers thumb moves: position 19 with RecNo 10 moves by 10. A RecNo of 0 or less leaves
        // the record where it is.
        if (dataSet->RecNo() > 0)
        {
            dataLink_.MoveBy(prmPosition + 1 - dataSet->RecNo());
        }
        break;
    }
    // Brings the bar back in line with the record that is now current.
    UpdateScrollBars();
}

void TDBGrid::WheelStep(bool prmDown)
{
    // The wheel moves the record by one instead of scrolling rows.
    dataLink_.MoveBy(prmDown ? 1 : -1);
}

void TDBGrid::MoveToRow(int prmRow)
{
    // A click three rows below the current one moves the record by 3.
    const int distance = prmRow - Row();
    if (distance != 0)
    {
        dataLink_.MoveBy(distance);
    }
}

void TDBGrid::SelectRange(int prmFromRow, int prmToRow)
{
    // From the current row towards the pressed one, one row at a time, the pressed one included.
    selectedRows_.Clear();
    selectedRows_.SetCurrentRowSelected(true);
    const int step = prmToRow > prmFromRow ? 1 : -1;
    // Stops early when MoveBy returns 0, leaving only the rows reached selected.
    for (int row = prmFromRow; row != prmToRow; row += step)
    {
        if (dataLink_.MoveBy(step) == 0)
        {
            break;
        }
        selectedRows_.SetCurrentRowSelected(true);
    }
}

void TDBGrid::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    const TGridCoord cell = MouseCoord(prmX, prmY);
    // A point counts as outside only when both coordinates are -1; a point on the title or
    // indicator strip still goes on.
    if (prmShift.Contains(ssDouble) || InColSizingArea(prmX, prmY) || !dataLink_.Active() ||
        (cell.X < 0 && cell.Y < 0))
    {
        // The platform grid's own handling: sizing, or nothing to select.
        TCustomGrid::MouseDown(prmButton, prmShift, prmX, prmY);
        return;
    }
    // Takes focus only when the widget accepts it.
    if (Impl().Widget->focusPolicy() != Qt::NoFocus)
    {
        SetFocus();
    }
    // Acts only on data rows that hold a buffered record.
    if (cell.Y >= titleOffset_ && RingIndex(cell.Y) < dataLink_.RecordCount())
    {
        const bool multi = (dbOptions_ & dgMultiSelect) != 0 && prmButton == mbLeft;
        // A Shift range needs a different row; CheckBrowseMode runs before the dataset moves.
        if (multi && prmShift.Contains(ssShift) && cell.Y != Row())
        {
            dataLink_.DataSet()->CheckBrowseMode();
            SelectRange(Row(), cell.Y);
        }
        else
        {
            MoveToRow(cell.Y);
            if (multi && prmShift.Contains(ssCtrl))
            {
                selectedRows_.SetCurrentRowSelected(!selectedRows_.CurrentRowSelected());
            }
            else if (multi)
            {
                selectedRows_.Clear();
                selectedRows_.SetCurrentRowSelected(true);
            }
        }
        // A click on the indicator column changes only the record.
        if (cell.X >= indicatorOffset_)
        {
            SetCurrentCell(cell.X, Row());
        }
        Invalidate();
    }
    // Skips TCustomGrid's handling, so the base grid does not move the current cell by itself.
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}

void TDBGrid::MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // Read before the base call, which may end the sizing.
    const bool sizing = Sizing();
    const TGridCoord cell = MouseCoord(prmX, prmY);
    TCustomGrid::MouseUp(prmButton, prmShift, prmX, prmY);
    if (sizing)
    {
        // The user sized a column: the column keeps that width.
        for (int i = 0; i < columns_.Count(); ++i)
        {
            TColumn* column = columns_.Items(i);
            // Hidden columns carry width -1 in the grid and keep their own width.
            if (column->Visible() && column->Width() != ColWidths(indicatorOffset_ + i))
            {
                column->width_ = ColWidths(indicatorOffset_ + i);
            }
        }
        return;
    }
    if (prmButton == mbLeft && cell.X >= indicatorOffset_ && cell.Y >= 0)
    {
        TColumn* column = ColumnAt(cell.X);
        // A title row fires OnTitleClick and a data row fires OnCellClick; the indicator column
        // fires neither.
        const TDBGridClickEvent& handler = cell.Y < titleOffset_ ? OnTitleClick : OnCellClick;
        if (column != nullptr && handler)
        {
            handler(column);
        }
    }
}

void TDBGrid::KeyDown(WORD& prmKey, TShiftState prmShift)
{
    // A key the handler took arrives as 0 and falls to default.
    TWinControl::KeyDown(prmKey, prmShift);
    if (!dataLink_.Active())
    {
        return;
    }
    TDataSet* dataSet = dataLink_.DataSet();
    const int page = std::max(1, dataLink_.BufferCount());
    switch (prmKey)
    {
    case VK_UP:
        dataLink_.MoveBy(-1);
        break;
    case VK_DOWN:
        dataLink_.MoveBy(1);
        break;
    case VK_PRIOR:
        dataLink_.MoveBy(-page);
        break;
    case VK_NEXT:
        dataLink_.MoveBy(page);
        break;
    case VK_HOME:
        if (prmShift.Contains(ssCtrl))
        {
            dataSet->First();
        }
        else
        {
            // Home goes to the first data column and End to the last column, both on the same
            // record.
            SetCurrentCell(indicatorOffset_, Row());
        }
        break;
    case VK_END:
        if (prmShift.Contains(ssCtrl))
        {
            dataSet->Last();
        }
        else
        {
            SetCurrentCell(ColCount() - 1, Row());
        }
        break;
    case VK_LEFT:
        // Left stops at the first data column; Right goes through SetCol and SelectCell.
        SetCol(std::max(indicatorOffset_, Col() - 1));
        break;
    case VK_RIGHT:
        SetCol(Col() + 1);
        break;
    default:
        return;
    }
    // Marks handled keys as taken.
    prmKey = 0;
}

void TDBGrid::DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState)
{
    TCanvas& canvas = Canvas();
    // Title cells get only their caption, inset by 2 pixels.
    if (prmRow < titleOffset_)
    {
        TColumn* column = ColumnAt(prmCol);
        if (column != nullptr)
        {
            canvas.TextRect(prmRect, prmRect.Left + 2, prmRect.Top + 2, column->TitleCaption());
        }
        return;
    }
    const int ring = RingIndex(prmRow);
    // Rows with no record are filled with the background.
    if (!dataLink_.Active() || ring >= dataLink_.RecordCount())
    {
        canvas.Brush.Color = Color();
        canvas.FillRect(prmRect);
        return;
    }
    const int active = dataLink_.ActiveRecord();
    // Makes this row's record active so fields read its values; Restore resets it on every return
    // path.
    dataLink_.SetActiveRecord(ring);
    struct Restore
    {
        TGridDataLink& Link;
        int Active;
        ~Restore() { Link.SetActiveRecord(Active); }
    } restore{dataLink_, active};
    if (prmCol < indicatorOffset_)
    {
        // The arrow is drawn only on the current record, as a triangle 8 pixels tall.
        if (ring == active)
        {
            // The current record's arrow.
            const int cx = prmRect.Left + 3;
            const int cy = (prmRect.Top + prmRect.Bottom) / 2;
            canvas.Brush.Color = clBlack;
            canvas.Pen.Color = clBlack;
            canvas.Polygon({Point(cx, cy - 4), Point(cx + 4, cy), Point(cx, cy + 4)});
        }
        return;
    }
    // Drops the base grid's selection flags and works them out again from the record.
    TGridDrawState state = prmState & ~static_cast<TGridDrawState>(gdSelected | gdFocused);
    const bool current = ring == active;
    // Reads the selection of the row being drawn, since that record is active now.
    const bool selected = (dbOptions_ & dgMultiSelect) != 0 && selectedRows_.CurrentRowSelected();
    const bool rowSelect = (dbOptions_ & dgRowSelect) != 0;
    // A cell is selected when its row is multi-selected, or when it is on the current record and
    // either rows are selected whole or it is the current column.
    if (selected || (current && (rowSelect || prmCol == Col())))
    {
        state |= gdSelected;
        if (Focused())
        {
            state |= gdFocused;
        }
    }
    canvas.Font.Assign(Font());
    SelectionColors(canvas, Color(), (state & gdSelected) != 0);
    TColumn* column = ColumnAt(prmCol);
    TField* field = column != nullptr ? column->Field() : nullptr;
    // The handler draws after the default text, over it.
    DefaultDrawDataCell(prmRect, field, state);
    if (OnDrawDataCell)
    {
        OnDrawDataCell(this, prmRect, field, state);
    }
}

void TDBGrid::DefaultDrawDataCell(const TRect& prmRect, TField* prmField, TGridDrawState)
{
    TCanvas& canvas = Canvas();
    const String text = prmField != nullptr ? prmField->DisplayText() : String();
    TAlignment alignment = prmField != nullptr ? prmField->Alignment : taLeftJustify;
    // The first column showing this field overrides the field's own alignment.
    for (int i = 0; i < columns_.Count(); ++i)
    {
        if (columns_.Items(i)->Field() == prmField && prmField != nullptr)
        {
            alignment = columns_.Items(i)->Alignment();
            break;
        }
    }
    int x = prmRect.Left + 2;
    if (alignment == taRightJustify)
    {
        x = prmRect.Right - canvas.TextWidth(text) - 2;
    }
    else if (alignment == taCenter)
    {
        // A 100-pixel cell with 40 pixels of text starts at Left + 30.
        x = prmRect.Left + (prmRect.Width() - canvas.TextWidth(text)) / 2;
    }
    canvas.TextRect(prmRect, x, prmRect.Top + 2, text);
}
