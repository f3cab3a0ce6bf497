#pragma once
// A drag object the layer frees when the drag has ended.
#include "vcl/controls/TDragObject.h"

class TDragObjectEx : public TDragObject
{
    VCL_CLASS(TDragObjectEx, TDragObject)
};
