/*
 * Shows, hides and queries the toolkit menu held as the root item's container. When that container
 * is not a toolkit menu, Popup still runs OnPopup and the updates but shows nothing.
 */
#include "vcl/controls/TPopupMenu.h"

#include "vcl/controls/QtMenus.h"

#include <QMenu>

void TPopupMenu::Popup(int prmX, int prmY)
{
    PopupPoint = TPoint{prmX, prmY};
    if (OnPopup)
    {
        OnPopup(this);
    }
    // The top-level items update their actions after OnPopup has had its chance to change the
    // items.
    for (int i = 0; i < Items()->Count(); ++i)
    {
        Items()->Items(i)->UpdateAction();
    }
    if (auto* menu = qobject_cast<QMenu*>(Items()->Impl().Container.data()))
    {
        menu->popup(QPoint(prmX, prmY));
    }
}

void TPopupMenu::CloseMenu()
{
    if (auto* menu = qobject_cast<QMenu*>(Items()->Impl().Container.data()))
    {
        menu->hide();
    }
}

bool TPopupMenu::IsShowing() const
{
    const QWidget* menu = Items()->Impl().Container.data();
    return menu != nullptr && menu->isVisible();
}
