#pragma once
// A popup menu: Popup shows it at a screen point after OnPopup has run; PopupComponent is the
// control it was opened for. A control's right-click opens its PopupMenu when AutoPopup is set.
#include "vcl/controls/TMenu.h"

class TPopupMenu : public TMenu
{
    VCL_CLASS(TPopupMenu, TMenu)

    explicit TPopupMenu(TComponent* prmOwner) : TMenu(prmOwner, true) {}

    bool AutoPopup = true;
    TComponent* PopupComponent = nullptr;
    TNotifyEvent OnPopup;

    void Popup(int prmX, int prmY);
    // Closes the menu when it is shown.
    void CloseMenu();
    bool IsShowing() const;
};
