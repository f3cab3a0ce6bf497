// Canvas pixel rules, the flood fill, transparent drawing, BMP files and named pictures.
#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Rows of characters: '.' white, '#' black, 's' silver, 'r' red.
void Paint(TBitmap& prmBitmap, const std::vector<std::string>& prmRows)
{
    // The width comes from the first row, so every row must be at least as long as the first.
    prmBitmap.SetSize(static_cast<int>(prmRows[0].size()), static_cast<int>(prmRows.size()));
    for (int y = 0; y < prmBitmap.Height(); ++y)
    {
        for (int x = 0; x < prmBitmap.Width(); ++x)
        {
            const char c = prmRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Any character other than '#', 's' or 'r' paints white.
            prmBitmap.Canvas().SetPixel(x, y,
                                        c == '#'   ? clBlack
                                        : c == 's' ? clSilver
                                        : c == 'r' ? clRed
                                                   : clWhite);
        }
    }
}

// The reverse of Paint, with 'b' for blue. Any colour Paint cannot make shows as '?', so an
// unexpected colour stands out in the test's failure output.
std::vector<std::string> Rows(const TBitmap& prmBitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < prmBitmap.Height(); ++y)
    {
        std::string row;
        for (int x = 0; x < prmBitmap.Width(); ++x)
        {
            const TColor c = prmBitmap.Canvas().Pixel(x, y);
            row += c == clBlack    ? '#'
                   : c == clSilver ? 's'
                   : c == clRed    ? 'r'
                   : c == clWhite  ? '.'
                   : c == clBlue   ? 'b'
                                   : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The brush colour is what the fill paints. prmColor is the colour of the surface being replaced,
// and the flood spreads only up, down, left and right, never diagonally.
TEST(FloodFill, FourConnectedSurfaceStopsAtDiagonalGapsAndOtherColours)
{
    TBitmap bitmap;
    Paint(bitmap,
          {
              "ss#ss",
              "ss#ss",
              "s#sss", // the top-left area meets the rest only diagonally: (0,2)-(1,3) and (1,1)-(2,2)
              "#srss",
              "sssss",
          });
    bitmap.Canvas().Brush.Color = clBlue;
    // From (0,0), the silver area is (0,0), (1,0), (0,1), (1,1) and (0,2). Each of their side
    // neighbours outside that set is black, so the fill stops at those five pixels.
    bitmap.Canvas().FloodFill(0, 0, clSilver, fsSurface);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "bb#ss",
                                "bb#ss",
                                "b#sss",
                                "#srss",
                                "sssss",
                            }));
    // A point of another colour than the surface: nothing happens.
    bitmap.Canvas().FloodFill(2, 0, clSilver, fsSurface);
    // The black pixel at (2,0) is not silver, so the second fill leaves the bitmap as it was.
    EXPECT_EQ(bitmap.Canvas().Pixel(2, 0), clBlack);
    // The fill reaches round the red pixel but leaves it.
    bitmap.Canvas().FloodFill(4, 4, clSilver, fsSurface);
    // The fill from (4,4) goes through (1,4) into (1,3) and round the red (2,3), turning every
    // remaining silver pixel blue.
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "bb#bb",
                                "bb#bb",
                                "b#bbb",
                                "#brbb",
                                "bbbbb",
                            }));
}

TEST(FloodFill, BorderStyleFillsUpToTheBorderColour)
{
    TBitmap bitmap;
    Paint(bitmap, {
                      "#####",
                      "#.s.#",
                      "#.#.#",
                      "#####",
                  });
    bitmap.Canvas().Brush.Color = clRed;
    // With fsBorder, everything not black that is reachable from (1,1) is filled, including the
    // silver (2,1). The black (2,2) inside stays as it is.
    bitmap.Canvas().FloodFill(1, 1, clBlack, fsBorder);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "#####",
                                "#rrr#",
                                "#r#r#",
                                "#####",
                            }));
}

TEST(Canvas, RectanglesAndLinesLeaveOutTheRightAndBottomEdges)
{
    TBitmap bitmap(7, 6);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clSilver;
    // Corners (1,1) and (6,5) cover x 1 to 5 and y 1 to 4, with a black outline and a silver
    // interior. Column 6 and row 5 stay white.
    canvas.Rectangle(1, 1, 6, 5);
    canvas.Pen.Color = clRed;
    canvas.MoveTo(0, 0);
    // The line from (0,0) to (4,0) paints x 0 to 3. The pen ends at (4,0) even though that pixel
    // is left out.
    canvas.LineTo(4, 0);
    EXPECT_EQ(canvas.PenPos(), Point(4, 0));
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "rrrr...",
                                ".#####.",
                                ".#sss#.",
                                ".#sss#.",
                                ".#####.",
                                ".......",
                            }));
    canvas.Brush.Color = clBlue;
    // Rect(2, 2, 4, 3) covers only x 2 and 3 on row 2, and FillRect draws no outline.
    canvas.FillRect(Rect(2, 2, 4, 3));
    EXPECT_EQ(Rows(bitmap)[2], ".#bbs#.");
    canvas.Brush.Style = bsClear;
    canvas.FillRect(Rect(0, 0, 7, 6)); // a clear brush fills nothing
    EXPECT_EQ(Rows(bitmap)[2], ".#bbs#.");
}

