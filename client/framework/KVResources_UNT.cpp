#include "framework/KVResources_UNT.h"

#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/TBitmap.h"

#include <cmath>
#include <vector>

void ClearPicture(TCanvas& Canvas, int Width, int Height, TColor Background)
{
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Background;
    Canvas.FillRect(Rect(0, 0, Width, Height));
    Canvas.Pen.Color = clBlack;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
}

void StartPicture(TBitmap& Bitmap, int Width, int Height, TColor Background)
{
    Bitmap.SetSize(Width, Height);
    ClearPicture(Bitmap.Canvas(), Width, Height, Background);
}

namespace
{
constexpr int kTemplateWidth = 21;
constexpr int kTemplateHeight = 20;
constexpr int kMarkSize = 20;

enum class Mark
{
    None,
    NoFill,
    Temporary
};

void Fill(TCanvas& prmCanvas, TColor prmColor, const TRect& prmRect)
{
    prmCanvas.Brush.Color = prmColor;
    prmCanvas.FillRect(prmRect);
}

// One card, split into an upper and a lower silver area by a rule.
void DrawOneTime(TBitmap& prmBitmap, bool prmLate)
{
    StartPicture(prmBitmap, kTemplateWidth, kTemplateHeight);
    TCanvas& canvas = prmBitmap.Canvas();
    canvas.Brush.Color = clSilver;
    canvas.Rectangle(4, 1, 17, 20);
    canvas.MoveTo(4, 15);
    canvas.LineTo(17, 15);
    if (prmLate)
    {
        // An exclamation mark beside the card.
        Fill(canvas, clBlack, Rect(18, 2, 20, 12));
        Fill(canvas, clBlack, Rect(18, 14, 20, 16));
    }
}

// Three cards of a loop; the last one is split in two.
void DrawReplenishment(TBitmap& prmBitmap, bool prmLate, Mark prmMark, int prmWidth = kTemplateWidth)
{
    StartPicture(prmBitmap, prmWidth, kTemplateHeight);
    TCanvas& canvas = prmBitmap.Canvas();
    canvas.Brush.Color = clSilver;
    canvas.Rectangle(0, 4, 7, 17);
    canvas.Rectangle(6, 4, 12, 17);
    canvas.Rectangle(11, 7, 20, 19);
    canvas.MoveTo(14, 7);
    canvas.LineTo(14, 19);
    switch (prmMark)
    {
    case Mark::NoFill: // a broken rule above the cards
        Fill(canvas, clBlack, Rect(0, 1, 2, 2));
        Fill(canvas, clBlack, Rect(3, 1, 5, 2));
        Fill(canvas, clBlack, Rect(6, 1, 8, 2));
        break;
    case Mark::Temporary: // a "T" above the cards
        Fill(canvas, clBlack, Rect(0, 0, 5, 1));
        Fill(canvas, clBlack, Rect(2, 1, 3, 3));
        break;
    case Mark::None:
        break;
    }
    if (prmLate)
    {
        // A black corner at the top right.
        canvas.Brush.Color = clBlack;
        canvas.Polygon({Point(14, 0), Point(20, 0), Point(20, 6)});
    }
}

// The marks of the legends show what the cards carry. Late or on hold: the exclamation mark
// beside a one-time card and the black corner of a loop.
void DrawExclamationMark(TBitmap& prmBitmap)
{
    StartPicture(prmBitmap, kMarkSize, kMarkSize);
    TCanvas& canvas = prmBitmap.Canvas();
    Fill(canvas, clBlack, Rect(5, 4, 8, 13));
    Fill(canvas, clBlack, Rect(5, 15, 8, 18));
    canvas.Brush.Color = clBlack;
    canvas.Polygon({Point(12, 0), Point(20, 0), Point(20, 8)});
}

// A loop's cards with the broken rule above them, in the neutral silver.
void DrawNoFillMark(TBitmap& prmBitmap)
{
    DrawReplenishment(prmBitmap, false, Mark::NoFill, kMarkSize);
}

// A loop's cards with the "T" above them.
void DrawTemporaryMark(TBitmap& prmBitmap)
{
    DrawReplenishment(prmBitmap, false, Mark::Temporary, kMarkSize);
}
// A refresh glyph strip: a circular arrow, its head a quarter turn further on each step, in black
// for the normal glyph and in grey for the disabled one beside it.
void DrawRefresh(TBitmap& prmBitmap, int prmStep)
{
    constexpr int kGlyph = 24;
    StartPicture(prmBitmap, 2 * kGlyph, kGlyph);
    TCanvas& canvas = prmBitmap.Canvas();
    Fill(canvas, clSilver, Rect(0, 0, 2 * kGlyph, kGlyph));
    const double pi = 3.14159265358979323846;
    for (int glyph = 0; glyph < 2; ++glyph)
    {
        const TColor colour = glyph == 0 ? clGreen : clGray;
        const int cx = glyph * kGlyph + kGlyph / 2;
        const int cy = kGlyph / 2;
        const double start = prmStep * pi / 2;
        std::vector<TPoint> arc;
        for (int i = 0; i <= 20; ++i)
        {
            const double a = start + i * (1.5 * pi / 20);
            arc.push_back(Point(cx + static_cast<int>(std::lround(7 * std::cos(a))),
                                cy - static_cast<int>(std::lround(7 * std::sin(a)))));
        }
        canvas.Pen.Color = colour;
        canvas.Pen.Width = 2;
        canvas.Polyline(arc);
        canvas.Pen.Width = 1;
        // The head at the arc's end, pointing along it.
        const double end = start + 1.5 * pi;
        const TPoint tip = arc.back();
        const double back = end - pi / 2;
        const int bx = static_cast<int>(std::lround(4 * std::cos(back)));
        const int by = -static_cast<int>(std::lround(4 * std::sin(back)));
        const int nx = static_cast<int>(std::lround(4 * std::cos(end)));
        const int ny = -static_cast<int>(std::lround(4 * std::sin(end)));
        canvas.Brush.Color = colour;
        canvas.Polygon({Point(tip.X - bx + nx, tip.Y - by + ny), Point(tip.X - bx - nx, tip.Y - by - ny),
                        Point(tip.X + bx, tip.Y + by)});
    }
}
} // namespace

