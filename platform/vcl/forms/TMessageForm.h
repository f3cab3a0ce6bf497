#pragma once
// A message box as a window of the layer: its text in the label "Message" and one button for each
// answer, named by it ("Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
// "YesToAll", "Help") in that order; Enter presses the default button, Escape Cancel. So a test
// tool lists the box with its buttons and presses any of them as the user would.
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TForm.h"

class TButton;
class TLabel;

class TMessageForm : public TForm
{
    VCL_CLASS(TMessageForm, TForm)

    TMessageForm(TComponent* prmOwner, const TMessageRequest& prmRequest);

    // The button of that answer; nullptr when the box has none.
    TButton* Button(TMsgDlgBtn prmButton) const { return buttons_[prmButton]; }
    TLabel* Message = nullptr;

    // The name of the button of that answer.
    static String ButtonName(TMsgDlgBtn prmButton);

private:
    TButton* buttons_[MsgDlgBtnCount] = {};
};
