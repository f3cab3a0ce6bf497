/*
 * A tool button that runs Click on press rather than on release. Click fires OnClick and then
 * opens DropDownMenu just under the button.
 */
#include "vcl/controls/TRzMenuButton.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TPopupMenu.h"

#include <QToolButton>

TRzMenuButton::TRzMenuButton(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QToolButton))
{
    Impl().ClicksFromWidget = true;
    auto* button = static_cast<QToolButton*>(Impl().Widget.data());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The menu is the layer's own popup (owner-drawn items included), not the tool button's.
    QObject::connect(button, &QToolButton::pressed, button, [this] { VclDispatch([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

void TRzMenuButton::Click()
{
    TWinControl::Click();
    if (DropDownMenu != nullptr)
    {
        // Set before Popup so that OnPopup can tell which control opened the menu.
        DropDownMenu->PopupComponent = this;
        // The client point (0, Height) converted to the screen is the button's lower left corner,
        // so the menu opens just beneath it.
        const TPoint corner = ClientToScreen(Point(0, Height()));
        DropDownMenu->Popup(corner.X, corner.Y);
    }
}

void TRzMenuButton::CaptionChanged()
{
    static_cast<QToolButton*>(Impl().Widget.data())->setText(QString::fromStdWString(Caption()));
}
