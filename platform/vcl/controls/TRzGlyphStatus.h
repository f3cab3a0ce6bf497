#pragma once
// A status pane with a glyph before its caption.
#include "vcl/controls/TRzStatusPane.h"
#include "vcl/graphics/TBitmap.h"

class TRzGlyphStatus : public TRzStatusPane
{
    VCL_CLASS(TRzGlyphStatus, TRzStatusPane)

    explicit TRzGlyphStatus(TComponent* prmOwner);

    TBitmap& Glyph() { return glyph_; }
    // Shows a changed glyph.
    void GlyphChanged() { Repaint(); }

protected:
    int TextLeft() const override;
    void Paint(TCanvas& prmCanvas) override;

private:
    TBitmap glyph_;
};
