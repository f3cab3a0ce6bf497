#pragma once
// The boards' data grid. Its presses keep the planner's selection stable: a press on the current
// row or on the titles changes nothing, so a drag can start from a selection of several rows
// without the press collapsing it; Ctrl toggles the pressed row and Shift selects from the current
// row to the pressed one. Its rows are as tall as its font needs, so that the pane it fills shows
// as many rows as it holds.
#include "vcl/grids/TDBGrid.h"

class TKVDBGrid : public TDBGrid
{
    VCL_CLASS(TKVDBGrid, TDBGrid)

    explicit TKVDBGrid(TComponent* prmOwner);

protected:
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void FontChanged() override;

private:
    void FitRowsToFont();
};
