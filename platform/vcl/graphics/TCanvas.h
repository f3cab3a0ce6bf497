#pragma once
// A drawing surface with the platform's operations and pixel rules: a rectangle's right and bottom
// edges lie outside it, a line leaves out its end point, text is drawn from its top-left corner on
// the brush colour unless the brush is clear.
#include "vcl/graphics/TBrush.h"
#include "vcl/graphics/TFont.h"
#include "vcl/graphics/TPen.h"
#include "vcl/rtl/Types.h"

#include <memory>
#include <vector>

class TBitmap;
struct TCanvasImpl;

enum TFillStyle
{
    fsSurface, // fill the area of the given colour
    fsBorder   // fill up to a border of the given colour
};

class TCanvas : public TPersistent
{
    VCL_CLASS(TCanvas, TPersistent)

    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int prmX, int prmY);
    void LineTo(int prmX, int prmY);
    void Polyline(const std::vector<TPoint>& prmPoints);
    void Polygon(const std::vector<TPoint>& prmPoints);
    void Rectangle(int prmX1, int prmY1, int prmX2, int prmY2);
    void Rectangle(const TRect& prmRect);
    void FillRect(const TRect& prmRect);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& prmRect);
    void Ellipse(int prmX1, int prmY1, int prmX2, int prmY2);
    // A line from prmFrom to prmTo in the pen with an arrow head at prmTo: prmHeadLength long
    // along the line and prmHeadWidth to either side of it, filled with the brush when prmFilled.
    // prmZ is the depth of a three-dimensional view; the canvas is flat, so it is not used.
    void Arrow(bool prmFilled, const TPoint& prmFrom, const TPoint& prmTo, int prmHeadWidth,
               int prmHeadLength, int prmZ = 0);

    void TextOut(int prmX, int prmY, const String& prmText);
    // Clipped to the rectangle, which is filled with the brush first.
    void TextRect(const TRect& prmRect, int prmX, int prmY, const String& prmText);
    int TextWidth(const String& prmText) const;
    int TextHeight(const String& prmText) const;

    // A bitmap drawn as it is, or without its transparent colour when it is transparent.
    void Draw(int prmX, int prmY, const TBitmap& prmBitmap);
    void StretchDraw(const TRect& prmRect, const TBitmap& prmBitmap);
    // The bitmap drawn again and again from (0, 0), side by side, over a width and a height: a
    // background of a thousand tiles is drawn in one go.
    void TileDraw(int prmWidth, int prmHeight, const TBitmap& prmBitmap);
    void CopyRect(const TRect& prmDest, const TCanvas& prmSource, const TRect& prmSourceRect);

    // clNone outside the surface; writes outside it are ignored.
    TColor Pixel(int prmX, int prmY) const;
    void SetPixel(int prmX, int prmY, TColor prmColor);

    // Fills with the brush colour, 4-connected: fsSurface the area of prmColor that holds the
    // point, fsBorder the area around the point bounded by prmColor.
    void FloodFill(int prmX, int prmY, TColor prmColor, TFillStyle prmFillStyle);

    int Width() const;
    int Height() const;

private:
    friend TCanvasImpl& CanvasImpl(const TCanvas& prmCanvas);

    std::unique_ptr<TCanvasImpl> impl_;
    TPoint penPos_;
};
