#include "KVDBGrid_CMP.h"

#include "vcl/db/TDataSet.h"

void TKVDBGrid::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    const TGridCoord cell = MouseCoord(prmX, prmY);
    if ((prmButton == mbLeft && prmShift.Contains(ssDouble)) || InColSizingArea(prmX, prmY) ||
        (cell.X < 0 && cell.Y < 0) || (ComponentState() & csDesigning) != 0)
    {
        TDBGrid::MouseDown(prmButton, prmShift, prmX, prmY);
        return;
    }
    if (!DataLink().Active())
    {
        return;
    }
    BeginUpdate();
    try
    {
        const bool onDataRow = cell.Y >= TitleOffset() && cell.Y - TitleOffset() < DataLink().RecordCount();
        const bool multiSelect = prmButton == mbLeft && (Options() & dgMultiSelect) != 0;
        if (multiSelect && prmShift.Contains(ssShift))
        {
            DataLink().DataSet()->CheckBrowseMode();
            if (onDataRow && cell.Y != Row())
            {
                SelectRange(Row(), cell.Y);
            }
        }
        else if (onDataRow && cell.Y != Row())
        {
            MoveToRow(cell.Y);
            if (multiSelect && prmShift.Contains(ssCtrl))
            {
                SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
            }
            else if (multiSelect)
            {
                SelectedRows().Clear();
                SelectedRows().SetCurrentRowSelected(true);
            }
        }
    }
    catch (...)
    {
        EndUpdate();
        throw;
    }
    EndUpdate();
    Invalidate();
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}
