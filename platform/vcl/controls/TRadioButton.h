#pragma once
// A radio button. Checking one unchecks the other radio buttons of the same parent; only
// checking fires OnClick.
#include "vcl/controls/TButtonControl.h"

class TRadioButton : public TButtonControl
{
    VCL_CLASS(TRadioButton, TButtonControl)

    explicit TRadioButton(TComponent* prmOwner);

    void SetChecked(bool prmChecked) override;
};
