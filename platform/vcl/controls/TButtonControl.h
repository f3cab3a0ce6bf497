#pragma once
// The common part of check boxes and radio buttons: a caption and a checked state. Changing the
// state, by the user or by program, fires OnClick, as on the platform.
#include "vcl/controls/TWinControl.h"

class TButtonControl : public TWinControl
{
    VCL_CLASS(TButtonControl, TWinControl)

    bool Checked() const;
    virtual void SetChecked(bool prmChecked);

protected:
    TButtonControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl);
    void CaptionChanged() override;
};
