/*
 * Lays out, paints and scrolls a grid of cells on a Qt widget. Column widths and row heights live
 * in two vectors: the fixed items come first, and the scrolled items start at leftCol_ and
 * topRow_. AxisStart and LastFirst turn these into pixel positions and scroll limits for both
 * axes. The setters that change sizes, counts or the view call UpdateScrollBars and then
 * Invalidate, so the bars and the next paint follow the new layout. Clicks, navigation keys and
 * the wheel, unless a wheel handler takes it, move the current cell through FocusCell, which asks
 * SelectCell and then scrolls the cell into view.
 */
#include "vcl/grids/TCustomGrid.h"

#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"
#include "vcl/forms/TApplication.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace
{
class GridWidget : public QtPaintedWidget
{
public:
    explicit GridWidget(TCustomGrid* prmGrid) : grid_(prmGrid) {}

protected:
    void wheelEvent(QWheelEvent* prmEvent) override
    {
        // Only the vertical wheel counts. A purely horizontal turn has a y delta of 0 and is
        // ignored.
        const int delta = prmEvent->angleDelta().y();
        if (delta == 0)
        {
            return;
        }
        const QPoint p = prmEvent->position().toPoint();
        const TShiftState shift = ShiftFromQt(prmEvent->modifiers(), prmEvent->buttons());
        // A negative delta is a turn towards the user, which is passed on as "down".
        VclDispatch([&] { grid_->MouseWheel(delta < 0, shift, Point(p.x(), p.y())); });
        prmEvent->accept();
    }

private:
    TCustomGrid* grid_;
};
} // namespace

namespace
{
// Along one axis (columns or rows): sizes, the fixed ones first, then the scrolled ones from the
// first in view. A size below 0 takes no room. The start of an item in view, or -1.
int AxisStart(const std::vector<int>& prmSizes, int prmFixed, int prmFirst, int prmIndex, int prmLine,
              int prmRoom)
{
    const int count = static_cast<int>(prmSizes.size());
    // An item between the fixed ones and the first scrolled one has been scrolled out of view and
    // has no start.
    if (prmIndex < 0 || prmIndex >= count || (prmIndex >= prmFixed && prmIndex < prmFirst))
    {
        return -1;
    }
    // Each item takes its size plus one grid line. For example, with sizes of 24, fixed 1, first
    // 2, index 3 and a line of 1, the start is 25 + 25 = 50.
    const auto room = [&](int i) {
        return prmSizes[static_cast<std::size_t>(i)] >= 0 ? prmSizes[static_cast<std::size_t>(i)] + prmLine
                                                          : 0;
    };
    // No size is below zero room, so once the start is past the room the item is out of view: a
    // grid of many rows answers for a row far below in the time of the rows in view.
    int start = 0;
    // Only the fixed items before prmIndex count, so a fixed item's start is the sum of the fixed
    // items to its left.
    for (int i = 0; i < prmFixed && i < prmIndex && start < prmRoom; ++i)
    {
        start += room(i);
    }
    for (int i = prmFirst; i < prmIndex && start < prmRoom; ++i)
    {
        start += room(i);
    }
    // A start at or past the room lies beyond the visible area and gives -1.
    return start < prmRoom ? start : -1;
}

// The last first scrolled item that still fills the room from the end.
int LastFirst(const std::vector<int>& prmSizes, int prmFixed, int prmLine, int prmRoom)
{
    const int count = static_cast<int>(prmSizes.size());
    const auto room = [&](int i) { return std::max(0, prmSizes[static_cast<std::size_t>(i)] + prmLine); };
    // The room the scrolled items can share is what the fixed items leave.
    int left = prmRoom;
    for (int i = 0; i < prmFixed; ++i)
    {
        left -= room(i);
    }
    int first = count;
    // The loop walks back from the last item while the items still fit. For example, with five
    // rows of 24, a line of 1, one fixed row and a room of 120, 95 is left; rows 4, 3 and 2 take
    // 75 of it, and row 1 would need 25 more than the 20 left, so first is 2.
    while (first > prmFixed && left - room(first - 1) >= 0)
    {
        left -= room(first - 1);
        --first;
    }
    // If not even the last item fits, that item is first. The clamp keeps the result at or above
    // prmFixed, so callers' clamps get bounds in order.
    return std::clamp(first == count ? count - 1 : first, prmFixed, std::max(prmFixed, count - 1));
}
} // namespace

