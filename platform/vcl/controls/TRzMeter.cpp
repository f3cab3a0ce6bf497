/*
 * Paints a meter in a toolkit widget whose paint callback calls PaintTo, which calls the virtual
 * Paint. Setters store their value, keep Min <= value <= Max and request a repaint through
 * Refresh. Paint turns Percent into a filled bar in the chosen direction and writes the figure
 * centred over it.
 */
#include "vcl/controls/TRzMeter.h"

#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"
#include "vcl/graphics/TCanvas.h"

#include <algorithm>

TRzMeter::TRzMeter(TComponent* prmOwner)
    : TGraphicControl(
          prmOwner, MakeControlImpl(new QtPaintedWidget([this](TCanvas& prmCanvas) { PaintTo(prmCanvas); })))
{
    SetBounds(0, 0, 200, 17);
}

void TRzMeter::SetMin(int prmMin)
{
    min_ = prmMin;
    max_ = std::max(max_, min_);
    // Re-clamps the value into the new range and repaints.
    SetMeterValue(value_);
}

void TRzMeter::SetMax(int prmMax)
{
    // Max never falls below Min: SetMax(5) while Min is 10 gives Max 10, whereas SetMin raises Max
    // instead.
    max_ = std::max(prmMax, min_);
    SetMeterValue(value_);
}

void TRzMeter::SetMeterValue(int prmValue)
{
    value_ = std::clamp(prmValue, min_, max_);
    Refresh();
}

void TRzMeter::SetBarColor(TColor prmColor)
{
    barColor_ = prmColor;
    Refresh();
}

void TRzMeter::SetBackColor(TColor prmColor)
{
    backColor_ = prmColor;
    Refresh();
}

void TRzMeter::SetMeterType(TMeterType prmType)
{
    meterType_ = prmType;
    Refresh();
}

void TRzMeter::SetDirection(TBarDirection prmDirection)
{
    direction_ = prmDirection;
    Refresh();
}

void TRzMeter::SetFontColor(TColor prmColor)
{
    // The whole font is copied so that only its colour changes.
    TFont font;
    font.Assign(Font());
    font.Color = prmColor;
    SetFont(font);
    Refresh();
}

void TRzMeter::Refresh()
{
    RequestPaint(ControlWidget(*this));
}

int TRzMeter::Percent()
{
    // Integer division truncates, so value 33 in 0..200 gives 16. An empty range (Min == Max)
    // gives 0 instead of dividing by zero.
    return max_ > min_ ? (value_ - min_) * 100 / (max_ - min_) : 0;
}

void TRzMeter::PaintTo(TCanvas& prmCanvas)
{
    Paint(prmCanvas);
}

void TRzMeter::Paint(TCanvas& prmCanvas)
{
    const int percent = Percent();
    // Percent is virtual and may return values outside 0..100, so the fill is clamped while the
    // text shows the raw figure.
    const int shown = std::clamp(percent, 0, 100);
    TRect inner = ClientRect();
    if (meterType_ == mtBar3D)
    {
        // A sunken frame around the bar.
        prmCanvas.Pen.Style = psSolid;
        prmCanvas.Pen.Width = 1;
        prmCanvas.Pen.Color = clBtnShadow;
        prmCanvas.MoveTo(0, Height() - 1);
        prmCanvas.LineTo(0, 0);
        prmCanvas.LineTo(Width(), 0);
        prmCanvas.Pen.Color = clBtnHighlight;
        prmCanvas.MoveTo(Width() - 1, 1);
        prmCanvas.LineTo(Width() - 1, Height() - 1);
        prmCanvas.LineTo(0, Height() - 1);
        // The frame takes one pixel on each side, so the fill starts inside it.
        inner = Rect(1, 1, Width() - 1, Height() - 1);
    }
    prmCanvas.Brush.Style = bsSolid;
    prmCanvas.Brush.Color = backColor_;
    prmCanvas.FillRect(inner);
    TRect bar = inner;
    // The fill is proportional: an inner width of 200 at 16% gives 32 pixels. Only the dimension
    // that matches the direction is used.
    const int w = inner.Width() * shown / 100;
    const int h = inner.Height() * shown / 100;
    switch (direction_)
    {
    case dirRight:
        bar.Right = inner.Left + w;
        break;
    case dirLeft:
        bar.Left = inner.Right - w;
        break;
    case dirUp:
        bar.Top = inner.Bottom - h;
        break;
    case dirDown:
        bar.Bottom = inner.Top + h;
        break;
    }
    // A meter without a widget paints as enabled, and a disabled one draws its bar in the shadow
    // colour.
    const bool enabled = ControlWidget(*this) == nullptr || ControlWidget(*this)->isEnabled();
    prmCanvas.Brush.Color = enabled ? barColor_ : clBtnShadow;
    prmCanvas.FillRect(bar);
    const String text = std::to_wstring(percent) + L"%";
    prmCanvas.Font.Assign(Font());
    prmCanvas.Font.Color = PaintedTextColor(*this);
    // A clear brush lets the text show over both the bar and the background without a box.
    prmCanvas.Brush.Style = bsClear;
    prmCanvas.TextOut(inner.Left + (inner.Width() - prmCanvas.TextWidth(text)) / 2,
                      inner.Top + (inner.Height() - prmCanvas.TextHeight(text)) / 2, text);
}
