#pragma once
// A flat tool button without a window handle. Its glyph is a strip of NumGlyphs equal images
// (up, disabled, ...); the first is shown, the second when disabled. With a GroupIndex the
// button stays down when clicked; AllowAllUp lets a click raise it again.
#include "vcl/controls/TGraphicControl.h"
#include "vcl/graphics/TBitmap.h"

#include <memory>

class TSpeedButton : public TGraphicControl
{
    VCL_CLASS(TSpeedButton, TGraphicControl)

    explicit TSpeedButton(TComponent* prmOwner);
    ~TSpeedButton() override;

    bool Flat() const { return flat_; }
    void SetFlat(bool prmFlat);
    // The glyph strip; the button keeps its own copy.
    TBitmap& Glyph() { return *glyph_; }
    void GlyphChanged();
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int prmCount);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return down_; }
    void SetDown(bool prmDown);

    void Click() override;

private:
    void ShowGlyph();

    std::unique_ptr<TBitmap> glyph_;
    bool flat_ = false;
    int numGlyphs_ = 1;
    bool down_ = false;
};