struct TCustomGridImpl
{
    GridWidget* Widget = nullptr;
    QScrollBar* Vertical = nullptr;
    QScrollBar* Horizontal = nullptr;
    // Updating is true while the grid sets a bar's range and value itself. The signal handlers
    // check it so that those changes are not taken as scrolling by the user.
    bool Updating = false;

    // Scroll bar thickness comes from the application's current style.
    static int Extent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
};

TCustomGrid::TCustomGrid(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new GridWidget(this))),
      gridImpl_(std::make_unique<TCustomGridImpl>())
{
    // The widget made for the base class is the same GridWidget, so the cast gives back the object
    // created above.
    auto* widget = static_cast<GridWidget*>(Impl().Widget.data());
    gridImpl_->Widget = widget;
    // StrongFocus lets both Tab and clicks give the grid focus, so it gets the navigation keys.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->Paint = [this](TCanvas& prmCanvas) { Paint(prmCanvas); };
    gridImpl_->Vertical = new QScrollBar(Qt::Vertical, widget);
    gridImpl_->Horizontal = new QScrollBar(Qt::Horizontal, widget);
    // Both bars start hidden. UpdateScrollBars shows them once the rows or columns overflow.
    gridImpl_->Vertical->hide();
    gridImpl_->Horizontal->hide();
    QObject::connect(gridImpl_->Vertical, &QAbstractSlider::actionTriggered, widget,
                     [this](int prmAction)
                     {
                         if (!gridImpl_->Updating && prmAction != QAbstractSlider::SliderNoAction)
                         {
                             // When actionTriggered is emitted, the slider position already holds
                             // where the action moves to, even though the value has not changed
                             // yet.
                             const int position = gridImpl_->Vertical->sliderPosition();
                             VclDispatch([&] { VerticalScrolled(prmAction, position); });
                         }
                     });
    QObject::connect(gridImpl_->Horizontal, &QAbstractSlider::valueChanged, widget,
                     [this](int prmValue)
                     {
                         if (!gridImpl_->Updating)
                         {
                             // SetLeftCol clamps the value and does nothing when it is unchanged.
                             VclDispatch([&] { SetLeftCol(prmValue); });
                         }
                     });
    SetColor(clWindow);
    // The grid starts with five columns and five rows at the default sizes.
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

TCanvas& TCustomGrid::Canvas()
{
    // The widget's buffer is prepared first, so drawing outside Paint has a surface to draw on.
    gridImpl_->Widget->PrepareBuffer();
    return gridImpl_->Widget->Canvas();
}

void TCustomGrid::Invalidate()
{
    RequestPaint(ControlWidget(*this));
}

void TCustomGrid::SetColCount(int prmCount)
{
    // A grid keeps at least one column. New columns get the default width, and existing widths are
    // kept.
    colWidths_.resize(static_cast<std::size_t>(std::max(1, prmCount)), defaultColWidth_);
    // The fixed columns are cut back so that at least one column can scroll. For example, a count
    // of 3 with 4 fixed columns leaves 2 fixed.
    fixedCols_ = std::min(fixedCols_, ColCount() - 1);
    // The view and the current column are kept within the scrolled columns that remain.
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, ColCount() - 1));
    col_ = std::clamp(col_, fixedCols_, std::max(fixedCols_, ColCount() - 1));
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowCount(int prmCount)
{
    rowHeights_.resize(static_cast<std::size_t>(std::max(1, prmCount)), defaultRowHeight_);
    fixedRows_ = std::min(fixedRows_, RowCount() - 1);
    // The top row is limited by MaxTopRow rather than the last row, so the rows below it still
    // fill the view.
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
    row_ = std::clamp(row_, fixedRows_, std::max(fixedRows_, RowCount() - 1));
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int prmCount)
{
    // At most all columns but one can be fixed.
    const int count = std::clamp(prmCount, 0, ColCount() - 1);
    if (count == fixedCols_)
    {
        return;
    }
    // The view and the current cell start again after the fixed cells.
    fixedCols_ = count;
    // The view and the current cell go back to the first scrolled column; SelectCell is not asked.
    leftCol_ = fixedCols_;
    col_ = fixedCols_;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int prmCount)
{
    const int count = std::clamp(prmCount, 0, RowCount() - 1);
    if (count == fixedRows_)
    {
        return;
    }
    fixedRows_ = count;
    topRow_ = fixedRows_;
    row_ = fixedRows_;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int prmWidth)
{
    defaultColWidth_ = prmWidth;
    // Every existing width is overwritten, including ones set one column at a time.
    std::fill(colWidths_.begin(), colWidths_.end(), prmWidth);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int prmHeight)
{
    defaultRowHeight_ = prmHeight;
    std::fill(rowHeights_.begin(), rowHeights_.end(), prmHeight);
    UpdateScrollBars();
    Invalidate();
}

