#pragma once
// A hint window: a frameless pop-up above every window that shows text lines on the hint colour.
// Its bounds are screen coordinates.
#include "vcl/controls/TWinControl.h"

class TCanvas;

class THintWindow : public TWinControl
{
    VCL_CLASS(THintWindow, TWinControl)

    explicit THintWindow(TComponent* prmOwner);

    // The size the text needs, one line per line of the text, at most prmMaxWidth wide; the
    // rectangle starts at (0, 0).
    virtual TRect CalcHintRect(int prmMaxWidth, const String& prmHint, void* prmData);
    // Shows the text in the screen rectangle.
    virtual void ActivateHint(const TRect& prmRect, const String& prmHint);
    // Hides the window and gives its handle back.
    void ReleaseHandle();

    // The window as it draws itself, for its widget and for tests.
    void PaintTo(TCanvas& prmCanvas);

protected:
    virtual void Paint(TCanvas& prmCanvas);
    // A control drawn onto the canvas at a point, as it draws itself.
    void PaintControl(TCanvas& prmCanvas, TControl& prmControl, int prmX, int prmY);
    void VisibleChanged() override;
};
