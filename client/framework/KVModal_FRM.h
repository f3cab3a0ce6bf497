#pragma once
// The base of modal dialogs: a row of standard buttons along the bottom edge, of which the dialog's
// button set shows some, left to right in the order Yes, No, OK, Cancel, Abort, Retry, Ignore, All,
// No to All, Yes to All, Help. Execute shows them and runs the window modally.
#include "framework/KVStyle_FRM.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TPanel.h"
#include "vcl/forms/Dialogs.h"

#include <array>

class TKVModalForm : public TKVStyleForm
{
    VCL_CLASS(TKVModalForm, TKVStyleForm)

    explicit TKVModalForm(TComponent* AOwner);

    // Empty unless the dialog sets it.
    TMsgDlgButtons Buttons;

    // Shows the panels of the set's buttons, runs the window modally and returns its modal result.
    virtual TModalResult Execute();

    TPanel* ButtonPanel;
    TPanel* ButtonPanels(TMsgDlgBtn Button) const { return panels_[Button]; }
    TButton* ButtonOf(TMsgDlgBtn Button) const { return buttons_[Button]; }

protected:
    // Each button panel visible exactly when its button is in the set.
    void ShowButtonPanels();

private:
    std::array<TPanel*, MsgDlgBtnCount> panels_{};
    std::array<TButton*, MsgDlgBtnCount> buttons_{};
};