int TCustomGrid::ColWidths(int prmCol) const
{
    // An index outside the grid gives the default width instead of failing.
    return prmCol >= 0 && prmCol < ColCount() ? colWidths_[static_cast<std::size_t>(prmCol)]
                                              : defaultColWidth_;
}

void TCustomGrid::SetColWidths(int prmCol, int prmWidth)
{
    if (prmCol >= 0 && prmCol < ColCount())
    {
        // A negative width is kept as it is. AxisStart gives such a column no room, and CellRect
        // and MouseCoord skip it.
        colWidths_[static_cast<std::size_t>(prmCol)] = prmWidth;
        UpdateScrollBars();
        Invalidate();
    }
}

int TCustomGrid::RowHeights(int prmRow) const
{
    return prmRow >= 0 && prmRow < RowCount() ? rowHeights_[static_cast<std::size_t>(prmRow)]
                                              : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int prmRow, int prmHeight)
{
    if (prmRow >= 0 && prmRow < RowCount())
    {
        // Row heights are floored at 0. A row of height 0 is not drawn, but it still takes one
        // grid line of room.
        rowHeights_[static_cast<std::size_t>(prmRow)] = std::max(0, prmHeight);
        UpdateScrollBars();
        Invalidate();
    }
}

int TCustomGrid::GridLineWidth() const
{
    // One option showing any kind of line gives every column and row a line of one pixel, whether
    // it is fixed or not.
    return (options_ & (goVertLine | goHorzLine | goFixedVertLine | goFixedHorzLine)) != 0 ? 1 : 0;
}

void TCustomGrid::SetOptions(TGridOptions prmOptions)
{
    options_ = prmOptions;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle prmScrollBars)
{
    scrollBars_ = prmScrollBars;
    // Only the bars change, so nothing is repainted here.
    UpdateScrollBars();
}

int TCustomGrid::ClientWidth() const
{
    // isVisibleTo is relative to the grid's widget, so the bar's room counts even while the grid
    // itself is hidden.
    return std::max(0, Width() -
                           (gridImpl_->Vertical->isVisibleTo(Impl().Widget) ? TCustomGridImpl::Extent() : 0));
}

int TCustomGrid::ClientHeight() const
{
    return std::max(
        0, Height() - (gridImpl_->Horizontal->isVisibleTo(Impl().Widget) ? TCustomGridImpl::Extent() : 0));
}

int TCustomGrid::ColLeft(int prmCol) const
{
    return AxisStart(colWidths_, fixedCols_, leftCol_, prmCol, GridLineWidth(), ClientWidth());
}

int TCustomGrid::RowTop(int prmRow) const
{
    return AxisStart(rowHeights_, fixedRows_, topRow_, prmRow, GridLineWidth(), ClientHeight());
}

