/*
 * Draws on the Qt image a canvas is bound to, with antialiasing off. Each drawing call first asks
 * Surface for the image and does nothing when there is none or it is null. Pen and brush become Qt
 * objects anew at each call. The platform font and its metrics are cached for the last font used,
 * since making them is the costly part of measuring. The pen position is shared by MoveTo, LineTo,
 * TextOut and Arrow.
 */
#include "vcl/graphics/TCanvas.h"

#include "vcl/graphics/QtGraphics.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace
{
// The platform's font and metrics of the font used last: a grid fitting its columns to thousands
// of texts, or a board drawing its nodes' lines, measures and writes many texts in one font, and
// making the platform's font is most of a measure. Dropped with the application, whose fonts they
// come from.
struct UsedFont
{
    String Name;
    int Size = 0;
    TFontStyles Style;
    std::optional<QFont> Font;
    std::optional<QFontMetrics> Metrics;
};

UsedFont& LastUsedFont()
{
    // One cache for all canvases: two canvases that alternate fonts rebuild it at every switch.
    static UsedFont used;
    return used;
}

void ForgetUsedFont()
{
    // Registered through qAddPostRoutine, so the Qt font and metrics are destroyed while the
    // application that made them still exists.
    LastUsedFont().Metrics.reset();
    LastUsedFont().Font.reset();
}

const UsedFont& PlatformFont(const TFont& prmFont)
{
    UsedFont& used = LastUsedFont();
    // The cache key is name, size and style, the only fields ToQFont reads; a change of colour or
    // orientation reuses the cached font.
    if (!used.Metrics || used.Name != prmFont.Name || used.Size != prmFont.Size ||
        !(used.Style == prmFont.Style))
    {
        // Registered only while no metrics are held: at the first use, and again after
        // ForgetUsedFont has cleared them.
        if (!used.Metrics)
        {
            qAddPostRoutine(ForgetUsedFont);
        }
        used.Name = prmFont.Name;
        used.Size = prmFont.Size;
        used.Style = prmFont.Style;
        used.Font.emplace(ToQFont(prmFont));
        used.Metrics.emplace(*used.Font);
    }
    return used;
}

// The reference points into the shared cache and changes at the next call with a different font,
// so it must not be kept across such a call.
const QFontMetrics& MetricsOf(const TFont& prmFont)
{
    return *PlatformFont(prmFont).Metrics;
}

QPen MakePen(const TPen& prmPen)
{
    if (prmPen.Style == psClear)
    {
        return QPen(Qt::NoPen);
    }
    QPen pen(ToQColor(prmPen.Color));
    // Widths of 0 or less draw 1 pixel wide.
    pen.setWidth(std::max(1, prmPen.Width));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (prmPen.Style == psDash)
    {
        pen.setStyle(Qt::DashLine);
    }
    else if (prmPen.Style == psDot)
    {
        pen.setStyle(Qt::DotLine);
    }
    return pen;
}

QBrush MakeBrush(const TBrush& prmBrush)
{
    switch (prmBrush.Style)
    {
    case bsClear:
        return QBrush(Qt::NoBrush);
    case bsFDiagonal:
        return QBrush(ToQColor(prmBrush.Color), Qt::FDiagPattern);
    case bsSolid:
    default:
        return QBrush(ToQColor(prmBrush.Color));
    }
}

QRect ToQRect(const TRect& prmRect)
{
    return QRect(prmRect.Left, prmRect.Top, prmRect.Width(), prmRect.Height());
}

class Painter
{
public:
    explicit Painter(QImage& prmImage) : painter_(&prmImage)
    {
        // Antialiasing off keeps each line and edge on whole pixels in the pen's exact colour.
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter* operator->() { return &painter_; }

private:
    QPainter painter_;
};
} // namespace

// Returns the image unchanged when the bitmap is not transparent. Otherwise it returns an ARGB
// copy in which every pixel whose RGB equals the transparent colour becomes 0, fully transparent;
// alpha is masked off on both sides of the comparison.
QImage WithoutTransparentColor(const TBitmap& prmBitmap)
{
    const QImage& source = BitmapImage(prmBitmap);
    if (!prmBitmap.Transparent)
    {
        return source;
    }
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(prmBitmap.TransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            if ((line[x] & 0xFFFFFF) == key)
            {
                line[x] = 0;
            }
        }
    }
    return image;
}

