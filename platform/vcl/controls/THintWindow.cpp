/*
 * Shows hint text in a frameless tool-tip widget that draws itself through PaintTo, which calls
 * the overridable Paint. CalcHintRect measures the lines on a throwaway canvas in the window's
 * font. ActivateHint stores the text as the caption, places and shows the window, and Paint draws
 * the caption's lines with the same line spacing CalcHintRect measured. The window starts hidden
 * and switches its own widget's visibility.
 */
#include "vcl/controls/THintWindow.h"

#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/rtl/TStringList.h"

#include <QPainter>

#include <algorithm>

namespace
{
constexpr int TextMargin = 2;

// Splits the text at its line breaks through a string list, so each line is measured and drawn on
// its own.
TStringList Lines(const String& prmText)
{
    TStringList lines;
    lines.SetText(prmText);
    return lines;
}
} // namespace

THintWindow::THintWindow(TComponent* prmOwner)
    : TWinControl(prmOwner,
                  MakeControlImpl(new QtPaintedWidget([this](TCanvas& prmCanvas) { PaintTo(prmCanvas); },
                                                      nullptr, Qt::ToolTip | Qt::FramelessWindowHint)))
{
    SetVisibleFlag(false);
    SetColor(clInfoBk);
}

TRect THintWindow::CalcHintRect(int prmMaxWidth, const String& prmHint, void*)
{
    // A one-pixel image gives the canvas a surface to measure text on; nothing is drawn on it.
    QImage probe(1, 1, QImage::Format_RGB32);
    TCanvas canvas;
    BindCanvas(canvas, &probe);
    canvas.Font.Assign(Font());
    const TStringList lines = Lines(prmHint);
    int width = 0;
    int height = 0;
    for (int i = 0; i < lines.Count(); ++i)
    {
        width = std::max(width, canvas.TextWidth(lines[i]));
        // An empty line still takes the height of a letter, so blank lines keep their space; Paint
        // steps down the same way.
        height += canvas.TextHeight(lines[i].empty() ? String(L"X") : lines[i]);
    }
    // Adds the margins and frame, then caps the width at prmMaxWidth; the height is not capped.
    // With a widest line of 100 and two lines of 13, the result is 108 by 26 + 4 + 2 = 32.
    width = std::min(width + 2 * TextMargin + 4, prmMaxWidth);
    return Rect(0, 0, width, height + 2 * TextMargin + 2);
}

void THintWindow::ActivateHint(const TRect& prmRect, const String& prmHint)
{
    SetCaption(prmHint);
    SetBounds(prmRect.Left, prmRect.Top, prmRect.Width(), prmRect.Height());
    SetVisible(true);
    // Lifts the window above the others before asking for a repaint with the new caption.
    Impl().Widget->raise();
    RequestPaint(ControlWidget(*this));
}

void THintWindow::ReleaseHandle()
{
    SetVisible(false);
}

void THintWindow::VisibleChanged()
{
    // A window of its own: it shows without a parent.
    Impl().Widget->setVisible(Visible());
}

void THintWindow::PaintTo(TCanvas& prmCanvas)
{
    Paint(prmCanvas);
}

void THintWindow::Paint(TCanvas& prmCanvas)
{
    prmCanvas.Brush.Color = Color();
    prmCanvas.Brush.Style = bsSolid;
    // Fills with the hint colour, then frames the client rectangle in black through the brush
    // colour.
    prmCanvas.FillRect(ClientRect());
    prmCanvas.Brush.Color = clBlack;
    prmCanvas.FrameRect(ClientRect());
    prmCanvas.Font.Assign(Font());
    // A clear brush leaves the filled background behind the text.
    prmCanvas.Brush.Style = bsClear;
    const TStringList lines = Lines(Caption());
    int y = TextMargin;
    for (int i = 0; i < lines.Count(); ++i)
    {
        // Text starts one pixel in from the margin, clear of the frame line.
        prmCanvas.TextOut(TextMargin + 1, y, lines[i]);
        y += prmCanvas.TextHeight(lines[i].empty() ? String(L"X") : lines[i]);
    }
}

void THintWindow::PaintControl(TCanvas& prmCanvas, TControl& prmControl, int prmX, int prmY)
{
    QImage* image = CanvasImpl(prmCanvas).Image;
    QWidget* widget = ControlWidget(prmControl);
    // Nothing is drawn when the canvas has no image behind it or the control has no widget.
    if (image == nullptr || widget == nullptr)
    {
        return;
    }
    QPainter painter(image);
    // Renders the widget and its children at the given point onto the canvas's image.
    widget->render(&painter, QPoint(prmX, prmY), QRegion(), QWidget::DrawChildren);
}