TEST(Canvas, DrawSkipsTheTransparentColourAndStretchAndCopyScale)
{
    TBitmap glyph;
    Paint(glyph, {"#r", ".#"}); // bottom-left white: the automatic transparent colour
    TBitmap target;
    Paint(target, {"sss", "sss", "sss"});
    glyph.Transparent = true;
    // In the glyph "#r" / ".#", the white pixel is bottom-left. Drawn at (1,1), it lands on (1,2),
    // which keeps its silver.
    target.Canvas().Draw(1, 1, glyph);
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"sss", "s#r", "ss#"}));
    glyph.SetTransparentColor(clRed);
    // With red as the transparent colour, the glyph's (1,0) is skipped and the white (0,1) is now
    // drawn.
    target.Canvas().Draw(0, 0, glyph);
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"#ss", ".#r", "ss#"}));

    TBitmap big(4, 4);
    glyph.Transparent = false;
    // A 2×2 bitmap stretched to 4×4 turns each pixel into a 2×2 block. Because Transparent is off,
    // the white pixel is drawn too.
    big.Canvas().StretchDraw(Rect(0, 0, 4, 4), glyph);
    EXPECT_EQ(Rows(big), (std::vector<std::string>{"##rr", "##rr", "..##", "..##"}));
    TBitmap copy(2, 2);
    // Source Rect(2, 0, 4, 2) is the top-right quarter of big, which is the red block.
    copy.Canvas().CopyRect(Rect(0, 0, 2, 2), big.Canvas(), Rect(2, 0, 4, 2));
    EXPECT_EQ(Rows(copy), (std::vector<std::string>{"rr", "rr"}));
    // (5,5) lies outside the 2×2 surface, so Pixel reports clNone.
    EXPECT_EQ(copy.Canvas().Pixel(5, 5), clNone);
}

// The bitmap's canvas writing in blue Arial of 10 points.
TCanvas& BlueTextCanvas(TBitmap& prmBitmap)
{
    TCanvas& canvas = prmBitmap.Canvas();
    canvas.Font.Name = L"Arial";
    canvas.Font.Size = 10;
    canvas.Font.Color = clBlue;
    return canvas;
}

TEST(Canvas, TextHasMetricsAndIsDrawnInTheFontColour)
{
    TBitmap bitmap(80, 30);
    TCanvas& canvas = BlueTextCanvas(bitmap);
    // Four wide letters are wider than one narrow one, so the width depends on the text and not
    // just its length.
    EXPECT_GT(canvas.TextWidth(L"WWWW"), canvas.TextWidth(L"i"));
    EXPECT_GT(canvas.TextHeight(L"X"), 5);
    canvas.Brush.Color = clSilver;
    // The brush is solid silver, so the text's cell is filled silver and the glyphs are drawn blue
    // on top of it.
    canvas.TextOut(2, 2, L"Kanban");
    // TextOut leaves the pen at the end of the text on its starting line: the x moves by the
    // text's width and the y stays the same.
    EXPECT_EQ(canvas.PenPos(), Point(2 + canvas.TextWidth(L"Kanban"), 2));
    int blue = 0;
    int silver = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            // Blue pixels come only from the glyphs and silver pixels only from the brush behind
            // them. More than ten of each shows that both were drawn.
            blue += canvas.Pixel(x, y) == clBlue ? 1 : 0;
            silver += canvas.Pixel(x, y) == clSilver ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 10);
    EXPECT_GT(silver, 10); // the brush under the text
}

TEST(Canvas, TurnedTextRisesFromItsTopLeftCorner)
{
    TBitmap bitmap(120, 120);
    TCanvas& canvas = BlueTextCanvas(bitmap);
    canvas.Font.Orientation = 450;
    // A clear brush draws no cell behind the text, so every blue pixel found below is part of a
    // glyph.
    canvas.Brush.Style = bsClear;
    const int width = canvas.TextWidth(L"Replenishment");
    const int height = canvas.TextHeight(L"Replenishment");
    const TPoint start = Point(10, 100);
    canvas.TextOut(start.X, start.Y, L"Replenishment");
    // sqrt(0.5) is the cosine and sine of 45 degrees, so the text's width moves that far both
    // right and up.
    const double side = std::sqrt(0.5);
    // For a width of 90, the pen ends about 63.6 to the right of 10 and 63.6 above 100, within one
    // pixel.
    EXPECT_NEAR(canvas.PenPos().X, start.X + width * side, 1);
    EXPECT_NEAR(canvas.PenPos().Y, start.Y - width * side, 1);
    int left = bitmap.Width();
    int right = -1;
    int top = bitmap.Height();
    int bottom = -1;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            if (canvas.Pixel(x, y) == clBlue)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Within the turned cell of the text, and as high as it is wide: along the diagonal.
    EXPECT_GE(left, start.X - 1);
    // The base line runs up-right from the start. The character height runs down-right, at right
    // angles to it. The far corners of the turned cell bound the glyphs, with one pixel to spare.
    EXPECT_LE(right, start.X + width * side + height * side + 1);
    EXPECT_GE(top, start.Y - width * side - 1);
    EXPECT_LE(bottom, start.Y + height * side + 1);
    // Text turned 45 degrees spans more than half its width both across and down. Text left flat
    // would span only its height down.
    EXPECT_GT(right - left, width / 2);
    EXPECT_GT(bottom - top, width / 2);
}

