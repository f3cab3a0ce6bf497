#pragma once
// The pictures of the client shell, drawn in code: the splash, the about box, the four board
// buttons and the glyphs of the boards' tool buttons.
#include "vcl/graphics/TBitmap.h"

class TSpeedButton;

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

// What a board's tool button does.
enum TKVToolGlyph
{
    tgFind,
    tgFilter,
    tgCategory,
    tgOneTime,
    tgReplenishment,
    tgHelp,
    tgSelectAll
};
// The button's glyph of one image, drawn on the silver of the buttons: 20 x 20, the select-all
// tick beside a caption 16 x 16.
void SetToolGlyph(TSpeedButton& Button, TKVToolGlyph Glyph);
