#pragma once
// The pictures of the client shell, drawn in code: the splash, the about box and the four board
// buttons.
#include "vcl/graphics/TBitmap.h"

enum TKVBoardPicture
{
    bpCellLeader,
    bpKanbanStatus,
    bpProductionLeveling,
    bpKanbanDependencies
};

void DrawSplashPicture(TBitmap& Picture);
void DrawAboutPicture(TBitmap& Picture);
// A 28 x 28 glyph of one image.
void DrawBoardButtonPicture(TBitmap& Glyph, TKVBoardPicture Board);
