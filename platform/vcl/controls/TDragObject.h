#pragma once
// What a drag carries. A plain drag object belongs to whoever made it; a TDragObjectEx is freed by
// the layer once the source has heard OnEndDrag.
#include "vcl/controls/ControlTypes.h"
#include "vcl/controls/DragTypes.h"

class TDragObject : public TObject
{
    VCL_CLASS(TDragObject, TObject)

    TDragObject() = default;
    TDragObject(const TDragObject&) = delete;
    TDragObject& operator=(const TDragObject&) = delete;

    // The cursor over a target: crDrag where it accepts, crNoDrop elsewhere.
    virtual TCursor GetDragCursor(bool prmAccepted, int prmX, int prmY) const;
};
