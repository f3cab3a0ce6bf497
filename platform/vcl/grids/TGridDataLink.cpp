/*
 * Passes each dataset event on to the grid: activity and layout changes re-run LinkActive, data
 * changes and scrolls run DataChanged, and a record change only redraws.
 */
#include "vcl/grids/TGridDataLink.h"

#include "vcl/grids/TDBGrid.h"

void TGridDataLink::ActiveChanged()
{
    grid_.LinkActive(Active());
}

void TGridDataLink::DataSetChanged()
{
    grid_.DataChanged();
}

void TGridDataLink::DataSetScrolled(int)
{
    grid_.DataChanged();
}

void TGridDataLink::LayoutChanged()
{
    grid_.LinkActive(Active());
}

void TGridDataLink::RecordChanged(TField*)
{
    grid_.Invalidate();
}
