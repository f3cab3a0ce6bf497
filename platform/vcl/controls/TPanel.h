#pragma once
// A panel: a windowed container with bevels, a border, a colour and a centred caption.
#include "vcl/controls/TWinControl.h"

class TCanvas;

enum TPanelBevel
{
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};

class TPanel : public TWinControl
{
    VCL_CLASS(TPanel, TWinControl)

    explicit TPanel(TComponent* prmOwner);

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    TPanelBevel BevelInner() const { return bevelInner_; }
    int BevelWidth() const { return bevelWidth_; }
    int BorderWidth() const { return borderWidth_; }
    TAlignment Alignment() const { return alignment_; }
    void SetBevelOuter(TPanelBevel prmBevel);
    void SetBevelInner(TPanelBevel prmBevel);
    void SetBevelWidth(int prmWidth);
    void SetBorderWidth(int prmWidth);
    void SetAlignment(TAlignment prmAlignment);

    // What a descendant draws over the panel's own painting; the panel's widget calls it.
    void PaintOver(TCanvas& prmCanvas) { Paint(prmCanvas); }
    // Paints again at the next paint of the window; Repaint paints at once.
    void Invalidate();
    void Repaint();

protected:
    virtual void Paint(TCanvas& /*prmCanvas*/) {}
    TRect AlignRect() const override;
    void CaptionChanged() override;
    void ColorChanged() override;

private:
    void Changed();

    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};
