/*
 * A check box on a QCheckBox, with a default size of 97 by 17.
 */
#include "vcl/controls/TCheckBox.h"

#include "vcl/controls/QtControls.h"

#include <QCheckBox>

TCheckBox::TCheckBox(TComponent* prmOwner) : TButtonControl(prmOwner, MakeControlImpl(new QCheckBox))
{
    SetBounds(0, 0, 97, 17);
}
