#pragma once
// A hint window that can carry a control: the control is shown inside it at (2, 2), and the window
// is sized to hold it.
#include "vcl/controls/THintWindow.h"

class TKVHintWindow : public THintWindow
{
    VCL_CLASS(TKVHintWindow, THintWindow)

    explicit TKVHintWindow(TComponent* prmOwner) : THintWindow(prmOwner) {}

    TControl* Control() const { return control_; }
    void SetControl(TControl* prmControl) { control_ = prmControl; }

    TRect CalcHintRect(int prmMaxWidth, const String& prmHint, void* prmData) override;
    void ActivateHint(const TRect& prmRect, const String& prmHint) override;

protected:
    void Paint(TCanvas& prmCanvas) override;

private:
    TControl* control_ = nullptr; // not owned
};
