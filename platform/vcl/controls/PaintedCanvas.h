#pragma once
// The back buffer of a painted control (a tree, a grid, a custom control) as a canvas: what the
// control drew last, to be read back pixel by pixel.
#include "vcl/controls/TControl.h"
#include "vcl/graphics/TCanvas.h"

// nullptr for a control that is not painted through a canvas.
TCanvas* PaintedControlCanvas(const TControl& prmControl);