void RegisterKVResources()
{
    RegisterPictureResource(L"CKVBMP_ONETIME_ONTIME", [](TBitmap& b) { DrawOneTime(b, false); });
    RegisterPictureResource(L"CKVBMP_ONETIME_LATE", [](TBitmap& b) { DrawOneTime(b, true); });
    RegisterPictureResource(L"CKVBMP_REP_ONTIME_NORMAL",
                            [](TBitmap& b) { DrawReplenishment(b, false, Mark::None); });
    RegisterPictureResource(L"CKVBMP_REP_LATE_NORMAL",
                            [](TBitmap& b) { DrawReplenishment(b, true, Mark::None); });
    RegisterPictureResource(L"CKVBMP_REP_ONTIME_NOFILL",
                            [](TBitmap& b) { DrawReplenishment(b, false, Mark::NoFill); });
    RegisterPictureResource(L"CKVBMP_REP_LATE_NOFILL",
                            [](TBitmap& b) { DrawReplenishment(b, true, Mark::NoFill); });
    RegisterPictureResource(L"CKVBMP_REP_ONTIME_TEMP",
                            [](TBitmap& b) { DrawReplenishment(b, false, Mark::Temporary); });
    RegisterPictureResource(L"CKVBMP_REP_LATE_TEMP",
                            [](TBitmap& b) { DrawReplenishment(b, true, Mark::Temporary); });
    RegisterPictureResource(L"CKVBMP_EXCLAMATION_MARK", DrawExclamationMark);
    RegisterPictureResource(L"CKVBMP_NOFILL_MARK", DrawNoFillMark);
    RegisterPictureResource(L"CKVBMP_TEMPORARY_MARK", DrawTemporaryMark);
    for (int step = 0; step < 4; ++step)
    {
        RegisterPictureResource(L"REFRESH_" + std::to_wstring(step + 1),
                                [step](TBitmap& b) { DrawRefresh(b, step); });
    }
}
