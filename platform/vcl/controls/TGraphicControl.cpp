/*
 * Both constructors forward to TControl; the second passes on a ready-made implementation with its
 * widget.
 */
#include "vcl/controls/TGraphicControl.h"

#include "vcl/controls/QtControls.h"

TGraphicControl::TGraphicControl(TComponent* prmOwner) : TControl(prmOwner) {}

TGraphicControl::TGraphicControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl)
    : TControl(prmOwner, std::move(prmImpl))
{
}
