#pragma once
// A grid of texts: each cell shows its text 2 pixels in from its top-left corner before OnDrawCell
// runs.
#include "vcl/grids/TCustomGrid.h"

#include <map>

class TStringGrid : public TCustomGrid
{
    VCL_CLASS(TStringGrid, TCustomGrid)

    explicit TStringGrid(TComponent* prmOwner);

    // Empty for a cell never set.
    String Cells(int prmCol, int prmRow) const;
    void SetCells(int prmCol, int prmRow, const String& prmText);

protected:
    void DrawCell(int prmCol, int prmRow, const TRect& prmRect, TGridDrawState prmState) override;

private:
    std::map<std::pair<int, int>, String> cells_;
};
