/*
 * Wraps a QPushButton. The widget's clicked signal goes through VclDispatch to Click, which hands
 * the modal result to the topmost parent before OnClick fires.
 */
#include "vcl/controls/TButton.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"

#include <QPushButton>

TButton::TButton(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QPushButton))
{
    Impl().ClicksFromWidget = true;
    auto* button = static_cast<QPushButton*>(Impl().Widget.data());
    // With auto-default off, a focused button does not become the default, so only SetDefault
    // decides which button is default.
    button->setAutoDefault(false);
    // The button is the connection's context object, so the connection ends when the widget is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [this] { VclDispatch([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool prmDefault)
{
    default_ = prmDefault;
    static_cast<QPushButton*>(Impl().Widget.data())->setDefault(prmDefault);
}

void TButton::Click()
{
    TWinControl* root = this;
    // Walks to the top of the parent chain. A button with no parent is its own root.
    while (root->Parent() != nullptr)
    {
        root = root->Parent();
    }
    // A form at the top of the button's parents takes the button's modal result.
    root->TakeModalResult(ModalResult);
    TWinControl::Click();
}

void TButton::CaptionChanged()
{
    static_cast<QPushButton*>(Impl().Widget.data())->setText(QString::fromStdWString(Caption()));
}
