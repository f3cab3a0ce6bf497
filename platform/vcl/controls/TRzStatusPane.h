#pragma once
// A pane of a status bar: a caption in a lowered frame. Panes without a window handle, right-aligned
// by default.
#include "vcl/controls/TGraphicControl.h"
#include "vcl/graphics/TCanvas.h"

class TRzStatusPane : public TGraphicControl
{
    VCL_CLASS(TRzStatusPane, TGraphicControl)

    explicit TRzStatusPane(TComponent* prmOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment prmAlignment);

protected:
    void CaptionChanged() override;
    // The caption's left edge inside the frame.
    virtual int TextLeft() const { return 3; }
    // Draws the frame and the caption; panes with more to show draw it afterwards.
    virtual void Paint(TCanvas& prmCanvas);
    void Repaint();

private:
    TAlignment alignment_ = taLeftJustify;
};
