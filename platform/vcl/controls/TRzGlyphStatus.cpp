/*
 * Draws an optional glyph 3 pixels from the left, centred vertically, and starts the caption past
 * it.
 */
#include "vcl/controls/TRzGlyphStatus.h"

TRzGlyphStatus::TRzGlyphStatus(TComponent* prmOwner) : TRzStatusPane(prmOwner)
{
    glyph_.Transparent = true;
}

int TRzGlyphStatus::TextLeft() const
{
    // A 16-pixel glyph puts the text at 22, three pixels after the glyph's right edge.
    return glyph_.Empty() ? TRzStatusPane::TextLeft() : glyph_.Width() + 6;
}

void TRzGlyphStatus::Paint(TCanvas& prmCanvas)
{
    TRzStatusPane::Paint(prmCanvas);
    if (!glyph_.Empty())
    {
        prmCanvas.Draw(3, (Height() - glyph_.Height()) / 2, glyph_);
    }
}
