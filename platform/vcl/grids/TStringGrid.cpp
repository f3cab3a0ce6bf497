/*
 * Stores a text grid's cells column by column and draws them. SetCells grows storage only as far
 * as the cell written, and BeginUpdate/EndUpdate fold many writes into one redraw.
 */
#include "vcl/grids/TStringGrid.h"

TStringGrid::TStringGrid(TComponent* prmOwner) : TCustomGrid(prmOwner) {}

const String& TStringGrid::Cells(int prmCol, int prmRow) const
{
    // Shared empty text, returned by reference for any cell outside the stored columns and rows.
    static const String none;
    if (prmCol < 0 || prmRow < 0 || static_cast<std::size_t>(prmCol) >= columns_.size())
    {
        return none;
    }
    const std::vector<String>& column = columns_[static_cast<std::size_t>(prmCol)];
    return static_cast<std::size_t>(prmRow) < column.size() ? column[static_cast<std::size_t>(prmRow)] : none;
}

void TStringGrid::SetCells(int prmCol, int prmRow, const String& prmText)
{
    if (prmCol < 0 || prmRow < 0)
    {
        return;
    }
    const auto col = static_cast<std::size_t>(prmCol);
    const auto row = static_cast<std::size_t>(prmRow);
    // Clearing a cell that was never stored allocates nothing: no column or row is grown for empty
    // text.
    if (prmText.empty() && (col >= columns_.size() || row >= columns_[col].size()))
    {
        return; // nothing to clear
    }
    if (col >= columns_.size())
    {
        // Only the written column grows, so columns may differ in length; Cells reads the missing
        // tail as empty.
        columns_.resize(col + 1);
    }
    std::vector<String>& column = columns_[col];
    if (row >= column.size())
    {
        column.resize(row + 1);
    }
    column[row] = prmText;
    if (updateCount_ > 0)
    {
        changed_ = true;
        return;
    }
    Invalidate();
}

void TStringGrid::EndUpdate()
{
    // An unmatched EndUpdate does nothing; the redraw happens only when the count reaches zero and
    // some cell was set in the meantime.
    if (updateCount_ > 0 && --updateCount_ == 0 && changed_)
    {
        changed_ = false;
        Invalidate();
    }
}

void TStringGrid::DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState)
{
    TCanvas& canvas = Canvas();
    canvas.TextRect(prmRect, prmRect.Left + 2, prmRect.Top + 2, Cells(prmCol, prmRow));
    TCustomGrid::DrawCell(prmCol, prmRow, prmRect, prmState);
}