TCanvasImpl& CanvasImpl(const TCanvas& prmCanvas)
{
    return *prmCanvas.impl_;
}

// The impl is made with the canvas, so CanvasImpl can dereference it without a check.
TCanvas::TCanvas() : impl_(std::make_unique<TCanvasImpl>()) {}

TCanvas::~TCanvas() = default;

namespace
{
// The canvas's image when there is something to draw on.
QImage* Surface(const TCanvas& prmCanvas)
{
    QImage* image = CanvasImpl(prmCanvas).Image;
    // A bound but null image counts as no surface, like an unbound canvas.
    return image != nullptr && !image->isNull() ? image : nullptr;
}
} // namespace

int TCanvas::Width() const
{
    const QImage* image = Surface(*this);
    return image != nullptr ? image->width() : 0;
}

int TCanvas::Height() const
{
    const QImage* image = Surface(*this);
    return image != nullptr ? image->height() : 0;
}

void TCanvas::MoveTo(int prmX, int prmY)
{
    penPos_ = Point(prmX, prmY);
}

void TCanvas::LineTo(int prmX, int prmY)
{
    Polyline({penPos_, Point(prmX, prmY)});
    penPos_ = Point(prmX, prmY);
}

void TCanvas::Polyline(const std::vector<TPoint>& prmPoints)
{
    QImage* image = Surface(*this);
    // A single point, an empty list or a clear pen draws nothing.
    if (image == nullptr || prmPoints.size() < 2 || Pen.Style == psClear)
    {
        return;
    }
    // The end point stays as it was, as on the original platform.
    const TPoint end = prmPoints.back();
    // A closed polyline keeps its end pixel, because it is also the start. Ends outside the image
    // and pens wider than 1 are left alone. From (0,0) to (5,0), only x 0 to 4 end up coloured.
    const bool keepEnd = !(end == prmPoints.front()) && image->valid(end.X, end.Y) && Pen.Width <= 1;
    // Read before drawing, so the pixel can be put back afterwards.
    const QRgb before = keepEnd ? image->pixel(end.X, end.Y) : 0;
    QPolygon polygon;
    for (const TPoint& point : prmPoints)
    {
        polygon << QPoint(point.X, point.Y);
    }
    {
        // The painter lives in its own block, so it has finished painting before the end pixel is
        // restored.
        Painter painter(*image);
        painter->setPen(MakePen(Pen));
        painter->drawPolyline(polygon);
    }
    if (keepEnd)
    {
        image->setPixel(end.X, end.Y, before);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& prmPoints)
{
    QImage* image = Surface(*this);
    // Two points are accepted here, unlike in Polyline, and draw a degenerate polygon with the
    // pen.
    if (image == nullptr || prmPoints.size() < 2)
    {
        return;
    }
    QPolygon polygon;
    for (const TPoint& point : prmPoints)
    {
        polygon << QPoint(point.X, point.Y);
    }
    Painter painter(*image);
    painter->setPen(MakePen(Pen));
    painter->setBrush(MakeBrush(Brush));
    painter->drawPolygon(polygon);
}

void TCanvas::Rectangle(int prmX1, int prmY1, int prmX2, int prmY2)
{
    QImage* image = Surface(*this);
    const int left = std::min(prmX1, prmX2);
    const int top = std::min(prmY1, prmY2);
    const int width = std::abs(prmX2 - prmX1);
    const int height = std::abs(prmY2 - prmY1);
    // Corners are normalised first, so the corners may be given in either order; a zero width or
    // height draws nothing.
    if (image == nullptr || width == 0 || height == 0)
    {
        return;
    }
    Painter painter(*image);
    if (Pen.Style == psClear)
    {
        // Qt's rect is one pixel short on each side: Rectangle(0, 0, 10, 5) without a pen fills
        // the 9 x 4 block from (0,0).
        painter->fillRect(QRect(left, top, width - 1, height - 1), MakeBrush(Brush));
        return;
    }
    painter->setPen(MakePen(Pen));
    painter->setBrush(MakeBrush(Brush));
    // With a pen, the outline of Rectangle(0, 0, 10, 5) runs over pixels 0 to 9 across and 0 to 4
    // down.
    painter->drawRect(QRect(left, top, width - 1, height - 1));
}

void TCanvas::Rectangle(const TRect& prmRect)
{
    Rectangle(prmRect.Left, prmRect.Top, prmRect.Right, prmRect.Bottom);
}

void TCanvas::FillRect(const TRect& prmRect)
{
    QImage* image = Surface(*this);
    if (image == nullptr || Brush.Style == bsClear || prmRect.Width() <= 0 || prmRect.Height() <= 0)
    {
        return;
    }
    Painter painter(*image);
    painter->fillRect(ToQRect(prmRect), MakeBrush(Brush));
}

void TCanvas::FrameRect(const TRect& prmRect)
{
    QImage* image = Surface(*this);
    if (image == nullptr || prmRect.Width() <= 0 || prmRect.Height() <= 0)
    {
        return;
    }
    Painter painter(*image);
    // The frame is drawn in the brush's colour, one pixel wide, whatever the pen is.
    QPen pen(ToQColor(Brush.Color));
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(prmRect.Left, prmRect.Top, prmRect.Width() - 1, prmRect.Height() - 1));
}

