/*
 * Lets a hint window host a control. The control is reparented into the window at (2, 2) when the
 * hint shows, the hint rectangle is sized to the control plus 5 pixels, and the control is painted
 * after the hint's own paint.
 */
#include "controls/KVHintWindow_CMP.h"

#include <algorithm>

TRect TKVHintWindow::CalcHintRect(int prmMaxWidth, const String& prmHint, void* prmData)
{
    TRect r = THintWindow::CalcHintRect(prmMaxWidth, prmHint, prmData);
    if (control_ != nullptr)
    {
        // The width only grows, so a wider hint text keeps its width, while the height is taken
        // from the control alone.
        r.Right = std::max(r.Right, r.Left + control_->Width() + 5);
        r.Bottom = r.Top + control_->Height() + 5;
    }
    return r;
}

void TKVHintWindow::ActivateHint(const TRect& prmRect, const String& prmHint)
{
    if (control_ != nullptr)
    {
        control_->SetParent(this);
        control_->SetBounds(2, 2, control_->Width(), control_->Height());
        control_->SetVisible(true);
    }
    THintWindow::ActivateHint(prmRect, prmHint);
}

void TKVHintWindow::Paint(TCanvas& prmCanvas)
{
    THintWindow::Paint(prmCanvas);
    if (control_ != nullptr)
    {
        PaintControl(prmCanvas, *control_, control_->Left(), control_->Top());
    }
}
