/*
 * Finds the control's QtPaintedWidget, sizes its back buffer and returns its canvas; any other
 * widget gives nullptr.
 */
#include "vcl/controls/PaintedCanvas.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"

TCanvas* PaintedControlCanvas(const TControl& prmControl)
{
    auto* widget = dynamic_cast<QtPaintedWidget*>(ControlWidget(prmControl));
    if (widget == nullptr)
    {
        return nullptr;
    }
    widget->PrepareBuffer();
    return &widget->Canvas();
}
