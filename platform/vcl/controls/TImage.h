#pragma once
// A picture on a form, without a window handle. Stretch scales it to the control (Proportional
// keeps its aspect), Center centres it; a transparent picture leaves its transparent colour out.
// Change Picture, then call PictureChanged.
#include "vcl/controls/TGraphicControl.h"
#include "vcl/graphics/TBitmap.h"

#include <memory>

class TImage : public TGraphicControl
{
    VCL_CLASS(TImage, TGraphicControl)

    explicit TImage(TComponent* prmOwner);
    ~TImage() override;

    TBitmap& Picture() { return *picture_; }
    const TBitmap& Picture() const { return *picture_; }
    void PictureChanged();
    bool Stretch = false;
    bool Proportional = false;
    bool Center = false;
    bool Transparent = false;
    // Where the picture lands inside the control.
    TRect DestRect() const;

private:
    std::unique_ptr<TBitmap> picture_;
};
