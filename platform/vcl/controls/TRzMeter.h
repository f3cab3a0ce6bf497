#pragma once
// A meter: a bar filled to the share of its value between Min and Max, on a back colour, with the
// percentage written across it. A non-windowed control, painted.
#include "vcl/controls/TGraphicControl.h"

class TCanvas;

enum TMeterType
{
    mtBar,
    mtBar3D
};

enum TBarDirection
{
    dirRight,
    dirLeft,
    dirUp,
    dirDown
};

class TRzMeter : public TGraphicControl
{
    VCL_CLASS(TRzMeter, TGraphicControl)

    explicit TRzMeter(TComponent* prmOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int prmMin);
    void SetMax(int prmMax);
    // Held between Min and Max.
    int MeterValue() const { return value_; }
    void SetMeterValue(int prmValue);

    TColor BarColor() const { return barColor_; }
    void SetBarColor(TColor prmColor);
    void SetBackColor(TColor prmColor);
    void SetMeterType(TMeterType prmType);
    void SetDirection(TBarDirection prmDirection);
    void SetFontColor(TColor prmColor);

    void Refresh();
    // The meter as it draws itself, for its widget and for tests.
    void PaintTo(TCanvas& prmCanvas);

protected:
    // The percentage shown and filled (the bar holds at most 100): (value - Min) x 100 div the range.
    virtual int Percent();
    virtual void Paint(TCanvas& prmCanvas);

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    TColor barColor_ = clNavy;
    TColor backColor_ = clBtnFace;
    TMeterType meterType_ = mtBar;
    TBarDirection direction_ = dirRight;
};
