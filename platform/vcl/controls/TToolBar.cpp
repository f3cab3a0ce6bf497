/*
 * Lays out the toolbar's visible children from left to right, starting at `Indent` and centred
 * vertically. Separators take `SeparatorWidth` before the child index recorded for them. `Arrange`
 * stores the separators' left edges, and the widget's `paintEvent` draws a groove at each one.
 * Adding or removing children, adding separators and resizing all lead back to `Arrange`.
 */
#include "vcl/controls/TToolBar.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/graphics/QtGraphics.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

#include <algorithm>

namespace
{
class ToolBarWidget : public QFrame
{
public:
    explicit ToolBarWidget(TToolBar* prmBar) : bar_(prmBar) {}

protected:
    bool event(QEvent* prmEvent) override
    {
        if (prmEvent->type() == QEvent::ChildAdded || prmEvent->type() == QEvent::ChildRemoved)
        {
            // After the child's own parent change is complete.
            QMetaObject::invokeMethod(
                this, [this] { VclDispatch([this] { bar_->Arrange(); }); }, Qt::QueuedConnection);
        }
        return QFrame::event(prmEvent);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(bar_->Color()));
        for (int left : bar_->SeparatorPositions())
        {
            // Each separator is a one-pixel shadow line and a one-pixel highlight line near the
            // middle of its slot, 2 pixels in from the top and the bottom.
            const int x = left + TToolBar::SeparatorWidth / 2 - 1;
            painter.fillRect(x, 2, 1, height() - 4, ToQColor(clBtnShadow));
            painter.fillRect(x + 1, 2, 1, height() - 4, ToQColor(clBtnHighlight));
        }
    }

private:
    TToolBar* bar_;
};
} // namespace

TToolBar::TToolBar(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new ToolBarWidget(this)))
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

void TToolBar::AddSeparator()
{
    // The separator is recorded at the current control count, so it stands before the next child
    // added.
    separatorsAfter_.push_back(ControlCount());
    Arrange();
}

void TToolBar::Arrange()
{
    separatorLefts_.clear();
    int x = Indent;
    std::size_t nextSeparator = 0;
    // The loop runs one step past the last child, so separators recorded after all children still
    // get a place. Several separators at one index stand side by side. For example, with `Indent`
    // 2, `SeparatorWidth` 8, 23 pixel children and a separator at index 1, the children sit at 2
    // and 33 and the separator at 25.
    for (int i = 0; i <= ControlCount(); ++i)
    {
        while (nextSeparator < separatorsAfter_.size() && separatorsAfter_[nextSeparator] == i)
        {
            separatorLefts_.push_back(x);
            x += SeparatorWidth;
            ++nextSeparator;
        }
        if (i == ControlCount())
        {
            break;
        }
        TControl* child = Controls(i);
        // Hidden children take no room.
        if (child->Visible())
        {
            child->SetBounds(x, std::max(0, (ClientHeight() - child->Height()) / 2), child->Width(),
                             child->Height());
            x += child->Width();
        }
    }
    RequestPaint(ControlWidget(*this));
}

void TToolBar::Resized()
{
    TWinControl::Resized();
    // `Arrange` runs after the base class, so the vertical centring uses the new client height.
    Arrange();
}