void TCanvas::Ellipse(int prmX1, int prmY1, int prmX2, int prmY2)
{
    QImage* image = Surface(*this);
    const int width = std::abs(prmX2 - prmX1);
    const int height = std::abs(prmY2 - prmY1);
    if (image == nullptr || width == 0 || height == 0)
    {
        return;
    }
    Painter painter(*image);
    painter->setPen(MakePen(Pen));
    painter->setBrush(MakeBrush(Brush));
    // The ellipse fits the same pixel box as Rectangle with the same corners.
    painter->drawEllipse(QRect(std::min(prmX1, prmX2), std::min(prmY1, prmY2), width - 1, height - 1));
}

void TCanvas::TextOut(int prmX, int prmY, const String& prmText)
{
    const UsedFont& used = PlatformFont(Font);
    const QFont& font = *used.Font;
    const QFontMetrics& metrics = *used.Metrics;
    const QString text = QString::fromStdWString(prmText);
    const int width = metrics.horizontalAdvance(text);
    QImage* image = Surface(*this);
    // Orientation is in tenths of a degree: 900 is 90 degrees. Rotating by the negative turns the
    // text counter-clockwise on screen, since y grows downwards.
    const double angle = Font.Orientation / 10.0;
    if (image != nullptr)
    {
        Painter painter(*image);
        painter->translate(prmX, prmY);
        painter->rotate(-angle);
        if (Brush.Style != bsClear)
        {
            // The background box is the text's advance by the font's height, in the rotated
            // coordinates, so it turns with the text.
            painter->fillRect(QRect(0, 0, width, metrics.height()), ToQColor(Brush.Color));
        }
        painter->setFont(font);
        painter->setPen(ToQColor(Font.Color));
        // The baseline sits at the ascent, so prmX, prmY is the text's top-left corner.
        painter->drawText(0, metrics.ascent(), text);
    }
    // Along the base line, to the text's end.
    const double radians = angle * std::numbers::pi / 180;
    // The pen moves even when there is no surface. Text 50 pixels wide at 90 degrees, from (10,
    // 100), leaves the pen at (10, 50).
    penPos_ = Point(prmX + static_cast<int>(std::lround(width * std::cos(radians))),
                    prmY - static_cast<int>(std::lround(width * std::sin(radians))));
}

