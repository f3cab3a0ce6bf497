#pragma once
// The pen lines and outlines are drawn with.
#include "vcl/graphics/TColor.h"
#include "vcl/rtl/TPersistent.h"

enum TPenStyle
{
    psSolid,
    psDash,
    psDot,
    psClear
};

class TPen : public TPersistent
{
    VCL_CLASS(TPen, TPersistent)

    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;

    void Assign(const TPersistent& prmSource) override;
};
