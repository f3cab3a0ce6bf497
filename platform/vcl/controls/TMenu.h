#pragma once
// The base of main and popup menus: the root item whose children are the menu's items.
#include "vcl/controls/TMenuItem.h"

class TMenu : public TComponent
{
    VCL_CLASS(TMenu, TComponent)

    ~TMenu() override;

    TMenuItem* Items() const { return items_; }
    // Clicks the enabled item with the shortcut, visible or not; false when there is none.
    bool IsShortCut(TShortCut prmShortCut);
    // Owner-drawn menus draw each item inserted afterwards through its OnAdvancedDrawItem.
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool prmOwnerDraw) { ownerDraw_ = prmOwnerDraw; }

protected:
    // A popup menu's items drop down from a point; a main menu's stand in a bar.
    TMenu(TComponent* prmOwner, bool prmPopup);

private:
    TMenuItem* items_;
    bool ownerDraw_ = false;
};
