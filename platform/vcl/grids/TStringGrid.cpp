#include "vcl/grids/TStringGrid.h"

TStringGrid::TStringGrid(TComponent* prmOwner) : TCustomGrid(prmOwner) {}

String TStringGrid::Cells(int prmCol, int prmRow) const
{
    const auto found = cells_.find({prmCol, prmRow});
    return found == cells_.end() ? String() : found->second;
}

void TStringGrid::SetCells(int prmCol, int prmRow, const String& prmText)
{
    if (prmText.empty())
    {
        cells_.erase({prmCol, prmRow});
    }
    else
    {
        cells_[{prmCol, prmRow}] = prmText;
    }
    Invalidate();
}

void TStringGrid::DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState)
{
    TCanvas& canvas = Canvas();
    canvas.TextRect(prmRect, prmRect.Left + 2, prmRect.Top + 2, Cells(prmCol, prmRow));
    TCustomGrid::DrawCell(prmCol, prmRow, prmRect, prmState);
}
