#include "framework/KVPictures_UNT.h"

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
    const int rowHeight = height / 6;
    prmCanvas.Brush.Color = prmColor;
    for (int row = 0; row < 3; ++row)
    {
        const int length = width * (3 + (row + prmPattern) % 3) / 7;
        const int top = prmFrame.Top + rowHeight * (2 * row) + rowHeight / 2;
        prmCanvas.FillRect(Rect(prmFrame.Left + width / 8, top, prmFrame.Left + width / 8 + length, top + rowHeight));
    }
}

void DrawTitle(TBitmap& prmPicture, TColor prmBack, int prmTitleSize)
{
    TCanvas& canvas = prmPicture.Canvas();
    canvas.Brush.Color = prmBack;
    canvas.FillRect(Rect(0, 0, prmPicture.Width(), prmPicture.Height()));
    DrawBoard(canvas, Rect(20, 20, 120, 120), clGreen, 0);
    DrawBoard(canvas, Rect(60, 60, 160, 160), clNavy, 1);
    canvas.Font.Name = L"Arial";
    canvas.Font.Size = prmTitleSize;
    canvas.Font.Style = {fsBold};
    canvas.Font.Color = clNavy;
    canvas.Brush.Color = prmBack;
    canvas.TextOut(190, 60, L"Kelvara Plandeck");
}
} // namespace

void DrawSplashPicture(TBitmap& Picture)
{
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
    static const TColor colors[] = {clGreen, clBlue, clMaroon, clPurple};
    Glyph.SetSize(28, 28);
    TCanvas& canvas = Glyph.Canvas();
    canvas.Brush.Color = clSilver;
    canvas.FillRect(Rect(0, 0, 28, 28));
    DrawBoard(canvas, Rect(2, 2, 26, 26), colors[Board], static_cast<int>(Board));
}
