#pragma once
// A 32-bit picture with a canvas. Files are BMP; named pictures come from generators registered
// under their resource names (PictureResources.h), since the program ships no picture files.
#include "vcl/graphics/TCanvas.h"

#include <memory>

struct TBitmapImpl;

class TBitmap : public TPersistent
{
    VCL_CLASS(TBitmap, TPersistent)

    TBitmap();
    TBitmap(int prmWidth, int prmHeight);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    // Keep what fits of the picture; new pixels are white.
    void SetWidth(int prmWidth);
    void SetHeight(int prmHeight);
    void SetSize(int prmWidth, int prmHeight);
    bool Empty() const { return Width() == 0 || Height() == 0; }

    // Made at the first use: most pictures (every diagram node has one) are never drawn on.
    TCanvas& Canvas();
    const TCanvas& Canvas() const;

    bool Transparent = false;
    // The colour left out when drawn transparently: the one set, or else the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor prmColor);

    // EInOutError when the file cannot be read or written or is not a bitmap.
    void LoadFromFile(const String& prmFileName);
    void SaveToFile(const String& prmFileName) const;
    // EResNotFound for a name without a picture.
    void LoadFromResourceName(const String& prmName);

    void Assign(const TPersistent& prmSource) override;

private:
    friend TBitmapImpl& BitmapImpl(const TBitmap& prmBitmap);

    // Made on first use: most bitmaps of a diagram's many nodes are never drawn into.
    TBitmapImpl& Impl() const;

    mutable std::unique_ptr<TBitmapImpl> impl_;
    mutable std::unique_ptr<TCanvas> canvas_;
    TColor transparentColor_ = clDefault;
};
