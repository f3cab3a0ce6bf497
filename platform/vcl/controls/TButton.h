#pragma once
// A push button. A click first gives the parent form the button's modal result, then fires
// OnClick. The form presses its Default button on Enter and its Cancel button on Escape.
#include "vcl/controls/TWinControl.h"

class TButton : public TWinControl
{
    VCL_CLASS(TButton, TWinControl)

    explicit TButton(TComponent* prmOwner);

    TModalResult ModalResult = mrNone;
    bool Default() const { return default_; }
    void SetDefault(bool prmDefault);
    bool Cancel = false;

    void Click() override;

protected:
    void CaptionChanged() override;

private:
    bool default_ = false;
};
