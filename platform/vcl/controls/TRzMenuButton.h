#pragma once
// A button that drops its popup menu below itself when pressed, as soon as it is pressed.
#include "vcl/controls/TWinControl.h"

class TPopupMenu;

class TRzMenuButton : public TWinControl
{
    VCL_CLASS(TRzMenuButton, TWinControl)

    explicit TRzMenuButton(TComponent* prmOwner);

    TPopupMenu* DropDownMenu = nullptr;

    // OnClick, then the menu at the button's lower left corner.
    void Click() override;

protected:
    void CaptionChanged() override;
};