void TCanvas::TextRect(const TRect& prmRect, int prmX, int prmY, const String& prmText)
{
    QImage* image = Surface(*this);
    if (image == nullptr)
    {
        return;
    }
    const UsedFont& used = PlatformFont(Font);
    const QFont& font = *used.Font;
    const QFontMetrics& metrics = *used.Metrics;
    Painter painter(*image);
    // Both the background and the text are clipped to the rectangle; prmX and prmY place the
    // text's top-left corner inside or beyond it.
    painter->setClipRect(ToQRect(prmRect));
    if (Brush.Style != bsClear)
    {
        painter->fillRect(ToQRect(prmRect), ToQColor(Brush.Color));
    }
    painter->setFont(font);
    painter->setPen(ToQColor(Font.Color));
    painter->drawText(prmX, prmY + metrics.ascent(), QString::fromStdWString(prmText));
}

int TCanvas::TextWidth(const String& prmText) const
{
    return MetricsOf(Font).horizontalAdvance(QString::fromStdWString(prmText));
}

int TCanvas::TextHeight(const String& /*prmText*/) const
{
    // Every text gets the font's line height, whatever its content.
    return MetricsOf(Font).height();
}

void TCanvas::Draw(int prmX, int prmY, const TBitmap& prmBitmap)
{
    QImage* image = Surface(*this);
    if (image == nullptr || prmBitmap.Empty())
    {
        return;
    }
    Painter painter(*image);
    painter->drawImage(QPoint(prmX, prmY), WithoutTransparentColor(prmBitmap));
}

void TCanvas::TileDraw(int prmWidth, int prmHeight, const TBitmap& prmBitmap)
{
    QImage* image = Surface(*this);
    if (image == nullptr || prmBitmap.Empty())
    {
        return;
    }
    const QImage tile = WithoutTransparentColor(prmBitmap);
    Painter painter(*image);
    // Tiles start at 0,0, and the last row and column may reach beyond the given size: width 100
    // with 30-pixel tiles draws at x 0, 30, 60 and 90, covering up to 119.
    for (int y = 0; y < prmHeight; y += tile.height())
    {
        for (int x = 0; x < prmWidth; x += tile.width())
        {
            painter->drawImage(QPoint(x, y), tile);
        }
    }
}

void TCanvas::StretchDraw(const TRect& prmRect, const TBitmap& prmBitmap)
{
    QImage* image = Surface(*this);
    if (image == nullptr || prmBitmap.Empty() || prmRect.Width() <= 0 || prmRect.Height() <= 0)
    {
        return;
    }
    Painter painter(*image);
    // The bitmap is scaled to fill the rectangle, transparent colour removed first.
    painter->drawImage(ToQRect(prmRect), WithoutTransparentColor(prmBitmap));
}

void TCanvas::CopyRect(const TRect& prmDest, const TCanvas& prmSource, const TRect& prmSourceRect)
{
    QImage* image = Surface(*this);
    const QImage* source = Surface(prmSource);
    if (image == nullptr || source == nullptr)
    {
        return;
    }
    // Copied first, so that a canvas can copy within itself.
    const QImage part = source->copy(ToQRect(prmSourceRect));
    Painter painter(*image);
    // Drawn into the destination rectangle, so a part whose size differs from it is scaled.
    painter->drawImage(ToQRect(prmDest), part);
}

TColor TCanvas::Pixel(int prmX, int prmY) const
{
    const QImage* image = Surface(*this);
    if (image == nullptr || !image->valid(prmX, prmY))
    {
        // Points outside the image, or no image at all, give clNone.
        return clNone;
    }
    return FromQRgb(image->pixel(prmX, prmY));
}

void TCanvas::SetPixel(int prmX, int prmY, TColor prmColor)
{
    QImage* image = Surface(*this);
    if (image != nullptr && image->valid(prmX, prmY))
    {
        image->setPixel(prmX, prmY, ToQColor(prmColor).rgb());
    }
}

