/*
 * Draws the scheduler assistant's pictures on canvases instead of loading them from files. Each
 * draw function prepares its bitmap through Start and then paints its shapes.
 * RegisterAssistantPictures binds each function to a resource name, and AssistantIconNames lists
 * the names that get written out as files.
 */
#include "boards/KVSchedAssisPictures.h"

#include "framework/KVResources_UNT.h"

#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/TBitmap.h"

namespace
{
constexpr int kGlyph = 16;
constexpr int kIcon = 24;
// The balloon's own colour behind the pictures, so that their corners never show.
constexpr TColor kBackground = clInfoBk;

void Start(TBitmap& prmBitmap, int prmWidth, int prmHeight)
{
    // The background is both the fill and the transparent colour, so only the drawn shapes remain
    // visible.
    StartPicture(prmBitmap, prmWidth, prmHeight, kBackground);
    prmBitmap.SetTransparentColor(kBackground);
}

void DrawAnswer(TBitmap& prmBitmap)
{
    // A strip of three 16-pixel glyphs side by side, one per button state. Each is a circle inset
    // by one pixel with the same white arrow; only the face colour differs.
    Start(prmBitmap, 3 * kGlyph, kGlyph);
    TCanvas& canvas = prmBitmap.Canvas();
    const TColor faces[] = {0x00A000, 0x006000, clGray};
    for (int i = 0; i < 3; ++i)
    {
        const int x = i * kGlyph;
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = faces[i];
        canvas.Ellipse(x + 1, 1, x + kGlyph - 1, kGlyph - 1);
        // A small arrow pointing right: "take this answer".
        canvas.Pen.Color = clWhite;
        canvas.MoveTo(x + 5, 8);
        canvas.LineTo(x + 11, 8);
        canvas.MoveTo(x + 8, 5);
        canvas.LineTo(x + 11, 8);
        canvas.LineTo(x + 7, 12);
    }
}

void DrawError(TBitmap& prmBitmap)
{
    Start(prmBitmap, kIcon, kIcon);
    TCanvas& canvas = prmBitmap.Canvas();
    canvas.Pen.Color = 0x000080;
    canvas.Brush.Color = clRed;
    canvas.Ellipse(1, 1, kIcon - 1, kIcon - 1);
    canvas.Pen.Color = clWhite;
    // A 3-pixel pen draws the cross corner to corner between 8 and 16 inside the 24-pixel icon.
    canvas.Pen.Width = 3;
    canvas.MoveTo(8, 8);
    canvas.LineTo(16, 16);
    canvas.MoveTo(16, 8);
    canvas.LineTo(8, 16);
}

void DrawWarning(TBitmap& prmBitmap)
{
    Start(prmBitmap, kIcon, kIcon);
    TCanvas& canvas = prmBitmap.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clYellow;
    canvas.Polygon({Point(12, 1), Point(23, 22), Point(1, 22)});
    canvas.Pen.Width = 3;
    canvas.MoveTo(12, 8);
    canvas.LineTo(12, 15);
    canvas.MoveTo(12, 18);
    canvas.LineTo(12, 19);
}
} // namespace

void RegisterAssistantPictures()
{
    RegisterPictureResource(L"ASSISTANT_ANSWER", DrawAnswer);
    RegisterPictureResource(L"Error", DrawError);
    RegisterPictureResource(L"Warning", DrawWarning);
}

const std::vector<String>& AssistantIconNames()
{
    // Lists only these two, so ASSISTANT_ANSWER is registered but never written as a file.
    static const std::vector<String> names = {L"Error", L"Warning"};
    return names;
}