TEST(Bitmap, BmpFilesAndNamedPictures)
{
    TBitmap bitmap;
    Paint(bitmap, {"#rs", "s.#"});
    // In the folder the test main gives this process: two test runs at once share the temporary folder.
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("PLANDECK_HOME")) / "vcl-graphics-test.bmp";
    // The file path goes through UTF-8 so it survives as a String. The loaded pixels must match
    // the saved ones exactly.
    bitmap.SaveToFile(Utf8ToString(file.string()));
    TBitmap loaded;
    loaded.LoadFromFile(Utf8ToString(file.string()));
    EXPECT_EQ(Rows(loaded), Rows(bitmap));
    std::filesystem::remove(file);
    // A missing file throws EInOutError instead of leaving an empty bitmap.
    EXPECT_THROW(loaded.LoadFromFile(L"/nonexistent/picture.bmp"), EInOutError);

    // The registered function fills the bitmap each time the name is loaded.
    RegisterPictureResource(L"TEST_PICTURE",
                            [](TBitmap& prmBitmap)
                            {
                                prmBitmap.SetSize(3, 2);
                                prmBitmap.Canvas().SetPixel(0, 0, clRed);
                            });
    TBitmap named;
    // The name is registered in upper case and found in lower case, so names match without regard
    // to case.
    named.LoadFromResourceName(L"test_picture");
    EXPECT_EQ(named.Width(), 3);
    EXPECT_EQ(named.Canvas().Pixel(0, 0), clRed);
    // An unregistered name throws EResNotFound.
    EXPECT_THROW(named.LoadFromResourceName(L"NO_SUCH_PICTURE"), EResNotFound);
}

TEST(Colors, PlatformOrderAndSystemColoursOfTheirOwn)
{
    // Red is the low byte: 255 is 0xFF, 187 is 0xBB and 68 is 0x44, which read from blue down
    // gives 0x44BBFF.
    EXPECT_EQ(RGB(255, 187, 68), 0x44BBFF);
    EXPECT_EQ(GetRValue(0x44BBFF), 255);
    EXPECT_EQ(GetBValue(0x44BBFF), 68);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    // A system colour names a part of the scheme, never the colour it happens to have.
    EXPECT_NE(clWindow, clWhite);
    EXPECT_NE(clBtnFace, clSilver);
    // A system colour keeps 0xFF in its top byte and the element number, 5, in the low bits.
    EXPECT_EQ(static_cast<std::uint32_t>(clWindow), 0xFF000005u);
    EXPECT_TRUE(IsSystemColor(clInfoBk));
    EXPECT_FALSE(IsSystemColor(clWhite));
    // clNone's top byte is 0x1F, not 0xFF, so it is not a system colour.
    EXPECT_FALSE(IsSystemColor(clNone));
    // A value that is not a system colour passes through ColorToRGB unchanged.
    EXPECT_EQ(ColorToRGB(clTeal), clTeal);
}

TEST(Colors, SystemColoursFollowTheDesktopsPalette)
{
    const QPalette desktop = QGuiApplication::palette();
    const auto rgb = [](const QColor& prmColor)
    { return RGB(prmColor.red(), prmColor.green(), prmColor.blue()); };
    // Each system colour is matched with a Qt palette role: the window background with Base, the
    // button face with Button, and the tooltip background with ToolTipBase.
    EXPECT_EQ(ColorToRGB(clWindow), rgb(desktop.color(QPalette::Base)));
    EXPECT_EQ(ColorToRGB(clBtnFace), rgb(desktop.color(QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clHighlight), rgb(desktop.color(QPalette::Highlight)));
    EXPECT_EQ(ColorToRGB(clInfoBk), rgb(desktop.color(QPalette::ToolTipBase)));

    QPalette dark = desktop;
    dark.setColor(QPalette::Base, QColor(30, 40, 50));
    // The application palette is changed while the program runs, and ColorToRGB must follow it at
    // once.
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(ColorToRGB(clWindow), RGB(30, 40, 50));
    TBitmap picture(4, 4);
    picture.Canvas().Brush.Color = clWindow;
    picture.Canvas().FillRect(Rect(0, 0, 4, 4));
    // The brush keeps clWindow itself, not an RGB value, so the fill takes the palette's colour at
    // the moment it is drawn.
    EXPECT_EQ(picture.Canvas().Pixel(1, 1), RGB(30, 40, 50))
        << "drawn in the colour the desktop gives it now";
    // The checks above are EXPECTs, which do not stop the test, so this line restores the desktop
    // palette for later tests even after a failure.
    QGuiApplication::setPalette(desktop);
}
} // namespace