void TCanvas::FloodFill(int prmX, int prmY, TColor prmColor, TFillStyle prmFillStyle)
{
    QImage* image = Surface(*this);
    if (image == nullptr || !image->valid(prmX, prmY) || Brush.Style == bsClear)
    {
        return;
    }
    // The fill always uses the brush's colour; prmColor is only the reference the region is
    // measured against.
    const QRgb fill = ToQColor(Brush.Color).rgb();
    const QRgb reference = ToQColor(prmColor).rgb() & 0xFFFFFF;
    auto inside = [&](QRgb prmPixel)
    {
        const bool same = (prmPixel & 0xFFFFFF) == reference;
        // fsSurface fills the connected pixels that have the reference colour. Any other style
        // fills the pixels that do not, out to a border of that colour.
        return prmFillStyle == fsSurface ? same : !same;
    };
    const int width = image->width();
    const int height = image->height();
    // One flag per pixel. Without it, a border fill whose brush colour differs from the border
    // would keep seeing filled pixels as inside and never end.
    std::vector<bool> done(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    // An explicit stack, not recursion, so a large area cannot exhaust the call stack.
    std::vector<QPoint> pending{QPoint(prmX, prmY)};
    while (!pending.empty())
    {
        const QPoint p = pending.back();
        pending.pop_back();
        const std::size_t index = static_cast<std::size_t>(p.y()) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(p.x());
        if (done[index] || !inside(image->pixel(p)))
        {
            continue;
        }
        done[index] = true;
        image->setPixel(p, fill);
        // Four neighbours only: a diagonal gap does not let the fill through.
        if (p.x() > 0)
        {
            pending.emplace_back(p.x() - 1, p.y());
        }
        if (p.x() + 1 < width)
        {
            pending.emplace_back(p.x() + 1, p.y());
        }
        if (p.y() > 0)
        {
            pending.emplace_back(p.x(), p.y() - 1);
        }
        if (p.y() + 1 < height)
        {
            pending.emplace_back(p.x(), p.y() + 1);
        }
    }
}

// The last, unnamed argument is ignored.
void TCanvas::Arrow(bool prmFilled, const TPoint& prmFrom, const TPoint& prmTo, int prmHeadWidth,
                    int prmHeadLength, int)
{
    const double dx = prmTo.X - prmFrom.X;
    const double dy = prmTo.Y - prmFrom.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Equal end points draw nothing and leave the pen where it was.
    if (length == 0)
    {
        return;
    }
    const double ux = dx / length;
    const double uy = dy / length;
    // The head's base is prmHeadLength back from the tip. From (0,0) to (100,0) with length 10 and
    // width 4: base (90,0), corners (90,4) and (90,-4).
    const double baseX = prmTo.X - ux * prmHeadLength;
    const double baseY = prmTo.Y - uy * prmHeadLength;
    const TPoint left = Point(static_cast<int>(std::lround(baseX - uy * prmHeadWidth)),
                              static_cast<int>(std::lround(baseY + ux * prmHeadWidth)));
    const TPoint right = Point(static_cast<int>(std::lround(baseX + uy * prmHeadWidth)),
                               static_cast<int>(std::lround(baseY - ux * prmHeadWidth)));
    MoveTo(prmFrom.X, prmFrom.Y);
    // The shaft stops at the head's base, so a wide pen does not push past the tip; the pen is
    // left there, not at the tip.
    LineTo(static_cast<int>(std::lround(baseX)), static_cast<int>(std::lround(baseY)));
    const TBrushStyle saved = Brush.Style;
    if (!prmFilled)
    {
        Brush.Style = bsClear;
    }
    // The head's outline uses the pen; an unfilled head turns the brush clear for this one
    // polygon, and the brush style is restored after it.
    Polygon({prmTo, left, right});
    Brush.Style = saved;
}
