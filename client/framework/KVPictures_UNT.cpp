/*
 * Paints the shell's pictures onto bitmaps with canvas calls. The splash and about pictures share
 * DrawTitle, which draws two overlapping boards and the title text. The board buttons reuse the
 * same board drawing at small size. SetToolGlyph draws one glyph per kind, two of them scaled
 * kanban bitmaps.
 */
#include "framework/KVPictures_UNT.h"

#include "framework/KVKanbans_UNT.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/TSpeedButton.h"

namespace
{
// A board: a frame with rows of kanban cards in the board's colour.
void DrawBoard(TCanvas& prmCanvas, const TRect& prmFrame, TColor prmColor, int prmPattern)
{
    prmCanvas.Brush.Color = clWhite;
    prmCanvas.Pen.Color = clBlack;
    prmCanvas.Rectangle(prmFrame);
    const int width = prmFrame.Right - prmFrame.Left;
    const int height = prmFrame.Bottom - prmFrame.Top;
    // The frame has six row slots, and the cards take slots 0, 2 and 4, shifted half a slot down.
    // For a 100-high frame, rowHeight is 16, so the rows start at Top+8, Top+40 and Top+72.
    const int rowHeight = height / 6;
    prmCanvas.Brush.Color = prmColor;
    for (int row = 0; row < 3; ++row)
    {
        // Row lengths cycle through 3/7, 4/7 and 5/7 of the width, shifted by the pattern. At
        // width 100, pattern 0 gives 42, 57 and 71 pixels, and pattern 1 gives 57, 71 and 42.
        const int length = width * (3 + (row + prmPattern) % 3) / 7;
        const int top = prmFrame.Top + rowHeight * (2 * row) + rowHeight / 2;
        prmCanvas.FillRect(
            Rect(prmFrame.Left + width / 8, top, prmFrame.Left + width / 8 + length, top + rowHeight));
    }
}

void DrawTitle(TBitmap& prmPicture, TColor prmBack, int prmTitleSize)
{
    TCanvas& canvas = prmPicture.Canvas();
    canvas.Brush.Color = prmBack;
    canvas.FillRect(Rect(0, 0, prmPicture.Width(), prmPicture.Height()));
    DrawBoard(canvas, Rect(20, 20, 120, 120), clGreen, 0);
    // This board is drawn second, so it lies over the first board's lower right quarter.
    DrawBoard(canvas, Rect(60, 60, 160, 160), clNavy, 1);
    canvas.Font.Name = L"Arial";
    canvas.Font.Size = prmTitleSize;
    canvas.Font.Style = {fsBold};
    canvas.Font.Color = clNavy;
    // The brush is reset to the background so the text cell blends into the picture.
    canvas.Brush.Color = prmBack;
    canvas.TextOut(190, 60, L"Kelvara Plandeck");
}
} // namespace

void DrawSplashPicture(TBitmap& Picture)
{
    // The splash is as wide as the logon window's default width of 565.
    Picture.SetSize(565, 370);
    DrawTitle(Picture, clWhite, 24);
    TCanvas& canvas = Picture.Canvas();
    canvas.Font.Size = 12;
    canvas.Font.Style = {};
    canvas.Font.Color = clBlack;
    canvas.TextOut(190, 120, L"Loading...");
}

void DrawAboutPicture(TBitmap& Picture)
{
    Picture.SetSize(534, 110);
    DrawTitle(Picture, clWhite, 20);
}

void DrawBoardButtonPicture(TBitmap& Glyph, TKVBoardPicture Board)
{
    // The array is indexed by the enum, so Board must be one of its four values. The value also
    // picks the row pattern, so bpKanbanDependencies (3) repeats bpCellLeader's (0) row lengths in
    // another colour.
    static const TColor colors[] = {clGreen, clBlue, clMaroon, clPurple};
    Glyph.SetSize(28, 28);
    TCanvas& canvas = Glyph.Canvas();
    canvas.Brush.Color = clSilver;
    canvas.FillRect(Rect(0, 0, 28, 28));
    DrawBoard(canvas, Rect(2, 2, 26, 26), colors[Board], static_cast<int>(Board));
}

void SetToolGlyph(TSpeedButton& Button, TKVToolGlyph Glyph)
{
    TBitmap& bitmap = Button.Glyph();
    // Every glyph except the select-all tick is 20 x 20, and the drawing coordinates below assume
    // that size.
    const int size = Glyph == tgSelectAll ? 16 : 20;
    StartPicture(bitmap, size, size, clSilver);
    TCanvas& canvas = bitmap.Canvas();
    // The 2-pixel pen serves the lines and outlines. Category and select-all switch to 1 pixel for
    // their boxes.
    canvas.Pen.Width = 2;
    switch (Glyph)
    {
    case tgFind:
        canvas.Brush.Color = clWhite;
        canvas.Ellipse(2, 2, 13, 13);
        canvas.MoveTo(12, 12);
        canvas.LineTo(18, 18);
        break;
    case tgFilter:
        canvas.Brush.Color = clNavy;
        canvas.Polygon({Point(2, 3), Point(18, 3), Point(11, 11), Point(11, 17), Point(9, 17), Point(9, 11)});
        break;
    case tgCategory:
        canvas.Pen.Width = 1;
        for (int i = 0; i < 3; ++i)
        {
            const TColor colors[] = {clLime, clYellow, clRed};
            canvas.Brush.Color = colors[i];
            canvas.Rectangle(2 + i * 6, 4 + i * 4, 8 + i * 6, 10 + i * 4);
        }
        break;
    case tgOneTime:
        // The kanban bitmap is scaled to fill the whole 20 x 20 glyph.
        canvas.StretchDraw(Rect(0, 0, 20, 20),
                           *GetKanbanBitmap(kvksReleased, kvkkProductionOneTime, false, kvrtNormal));
        break;
    case tgReplenishment:
        canvas.StretchDraw(Rect(0, 0, 20, 20),
                           *GetKanbanBitmap(kvksReleased, kvkkProductionReplenishment, false, kvrtNormal));
        break;
    case tgHelp:
        canvas.Font.Color = clNavy;
        canvas.Font.Size = 11;
        canvas.Font.Style = {fsBold};
        // A clear brush leaves the silver showing behind the question mark.
        canvas.Brush.Style = bsClear;
        canvas.TextOut(6, 1, L"?");
        break;
    case tgSelectAll:
        canvas.Pen.Width = 1;
        canvas.Brush.Color = clWhite;
        canvas.Rectangle(1, 1, 15, 15);
        canvas.Pen.Width = 2;
        canvas.Polyline({Point(4, 8), Point(7, 11), Point(12, 4)});
        break;
    }
    // A single image, from which the button derives its other states.
    Button.SetNumGlyphs(1);
    Button.GlyphChanged();
}
