/*
 * Keeps a data grid's rows as tall as its font and reworks presses so that a multi-row selection
 * survives them. MouseDown lets the grid handle double clicks, column sizing, design time and
 * points whose column and row are both negative. For other presses it moves the current row or
 * extends or toggles the selection itself, then calls past TDBGrid::MouseDown.
 */
#include "controls/KVDBGrid_CMP.h"

#include "vcl/db/TDataSet.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"

TKVDBGrid::TKVDBGrid(TComponent* prmOwner) : TDBGrid(prmOwner)
{
    FitRowsToFont();
}

void TKVDBGrid::FontChanged()
{
    TDBGrid::FontChanged();
    FitRowsToFont();
}

void TKVDBGrid::FitRowsToFont()
{
    // The line of text and a small margin, as a data grid's rows have.
    TBitmap measure(1, 1);
    measure.Canvas().Font.Assign(Font());
    // The "Wg" sample spans both ascender and descender, and 3 pixels are added as a margin; the
    // grid is laid out again only when the height really differs.
    const int height = measure.Canvas().TextHeight(L"Wg") + 3;
    if (height != DefaultRowHeight())
    {
        SetDefaultRowHeight(height);
        LayoutChanged();
    }
}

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
        // Rows below TitleOffset are titles, and a row at or past the record count is blank space
        // below the data; neither moves the current row.
        const bool onDataRow = cell.Y >= TitleOffset() && cell.Y - TitleOffset() < DataLink().RecordCount();
        const bool multiSelect = prmButton == mbLeft && (Options() & dgMultiSelect) != 0;
        if (multiSelect && prmShift.Contains(ssShift))
        {
            // CheckBrowseMode posts any pending edit before the range is selected from the current
            // row to the pressed one, and the current row does not move.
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
        // EndUpdate is paired with BeginUpdate on the exception path too before the exception goes
        // on, so the grid is not left in an update.
        EndUpdate();
        throw;
    }
    EndUpdate();
    Invalidate();
    // Calls past TDBGrid::MouseDown, so the grid's own press handling does not run again on a
    // press handled here.
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}
