#pragma once
// The layer's own bridge between its graphics classes and Qt. Only sources of the layer and the
// tests' support include it; client code never does.
#include "vcl/graphics/TBitmap.h"

#include <QColor>
#include <QFont>
#include <QImage>

struct TCanvasImpl
{
    QImage* Image = nullptr; // not owned
};

struct TBitmapImpl
{
    QImage Image;
};

TCanvasImpl& CanvasImpl(const TCanvas& prmCanvas);
TBitmapImpl& BitmapImpl(const TBitmap& prmBitmap);

inline QImage& BitmapImage(const TBitmap& prmBitmap)
{
    return BitmapImpl(prmBitmap).Image;
}

// Points a canvas at an image (a bitmap's, or a control's back buffer).
inline void BindCanvas(TCanvas& prmCanvas, QImage* prmImage)
{
    CanvasImpl(prmCanvas).Image = prmImage;
}

QColor ToQColor(TColor prmColor);
TColor FromQRgb(QRgb prmRgb);
// The platform's font names are mapped to fonts this machine has.
QFont ToQFont(const TFont& prmFont);
// The bitmap's image, without its transparent colour when it is transparent: for drawing over
// another.
QImage WithoutTransparentColor(const TBitmap& prmBitmap);
