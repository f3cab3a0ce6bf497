#include "vcl/controls/TRadioButton.h"

#include "vcl/controls/QtControls.h"

#include <QRadioButton>

TRadioButton::TRadioButton(TComponent* prmOwner) : TButtonControl(prmOwner, MakeControlImpl(new QRadioButton))
{
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool prmChecked)
{
    auto* button = static_cast<QRadioButton*>(Impl().Widget.data());
    if (prmChecked == button->isChecked())
    {
        return;
    }
    if (prmChecked)
    {
        // The toolkit unchecks the siblings (the radio buttons of the same parent).
        TButtonControl::SetChecked(true);
        return;
    }
    // Unchecking is no click, and the toolkit refuses it for an exclusive button.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}
