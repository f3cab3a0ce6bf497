#pragma once
// A grid of texts: each cell shows its text 2 pixels in from its top-left corner before OnDrawCell
// runs.
#include "vcl/grids/TCustomGrid.h"

#include <vector>

class TStringGrid : public TCustomGrid
{
    VCL_CLASS(TStringGrid, TCustomGrid)

    explicit TStringGrid(TComponent* prmOwner);

    // Empty for a cell never set.
    const String& Cells(int prmCol, int prmRow) const;
    // A cell at a negative column or row holds nothing.
    void SetCells(int prmCol, int prmRow, const String& prmText);
    // Between them (nested), cells set only note that the grid must draw again; the last EndUpdate
    // asks for it once: thousands of cells are filled with one request.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

protected:
    void DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState) override;

private:
    // By column, then row: a grid of thousands of rows is filled without a node per cell.
    std::vector<std::vector<String>> columns_;
    int updateCount_ = 0;
    bool changed_ = false;
};
