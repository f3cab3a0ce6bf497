/*
 * Shared base over a QAbstractButton. Both the widget's clicked signal and SetChecked end in
 * Click, so OnClick fires for changes made by the user and by code alike. Checked reads the
 * widget's state directly.
 */
#include "vcl/controls/TButtonControl.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"

#include <QAbstractButton>

namespace
{
QAbstractButton* Button(const TButtonControl& prmControl)
{
    return static_cast<QAbstractButton*>(prmControl.Impl().Widget.data());
}
} // namespace

TButtonControl::TButtonControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl)
    : TWinControl(prmOwner, std::move(prmImpl))
{
    Impl().ClicksFromWidget = true;
    QAbstractButton* button = Button(*this);
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { VclDispatch([this] { Click(); }); });
}

bool TButtonControl::Checked() const
{
    return Button(*this)->isChecked();
}

void TButtonControl::SetChecked(bool prmChecked)
{
    // Setting the current state returns early, so it fires no OnClick.
    if (prmChecked == Checked())
    {
        return;
    }
    // In Qt, setChecked from code does not emit clicked, so Click is called by hand exactly once.
    Button(*this)->setChecked(prmChecked);
    Click();
}

void TButtonControl::CaptionChanged()
{
    Button(*this)->setText(QString::fromStdWString(Caption()));
}
