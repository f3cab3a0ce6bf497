#pragma once
// A status bar along the bottom of a form. Its panes are child controls, usually right-aligned,
// so that the alignment order stacks them from the right edge.
#include "vcl/controls/TWinControl.h"

class TRzStatusBar : public TWinControl
{
    VCL_CLASS(TRzStatusBar, TWinControl)

    explicit TRzStatusBar(TComponent* prmOwner);

protected:
    // The room inside the bar's top line.
    TRect AlignRect() const override;
};
