/*
 * Builds the root menu item and gives it a toolkit container, a popup menu or a menu bar. The
 * menu's items hang below the root, and the menu deletes the root when it goes. IsShortCut handles
 * shortcuts by searching the whole item tree.
 */
#include "vcl/controls/TMenu.h"

#include "vcl/controls/QtMenus.h"

#include <QMenu>
#include <QMenuBar>

TMenu::TMenu(TComponent* prmOwner, bool prmPopup) : TComponent(prmOwner), items_(new TMenuItem(this))
{
    if (prmPopup)
    {
        items_->Impl().Container = new QMenu;
    }
    else
    {
        items_->Impl().Container = new QMenuBar;
    }
}

TMenu::~TMenu()
{
    delete items_;
}

bool TMenu::IsShortCut(TShortCut prmShortCut)
{
    TMenuItem* item = items_->FindShortCut(prmShortCut);
    if (item == nullptr)
    {
        return false;
    }
    // Items with actions take their state from them first, as before a menu opens.
    item->UpdateAction();
    // The item and each parent up to the root must be enabled; a disabled submenu blocks the
    // shortcuts of everything under it.
    for (TMenuItem* p = item; p != nullptr; p = p->Parent())
    {
        if (!p->Enabled())
        {
            return false;
        }
    }
    item->Click();
    return true;
}
