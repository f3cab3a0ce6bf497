#pragma once
// The Help button of the board dialogs: the next click on a control shows that control's help, as
// the boards' "What's this?" command does.
#include "framework/KVClient_FRM.h"
#include "vcl/forms/TScreen.h"

inline void EnterWhatsThisMode()
{
    if (KVClientForm != nullptr)
    {
        KVClientForm->WhatsThisMode = true;
    }
    Screen->SetCursor(crHelp);
}
