#pragma once
// A group box: a frame with a caption around its child controls.
#include "vcl/controls/TWinControl.h"

class TGroupBox : public TWinControl
{
    VCL_CLASS(TGroupBox, TWinControl)

    explicit TGroupBox(TComponent* prmOwner);

protected:
    void CaptionChanged() override;
    // Below the caption and inside the frame.
    TRect AlignRect() const override;
};