TRect TCustomGrid::CellRect(int prmCol, int prmRow) const
{
    const int x = ColLeft(prmCol);
    const int y = RowTop(prmRow);
    // A cell that is out of view, or that has no width or height, gives an empty rect, which Paint
    // skips.
    if (x < 0 || y < 0 || ColWidths(prmCol) <= 0 || RowHeights(prmRow) <= 0)
    {
        return Rect(0, 0, 0, 0);
    }
    // A cell that overflows is clipped at the client area's edge. For example, a cell at x 300
    // that is 64 wide ends at 320 when the client area is 320 wide.
    return Rect(x, y, std::min(x + ColWidths(prmCol), ClientWidth()),
                std::min(y + RowHeights(prmRow), ClientHeight()));
}

void TCustomGrid::MouseToCell(int prmX, int prmY, int& prmCol, int& prmRow) const
{
    const TGridCoord cell = MouseCoord(prmX, prmY);
    prmCol = cell.X;
    prmRow = cell.Y;
}

TGridCoord TCustomGrid::MouseCoord(int prmX, int prmY) const
{
    TGridCoord cell;
    const int line = GridLineWidth();
    // A coordinate outside the client area, or not inside any cell, leaves that axis of the result
    // as TGridCoord's default.
    if (prmX >= 0 && prmX < ClientWidth())
    {
        for (int c = 0; c < ColCount(); ++c)
        {
            const int x = ColLeft(c);
            // Each cell includes the grid line to its right and below, so a click on a line
            // belongs to the cell before it.
            if (x >= 0 && ColWidths(c) >= 0 && prmX >= x && prmX < x + ColWidths(c) + line)
            {
                cell.X = c;
                break;
            }
        }
    }
    if (prmY >= 0 && prmY < ClientHeight())
    {
        for (int r = 0; r < RowCount(); ++r)
        {
            const int y = RowTop(r);
            if (y >= 0 && prmY >= y && prmY < y + RowHeights(r) + line)
            {
                cell.Y = r;
                break;
            }
        }
    }
    return cell;
}

bool TCustomGrid::InColSizingArea(int prmX, int prmY) const
{
    if ((options_ & goColSizing) == 0)
    {
        return false;
    }
    const TGridCoord cell = MouseCoord(prmX, prmY);
    // Sizing works only from the fixed header rows.
    if (cell.Y < 0 || cell.Y >= fixedRows_)
    {
        return false;
    }
    for (int c = 0; c < ColCount(); ++c)
    {
        const int x = ColLeft(c);
        // The edge zone is two pixels either side of a column's right edge. For a column at 0 that
        // is 64 wide, x from 62 to 66 qualifies.
        if (x >= 0 && ColWidths(c) >= 0 && std::abs(prmX - (x + ColWidths(c))) <= 2)
        {
            return true;
        }
    }
    return false;
}

int TCustomGrid::VisibleColCount() const
{
    int count = 0;
    // Only fully visible columns are counted. The first one that is cut off at the right edge ends
    // the count.
    for (int c = leftCol_; c < ColCount(); ++c)
    {
        const int x = ColLeft(c);
        if (x < 0 || x + ColWidths(c) > ClientWidth())
        {
            break;
        }
        ++count;
    }
    return count;
}

int TCustomGrid::VisibleRowCount() const
{
    int count = 0;
    for (int r = topRow_; r < RowCount(); ++r)
    {
        const int y = RowTop(r);
        if (y < 0 || y + RowHeights(r) > ClientHeight())
        {
            break;
        }
        ++count;
    }
    return count;
}

int TCustomGrid::MaxTopRow() const
{
    return LastFirst(rowHeights_, fixedRows_, GridLineWidth(), ClientHeight());
}

int TCustomGrid::MaxLeftCol() const
{
    return LastFirst(colWidths_, fixedCols_, GridLineWidth(), ClientWidth());
}

void TCustomGrid::SetTopRow(int prmRow)
{
    // MaxTopRow is never below the fixed rows, so the clamp's bounds are in order.
    const int row = std::clamp(prmRow, fixedRows_, MaxTopRow());
    // An unchanged top row fires no OnTopLeftChanged.
    if (row == topRow_)
    {
        return;
    }
    topRow_ = row;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int prmCol)
{
    const int col = std::clamp(prmCol, fixedCols_, MaxLeftCol());
    if (col == leftCol_)
    {
        return;
    }
    leftCol_ = col;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
    {
        OnTopLeftChanged(this);
    }
}

