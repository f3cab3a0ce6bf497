#pragma once
// A push button with a glyph beside its caption. The glyph is a strip of NumGlyphs images as for
// the speed button; change it, then call GlyphChanged. The caption takes the font's colour.
#include "vcl/controls/TButton.h"
#include "vcl/graphics/TBitmap.h"

#include <memory>

class TBitBtn : public TButton
{
    VCL_CLASS(TBitBtn, TButton)

    explicit TBitBtn(TComponent* prmOwner);
    ~TBitBtn() override;

    TBitmap& Glyph() { return *glyph_; }
    void GlyphChanged();
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int prmCount);
    void SetTabStop(bool prmTabStop);

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    bool tabStop_ = true;
};
