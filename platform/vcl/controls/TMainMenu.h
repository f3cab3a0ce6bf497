#pragma once
// A form's menu bar (TForm::SetMenu shows it above the client area).
#include "vcl/controls/TMenu.h"

class TMainMenu : public TMenu
{
    VCL_CLASS(TMainMenu, TMenu)

    explicit TMainMenu(TComponent* prmOwner) : TMenu(prmOwner, false) {}
};
