#pragma once
// The painted grid: rows and columns of cells, the first FixedRows and FixedCols of them fixed
// (titles), the others scrolled by TopRow and LeftCol. A cell's rectangle leaves out the grid line
// after it; a cell out of view has an all-zero rectangle. Row and Col are the current cell. The
// grid draws itself cell by cell through DrawCell on a canvas, moves the current cell with the
// mouse, the arrow and page keys and the wheel, and lets the user size columns (goColSizing).
// Key and wheel handlers run first and can take the event (Key = 0, Handled = true).
#include "vcl/controls/TWinControl.h"
#include "vcl/graphics/TCanvas.h"

#include <vector>

enum TGridOption : unsigned
{
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goRowSizing = 1u << 5,
    goColSizing = 1u << 6,
    goTabs = 1u << 7,
    goRowSelect = 1u << 8,
    goDrawFocusSelected = 1u << 9,
    goThumbTracking = 1u << 10
};
using TGridOptions = unsigned;

enum TGridDrawStateFlag : unsigned
{
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdFixed = 1u << 2
};
using TGridDrawState = unsigned;

#include "vcl/controls/TScrollStyle.h"

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

struct TGridCoord
{
    int X = -1;
    int Y = -1;
};

struct TCustomGridImpl;

class TCustomGrid : public TWinControl
{
    VCL_CLASS(TCustomGrid, TWinControl)

    explicit TCustomGrid(TComponent* prmOwner);
    ~TCustomGrid() override;

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetColCount(int prmCount);
    void SetRowCount(int prmCount);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetFixedCols(int prmCount);
    void SetFixedRows(int prmCount);
    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Every column (row) takes the new default size.
    void SetDefaultColWidth(int prmWidth);
    void SetDefaultRowHeight(int prmHeight);
    // A width below 0 hides the column.
    int ColWidths(int prmCol) const;
    void SetColWidths(int prmCol, int prmWidth);
    int RowHeights(int prmRow) const;
    void SetRowHeights(int prmRow, int prmHeight);
    // 1 with any of the line options of the cells, else 0.
    int GridLineWidth() const;
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions prmOptions);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle prmScrollBars);

    // The first scrolled row (column) in view.
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    void SetTopRow(int prmRow);
    void SetLeftCol(int prmCol);
    // Scrolled rows (columns) wholly in view.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    int Row() const { return row_; }
    int Col() const { return col_; }
    // Through SelectCell; the cell is scrolled into view.
    void SetRow(int prmRow) { FocusCell(col_, prmRow); }
    void SetCol(int prmCol) { FocusCell(prmCol, row_); }

    TRect CellRect(int prmCol, int prmRow) const;
    // The cell under a point of the client area; -1 for each coordinate outside the cells. A cell
    // takes its left and top edges and the grid line after it.
    void MouseToCell(int prmX, int prmY, int& prmCol, int& prmRow) const;
    TGridCoord MouseCoord(int prmX, int prmY) const;
    // Whether a press there starts sizing a column.
    bool InColSizingArea(int prmX, int prmY) const;

    int ClientWidth() const override;
    int ClientHeight() const override;

    TCanvas& Canvas();
    // Draws again at the next paint.
    void Invalidate();

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    // The wheel turned towards the user (down) or away, at a point of the client area: the
    // handler first, then the grid's own step.
    void MouseWheel(bool prmDown, TShiftState prmShift, TPoint prmPos);

protected:
    // Draws one cell; its background is already filled for its state.
    virtual void DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState);
    virtual bool SelectCell(int prmCol, int prmRow);
    virtual void TopLeftChanged();
    // The grid's own step for the wheel, after an unhandled wheel event.
    virtual void WheelStep(bool prmDown);
    // The vertical scroll bar: its range and place, and the user's moves of it.
    virtual void UpdateVerticalScrollBar();
    virtual void VerticalScrolled(int prmAction, int prmPosition);
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void MouseMove(TShiftState prmShift, int prmX, int prmY) override;
    void MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void KeyDown(WORD& prmKey, TShiftState prmShift) override;
    void Resized() override;

    // Moves the current cell through SelectCell and scrolls it into view.
    void FocusCell(int prmCol, int prmRow);
    // Sets the current cell as it is, without asking and without scrolling.
    void SetCurrentCell(int prmCol, int prmRow);
    // The vertical bar's shape and value, for grids that scroll another way.
    void SetVerticalBar(int prmMin, int prmMax, int prmPageStep, int prmValue, bool prmNeeded);
    bool Sizing() const { return sizingCol_ >= 0; }
    void UpdateScrollBars();
    // The canvas's brush and font colours for a cell of the background, selected or not.
    void SelectionColors(TCanvas& prmCanvas, TColor prmBackground, bool prmSelected) const;

private:
    friend struct TCustomGridImpl;
    void Paint(TCanvas& prmCanvas);
    // The left edges of the columns in view, and the top edges of the rows in view (-1: not in view).
    int ColLeft(int prmCol) const;
    int RowTop(int prmRow) const;
    int MaxTopRow() const;
    int MaxLeftCol() const;

    std::unique_ptr<TCustomGridImpl> gridImpl_;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle scrollBars_ = ssBoth;
    int topRow_ = 1;
    int leftCol_ = 1;
    int row_ = 1;
    int col_ = 1;
    int sizingCol_ = -1;
    int sizingStartX_ = 0;
    int sizingStartWidth_ = 0;
};
