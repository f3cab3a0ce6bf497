/*
 * Paints a panel in a toolkit widget and keeps its child layout in step with its bevel and border
 * settings. PanelWidget renders into an offscreen image: first the panel's own look, then a
 * descendant's Paint through PaintOver on a canvas bound to that image, and finally the image is
 * copied to the screen in one draw. Setters that change the inset re-align the children and
 * request a paint, while those that change only the looks just request a paint.
 */
#include "vcl/controls/TPanel.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/graphics/QtGraphics.h"

#include <QPainter>

namespace
{
// Draws the panel as the platform does: its colour, the outer bevel, the border, the inner bevel and
// the caption on one line.
class PanelWidget : public QWidget
{
public:
    // Opaque painting lets the toolkit skip erasing the background, since the buffer is copied
    // over the whole widget.
    explicit PanelWidget(TPanel* prmPanel) : panel_(prmPanel) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A zero-sized widget would give an empty image, so nothing is painted.
        if (width() <= 0 || height() <= 0)
        {
            return;
        }
        QImage buffer(size(), QImage::Format_RGB32);
        PaintPanel(buffer);
        {
            // The block ends the canvas bound to the buffer before the buffer is drawn to the
            // widget.
            const PaintScope painting(this);
            TCanvas canvas;
            BindCanvas(canvas, &buffer);
            VclDispatch([&] { panel_->PaintOver(canvas); });
        }
        QPainter(this).drawImage(0, 0, buffer);
    }

private:
    void PaintPanel(QImage& prmBuffer)
    {
        QPainter painter(&prmBuffer);
        QRect r = rect();
        painter.fillRect(r, ToQColor(panel_->Color()));
        Bevel(painter, r, panel_->BevelOuter());
        // The border lies between the two bevels: Bevel has already shrunk r by the outer bevel,
        // and here r shrinks by BorderWidth on each side before the inner bevel is drawn.
        r.adjust(panel_->BorderWidth(), panel_->BorderWidth(), -panel_->BorderWidth(),
                 -panel_->BorderWidth());
        Bevel(painter, r, panel_->BevelInner());
        if (!panel_->Caption().empty())
        {
            painter.setFont(font());
            painter.setPen(ToQColor(PaintedTextColor(*panel_)));
            // The caption is centred vertically on one line, and any alignment other than left or
            // right justify centres it horizontally.
            int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            flags |= panel_->Alignment() == taLeftJustify    ? Qt::AlignLeft
                     : panel_->Alignment() == taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignHCenter;
            QString text = QString::fromStdWString(panel_->Caption());
            // Every '&' is dropped, accelerator markers included.
            text.remove(QLatin1Char('&'));
            painter.drawText(r, flags, text);
        }
    }

    // Draws BevelWidth nested one-pixel frames and shrinks prmRect by one pixel per side for each
    // ring, so the caller's rect ends up inside the bevel. bvSpace takes the room without drawing,
    // and bvNone takes none. Raised puts the highlight top-left and the shadow bottom-right;
    // lowered reverses them. Example: BevelWidth 2 on a 100x40 rect leaves 96x36.
    void Bevel(QPainter& prmPainter, QRect& prmRect, TPanelBevel prmBevel) const
    {
        if (prmBevel == bvNone)
        {
            return;
        }
        for (int i = 0; i < panel_->BevelWidth(); ++i)
        {
            if (prmBevel != bvSpace)
            {
                const QColor light = ToQColor(clBtnHighlight);
                const QColor dark = ToQColor(clBtnShadow);
                const QColor& topLeft = prmBevel == bvRaised ? light : dark;
                const QColor& bottomRight = prmBevel == bvRaised ? dark : light;
                prmPainter.fillRect(prmRect.left(), prmRect.top(), prmRect.width(), 1, topLeft);
                prmPainter.fillRect(prmRect.left(), prmRect.top(), 1, prmRect.height(), topLeft);
                prmPainter.fillRect(prmRect.left(), prmRect.bottom(), prmRect.width(), 1, bottomRight);
                prmPainter.fillRect(prmRect.right(), prmRect.top(), 1, prmRect.height(), bottomRight);
            }
            prmRect.adjust(1, 1, -1, -1);
        }
    }

    TPanel* panel_;
};
} // namespace

TPanel::TPanel(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new PanelWidget(this)))
{
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel prmBevel)
{
    bevelOuter_ = prmBevel;
    Changed();
}

void TPanel::SetBevelInner(TPanelBevel prmBevel)
{
    bevelInner_ = prmBevel;
    Changed();
}

void TPanel::SetBevelWidth(int prmWidth)
{
    // Held at 1 or more; a bevel is turned off with bvNone, not with a zero width.
    bevelWidth_ = std::max(1, prmWidth);
    Changed();
}

void TPanel::SetBorderWidth(int prmWidth)
{
    // A negative border is stored as 0.
    borderWidth_ = std::max(0, prmWidth);
    Changed();
}

// Alignment moves only the caption, so the inset and the children stay as they are and only a
// paint is requested.
void TPanel::SetAlignment(TAlignment prmAlignment)
{
    alignment_ = prmAlignment;
    RequestPaint(ControlWidget(*this));
}

// The area left to aligned children is the border plus one BevelWidth for each bevel that is not
// bvNone, matching what PaintPanel insets. Example: BorderWidth 2, a raised outer bevel, no inner
// bevel and BevelWidth 1 on 185x41 give inset 3 and the rect (3,3,182,38). Right and bottom never
// fall below the inset, so a tiny panel yields an empty rect rather than a reversed one.
TRect TPanel::AlignRect() const
{
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone)
    {
        inset += bevelWidth_;
    }
    if (bevelInner_ != bvNone)
    {
        inset += bevelWidth_;
    }
    return Rect(inset, inset, std::max(inset, ClientWidth() - inset),
                std::max(inset, ClientHeight() - inset));
}

// Children are re-aligned to the new AlignRect first, then the panel is repainted.
void TPanel::Changed()
{
    AlignControls(nullptr);
    RequestPaint(ControlWidget(*this));
}

void TPanel::CaptionChanged()
{
    RequestPaint(ControlWidget(*this));
}

void TPanel::ColorChanged()
{
    TWinControl::ColorChanged();
    RequestPaint(ControlWidget(*this));
}

void TPanel::Repaint()
{
    PaintNow(ControlWidget(*this));
}

void TPanel::Invalidate()
{
    RequestPaint(ControlWidget(*this));
}
