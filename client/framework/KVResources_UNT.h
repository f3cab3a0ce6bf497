#pragma once
// The client's pictures, drawn in code and registered under their resource names:
// the eight kanban status templates (21 x 20, silver where the status colour goes) and the three
// card marks (20 x 20), and the refresh button's four flashing steps "REFRESH_1" to "REFRESH_4"
// (48 x 24: the normal and the disabled glyph side by side).
#include "vcl/graphics/TColor.h"
#include "vcl/rtl/Types.h"

#include <array>

// Points inside the silver areas of the templates, where the status colour is filled in.
inline constexpr std::array<TPoint, 2> KanbanOneTimeFillPoints{{{10, 10}, {11, 18}}};
inline constexpr std::array<TPoint, 4> KanbanReplenishmentFillPoints{{{3, 9}, {9, 9}, {12, 12}, {15, 12}}};

class TBitmap;
class TCanvas;

// Where every drawn picture starts: the area filled with the background, a solid brush, and a
// plain black pen one pixel wide.
void ClearPicture(TCanvas& Canvas, int Width, int Height, TColor Background = clWhite);
// The same on a bitmap, sized first.
void StartPicture(TBitmap& Bitmap, int Width, int Height, TColor Background = clWhite);

// Registers every picture of this unit; calling it again does no harm.
void RegisterKVResources();
