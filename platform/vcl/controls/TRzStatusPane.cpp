/*
 * Draws a status pane as a lowered frame with its caption placed by `alignment_`. `SetAlignment`
 * and caption changes only request a repaint; the widget's paint callback then calls the virtual
 * `Paint`, and subclasses draw their extra content after it.
 */
#include "vcl/controls/TRzStatusPane.h"

#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtPaintedWidget.h"

TRzStatusPane::TRzStatusPane(TComponent* prmOwner)
    : TGraphicControl(prmOwner, MakeControlImpl(new QtPaintedWidget))
{
    static_cast<QtPaintedWidget*>(Impl().Widget.data())->Paint = [this](TCanvas& prmCanvas)
    { Paint(prmCanvas); };
    SetBounds(0, 0, 100, 19);
    SetAlign(alRight);
}

void TRzStatusPane::SetAlignment(TAlignment prmAlignment)
{
    alignment_ = prmAlignment;
    Repaint();
}

void TRzStatusPane::CaptionChanged()
{
    Repaint();
}

void TRzStatusPane::Repaint()
{
    // Asks the widget for a paint rather than drawing at once; the drawing happens in `Paint`.
    RequestPaint(ControlWidget(*this));
}

void TRzStatusPane::Paint(TCanvas& prmCanvas)
{
    const TRect r = ClientRect();
    prmCanvas.Brush.Color = Color();
    prmCanvas.FillRect(r);
    // Shadow on the left and top and highlight on the right and bottom give the lowered look.
    prmCanvas.Pen.Color = clBtnShadow;
    prmCanvas.MoveTo(r.Left + 1, r.Bottom - 2);
    prmCanvas.LineTo(r.Left + 1, r.Top + 1);
    prmCanvas.LineTo(r.Right - 1, r.Top + 1);
    prmCanvas.Pen.Color = clBtnHighlight;
    prmCanvas.LineTo(r.Right - 1, r.Bottom - 1);
    prmCanvas.LineTo(r.Left, r.Bottom - 1);
    prmCanvas.Font.Assign(Font());
    prmCanvas.Font.Color = PaintedTextColor(*this);
    prmCanvas.Brush.Style = bsClear;
    const int textWidth = prmCanvas.TextWidth(Caption());
    int x = TextLeft();
    // Right-aligned text ends 4 pixels inside the right edge.
    if (alignment_ == taRightJustify)
    {
        x = r.Right - textWidth - 4;
    }
    else if (alignment_ == taCenter)
    {
        // The text is centred in the space right of `TextLeft`: with `r.Right` 100, `TextLeft` 3
        // and text width 40, x = 3 + (97 - 40) / 2 = 31.
        x = TextLeft() + (r.Right - TextLeft() - textWidth) / 2;
    }
    prmCanvas.TextOut(x, (r.Height() - prmCanvas.TextHeight(Caption())) / 2, Caption());
    // The solid brush is restored, so fills that subclasses draw after this call are not
    // transparent.
    prmCanvas.Brush.Style = bsSolid;
}
