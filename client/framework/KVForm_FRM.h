#pragma once
// The root of the client's form chain: centred on the desktop, with the hooks of context help.
#include "vcl/forms/TForm.h"

class TKVForm : public TForm
{
    VCL_CLASS(TKVForm, TForm)

    explicit TKVForm(TComponent* AOwner);

    // The help path of the window; boards and dialogs return theirs.
    virtual String GetHelpSessionID();
    // The help keyword of the last visible control owned by Control whose bounds, as shown in
    // Control's client area, hold ScreenPoint; empty when none does.
    virtual String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint);
};
