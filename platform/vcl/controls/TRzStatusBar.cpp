/*
 * Paints the status bar's background with a shadow line along its top edge, and docks the bar to
 * the bottom of its parent.
 */
#include "vcl/controls/TRzStatusBar.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"

TRzStatusBar::TRzStatusBar(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QtPaintedWidget))
{
    auto* widget = static_cast<QtPaintedWidget*>(Impl().Widget.data());
    widget->Paint = [this](TCanvas& prmCanvas)
    {
        // The fill covers the client area, then a one-pixel shadow line is drawn across the top.
        prmCanvas.Brush.Color = Color();
        prmCanvas.FillRect(ClientRect());
        prmCanvas.Pen.Color = clBtnShadow;
        prmCanvas.MoveTo(0, 0);
        prmCanvas.LineTo(Width(), 0);
    };
    SetBounds(0, 0, 300, 19);
    SetAlign(alBottom);
}

TRect TRzStatusBar::AlignRect() const
{
    // Aligned panes start at y = 1, below the top line. `std::max` keeps the bottom at least 1, so
    // a bar with zero height still gives a rectangle that is not inverted.
    return Rect(0, 1, ClientWidth(), std::max(1, ClientHeight()));
}
