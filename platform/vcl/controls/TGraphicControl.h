#pragma once
// A control without a window handle (label, speed button, image): its parent finds it with
// ControlAtPos.
#include "vcl/controls/TControl.h"

class TGraphicControl : public TControl
{
    VCL_CLASS(TGraphicControl, TControl)

    explicit TGraphicControl(TComponent* prmOwner);

protected:
    TGraphicControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl);
};