bool TCustomGrid::SelectCell(int prmCol, int prmRow)
{
    // OnSelectCell can veto the move by setting canSelect to false.
    bool canSelect = true;
    if (OnSelectCell)
    {
        OnSelectCell(this, prmCol, prmRow, canSelect);
    }
    return canSelect;
}

void TCustomGrid::SetCurrentCell(int prmCol, int prmRow)
{
    col_ = prmCol;
    row_ = prmRow;
    Invalidate();
}

void TCustomGrid::FocusCell(int prmCol, int prmRow)
{
    // Fixed cells cannot become current. Moving past either end clamps to the edge, where the
    // "unchanged" check below ends the call.
    const int col = std::clamp(prmCol, fixedCols_, std::max(fixedCols_, ColCount() - 1));
    const int row = std::clamp(prmRow, fixedRows_, std::max(fixedRows_, RowCount() - 1));
    // The handler is asked only when the cell would really change. After a veto, the current cell
    // and the view both stay.
    if ((col == col_ && row == row_) || !SelectCell(col, row))
    {
        return;
    }
    SetCurrentCell(col, row);
    if (row < topRow_)
    {
        SetTopRow(row);
    }
    else if (row >= topRow_ + VisibleRowCount())
    {
        // A row below the view scrolls until it is the last fully visible row. For example, with
        // the top at 1, three visible rows and row 6 focused, the top becomes 6 − 3 + 1 = 4.
        SetTopRow(row - std::max(1, VisibleRowCount()) + 1);
    }
    if (col < leftCol_)
    {
        SetLeftCol(col);
    }
    else if (col >= leftCol_ + VisibleColCount())
    {
        SetLeftCol(col - std::max(1, VisibleColCount()) + 1);
    }
}

void TCustomGrid::SetVerticalBar(int prmMin, int prmMax, int prmPageStep, int prmValue, bool prmNeeded)
{
    QScrollBar* bar = gridImpl_->Vertical;
    // The bar's own signals are muted while its range and value are set.
    gridImpl_->Updating = true;
    // The maximum is raised to the minimum if it is lower, so the range is never inverted, and the
    // page step is at least 1.
    bar->setRange(prmMin, std::max(prmMin, prmMax));
    bar->setPageStep(std::max(1, prmPageStep));
    bar->setValue(prmValue);
    gridImpl_->Updating = false;
    // A bar is shown only when scrolling is needed and the ScrollBars setting allows that
    // direction.
    bar->setVisible(prmNeeded && (scrollBars_ == ssVertical || scrollBars_ == ssBoth));
}

void TCustomGrid::UpdateVerticalScrollBar()
{
    // A vertical bar is needed only when the top row can move past the fixed rows, which happens
    // when the scrolled rows do not all fit.
    SetVerticalBar(fixedRows_, MaxTopRow(), std::max(1, VisibleRowCount()), topRow_,
                   MaxTopRow() > fixedRows_);
}

void TCustomGrid::VerticalScrolled(int, int prmPosition)
{
    // The action kind is not used; only the new position counts.
    SetTopRow(prmPosition);
}

void TCustomGrid::UpdateScrollBars()
{
    // Without the impl there are no bars to set.
    if (gridImpl_ == nullptr)
    {
        return;
    }
    // Twice: a bar that comes or goes changes the other one's room.
    for (int pass = 0; pass < 2; ++pass)
    {
        // A vertical bar that appears narrows the client width, which can make columns overflow.
        // The horizontal bar that then appears shortens the height, and the second pass gives the
        // vertical bar its range for that height.
        UpdateVerticalScrollBar();
        QScrollBar* bar = gridImpl_->Horizontal;
        gridImpl_->Updating = true;
        bar->setRange(fixedCols_, MaxLeftCol());
        bar->setPageStep(std::max(1, VisibleColCount()));
        bar->setValue(leftCol_);
        gridImpl_->Updating = false;
        bar->setVisible(MaxLeftCol() > fixedCols_ && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth));
    }
    const int extent = TCustomGridImpl::Extent();
    const bool vertical = gridImpl_->Vertical->isVisibleTo(Impl().Widget);
    const bool horizontal = gridImpl_->Horizontal->isVisibleTo(Impl().Widget);
    // Each bar is shortened by the other's thickness when both show, so they do not overlap in the
    // corner.
    gridImpl_->Vertical->setGeometry(Width() - extent, 0, extent, Height() - (horizontal ? extent : 0));
    gridImpl_->Horizontal->setGeometry(0, Height() - extent, Width() - (vertical ? extent : 0), extent);
}

