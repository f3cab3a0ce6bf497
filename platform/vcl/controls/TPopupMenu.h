#pragma once
// A popup menu: Popup shows it at a screen point after OnPopup has run; PopupComponent is the
// control it was opened for, PopupPoint the screen point it was opened at (the click's, for a
// right-click). A control's right-click opens its PopupMenu when AutoPopup is set.
#include "vcl/controls/TMenu.h"
#include "vcl/rtl/Types.h"

class TPopupMenu : public TMenu
{
    VCL_CLASS(TPopupMenu, TMenu)

    explicit TPopupMenu(TComponent* prmOwner) : TMenu(prmOwner, true) {}

    bool AutoPopup = true;
    TComponent* PopupComponent = nullptr;
    TPoint PopupPoint{};
    TNotifyEvent OnPopup;

    void Popup(int prmX, int prmY);
    // Closes the menu when it is shown.
    void CloseMenu();
    bool IsShowing() const;
};
