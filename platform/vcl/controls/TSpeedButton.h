#pragma once
// A flat tool button without a window handle. Its glyph is a strip of NumGlyphs equal images
// (up, disabled, ...); the first is shown, the second when disabled. The caption is drawn beside
// the glyph, on the side Layout gives, or alone when there is no glyph. With a GroupIndex the
// button stays down when clicked; AllowAllUp lets a click raise it again.
#include "vcl/controls/TGraphicControl.h"
#include "vcl/graphics/TBitmap.h"

#include <memory>

// Where the glyph stands beside the caption.
enum TButtonLayout
{
    blGlyphLeft,
    blGlyphRight
};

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
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout prmLayout);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return down_; }
    void SetDown(bool prmDown);

    void Click() override;

protected:
    void CaptionChanged() override;

private:
    void ShowGlyph();
    // Caption, glyph or both, as the button holds them.
    void UpdateStyle();

    std::unique_ptr<TBitmap> glyph_;
    bool flat_ = false;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    bool down_ = false;
};
