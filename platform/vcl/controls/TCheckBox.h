/*
 * Declares the check box, which takes its checked state and OnClick from the button-control base.
 */
#pragma once
// A check box.
#include "vcl/controls/TButtonControl.h"

class TCheckBox : public TButtonControl
{
    VCL_CLASS(TCheckBox, TButtonControl)

    explicit TCheckBox(TComponent* prmOwner);
};