void TCustomGrid::Resized()
{
    // The bars are updated before the base class's Resized runs.
    UpdateScrollBars();
    TWinControl::Resized();
}

void TCustomGrid::Paint(TCanvas& prmCanvas)
{
    // The whole control is filled with the grid's colour first, so the area past the last cell
    // shows that colour.
    prmCanvas.Brush.Style = bsSolid;
    prmCanvas.Brush.Color = Color();
    prmCanvas.FillRect(Rect(0, 0, Width(), Height()));
    const int line = GridLineWidth();
    for (int r = 0; r < RowCount(); ++r)
    {
        for (int c = 0; c < ColCount(); ++c)
        {
            const TRect cell = CellRect(c, r);
            if (cell.Width() <= 0 || cell.Height() <= 0)
            {
                continue;
            }
            // A cell is fixed if it lies in a fixed column or a fixed row. Fixed cells are never
            // drawn as selected.
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            TGridDrawState state = 0;
            if (fixed)
            {
                state |= gdFixed;
            }
            else if (r == row_ && (c == col_ || (options_ & goRowSelect) != 0))
            {
                state |= gdSelected;
                if (Focused())
                {
                    state |= gdFocused;
                }
            }
            // The font is reset for each cell, so changes one cell's drawing makes to the canvas
            // font do not carry over to the next cell.
            prmCanvas.Font.Assign(Font());
            // Fixed cells use the button face colour, and other cells use the grid's colour.
            SelectionColors(prmCanvas, fixed ? clBtnFace : Color(), (state & gdSelected) != 0);
            prmCanvas.FillRect(cell);
            if (line > 0)
            {
                prmCanvas.Pen.Color = fixed ? clBlack : clSilver;
                // FillRect leaves the right and bottom edges out, so the lines go on them. LineTo
                // leaves out its end point, which is why Bottom + 1 is used. For Rect(0, 0, 64,
                // 24), this draws x 64 for y 0 to 24.
                prmCanvas.MoveTo(cell.Right, cell.Top);
                prmCanvas.LineTo(cell.Right, cell.Bottom + 1);
                prmCanvas.MoveTo(cell.Left, cell.Bottom);
                // The bottom line runs from x Left to Right inclusive, so it meets the right line
                // at the corner.
                prmCanvas.LineTo(cell.Right + 1, cell.Bottom);
            }
            // The cell is already filled and lined, so a handler only needs to draw its content.
            DrawCell(c, r, cell, state);
        }
    }
}

void TCustomGrid::SelectionColors(TCanvas& prmCanvas, TColor prmBackground, bool prmSelected) const
{
    // A disabled grid greys its texts and shows its selection only faintly.
    const bool enabled = Impl().Widget->isEnabled();
    prmCanvas.Brush.Color = !prmSelected ? prmBackground : enabled ? clHighlight : clBtnFace;
    prmCanvas.Font.Color = prmSelected && enabled ? clHighlightText : PaintedTextColor(*this);
}

void TCustomGrid::DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState)
{
    // Without a handler, a cell shows only its fill and lines.
    if (OnDrawCell)
    {
        OnDrawCell(this, prmCol, prmRow, prmRect, prmState);
    }
}

