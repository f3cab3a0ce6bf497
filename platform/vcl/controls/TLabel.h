/*
 * Declares TLabel and its vertical text layout. Each setter stores its field and updates the
 * widget, so the getters return the stored values.
 */
#pragma once
// A label: a non-windowed control showing its caption; an "&" marks the accelerator. With AutoSize
// its size follows the text.
#include "vcl/controls/TGraphicControl.h"

// Where the text sits within the label's height.
enum TTextLayout
{
    tlTop,
    tlCenter,
    tlBottom
};

class TLabel : public TGraphicControl
{
    VCL_CLASS(TLabel, TGraphicControl)

    explicit TLabel(TComponent* prmOwner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool prmAutoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool prmWordWrap);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment prmAlignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout prmLayout);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool prmTransparent);

protected:
    void CaptionChanged() override;
    void FontChanged() override;

private:
    void Adjust();

    // AutoSize starts on, so a new label takes the size of its text.
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
};
