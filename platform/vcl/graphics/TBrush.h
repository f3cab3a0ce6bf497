#pragma once
// The brush areas are filled with. A clear brush fills nothing; a hatched one leaves the
// background between its lines.
#include "vcl/graphics/TColor.h"
#include "vcl/rtl/TPersistent.h"

enum TBrushStyle
{
    bsSolid,
    bsClear,
    bsFDiagonal
};

class TBrush : public TPersistent
{
    VCL_CLASS(TBrush, TPersistent)

    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;

    void Assign(const TPersistent& prmSource) override;
};