void TCustomGrid::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // A click gives focus only when the widget accepts focus.
    if (Impl().Widget->focusPolicy() != Qt::NoFocus)
    {
        SetFocus();
    }
    if (prmButton == mbLeft && InColSizingArea(prmX, prmY))
    {
        // The column whose right edge is nearest.
        for (int c = 0; c < ColCount(); ++c)
        {
            const int x = ColLeft(c);
            if (x >= 0 && ColWidths(c) >= 0 && std::abs(prmX - (x + ColWidths(c))) <= 2)
            {
                // Every column whose right edge is within two pixels is taken in turn, so the last
                // such column keeps the sizing.
                sizingCol_ = c;
                sizingStartX_ = prmX;
                sizingStartWidth_ = ColWidths(c);
            }
        }
    }
    else if (prmButton == mbLeft)
    {
        const TGridCoord cell = MouseCoord(prmX, prmY);
        // Clicks on fixed cells, or outside every cell, do not move the current cell.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_)
        {
            FocusCell(cell.X, cell.Y);
        }
    }
    // The base handling runs after the current cell has moved.
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}

void TCustomGrid::MouseMove(TShiftState prmShift, int prmX, int prmY)
{
    if (sizingCol_ >= 0)
    {
        // The new width is the starting width plus the drag distance, and at least 1. For example,
        // 64 started at x 100 and dragged to 80 gives 44, and dragged to 30 it gives 1.
        SetColWidths(sizingCol_, std::max(1, sizingStartWidth_ + prmX - sizingStartX_));
    }
    TWinControl::MouseMove(prmShift, prmX, prmY);
}

void TCustomGrid::MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // Any button released ends a column drag.
    sizingCol_ = -1;
    TWinControl::MouseUp(prmButton, prmShift, prmX, prmY);
}

void TCustomGrid::KeyDown(WORD& prmKey, TShiftState prmShift)
{
    // The base handling comes first. If it sets the key to 0, the switch falls to its default and
    // the grid does nothing.
    TWinControl::KeyDown(prmKey, prmShift);
    // A page is the number of fully visible rows, and at least one.
    const int page = std::max(1, VisibleRowCount());
    switch (prmKey)
    {
    case VK_UP:
        FocusCell(col_, row_ - 1);
        break;
    case VK_DOWN:
        FocusCell(col_, row_ + 1);
        break;
    case VK_PRIOR:
        FocusCell(col_, row_ - page);
        break;
    case VK_NEXT:
        FocusCell(col_, row_ + page);
        break;
    case VK_LEFT:
        FocusCell(col_ - 1, row_);
        break;
    case VK_RIGHT:
        FocusCell(col_ + 1, row_);
        break;
    case VK_HOME:
        // Ctrl+Home goes to the first scrolled row in the same column. Home alone goes to the
        // first scrolled column in the same row.
        FocusCell(prmShift.Contains(ssCtrl) ? col_ : fixedCols_,
                  prmShift.Contains(ssCtrl) ? fixedRows_ : row_);
        break;
    case VK_END:
        // Ctrl+End goes to the last row, and End alone to the last column. FocusCell clamps both.
        FocusCell(prmShift.Contains(ssCtrl) ? col_ : ColCount() - 1,
                  prmShift.Contains(ssCtrl) ? RowCount() - 1 : row_);
        break;
    default:
        // Keys the grid does not handle keep their value for whatever handles keys next.
        return;
    }
    // A handled key is cleared, so the caller sees it was used.
    prmKey = 0;
}

void TCustomGrid::MouseWheel(bool prmDown, TShiftState prmShift, TPoint prmPos)
{
    bool handled = false;
    // The handler matching the wheel's direction is called, and setting handled stops the default
    // step.
    const TMouseWheelUpDownEvent& handler = prmDown ? OnMouseWheelDown : OnMouseWheelUp;
    if (handler)
    {
        handler(this, prmShift, prmPos, handled);
    }
    if (!handled)
    {
        // Without a handler that takes it, the wheel moves the current cell.
        WheelStep(prmDown);
    }
}

void TCustomGrid::WheelStep(bool prmDown)
{
    // The wheel moves the current cell one row, not just the view. The view follows through
    // FocusCell.
    FocusCell(col_, row_ + (prmDown ? 1 : -1));
}
