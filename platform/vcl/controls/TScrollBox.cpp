/*
 * Hosts child controls in a content widget inside a `QScrollArea`, and keeps that widget as large
 * as the visible children's extent. A `ScrollAreaWatcher` filters events on the content widget and
 * on each child added to it, and calls `UpdateScrollArea` whenever a child joins, leaves, moves,
 * resizes, shows or hides. `UpdateScrollArea` decides which bars show, sizes the content and sets
 * the bar ranges. `Resized` calls it as well.
 */
#include "vcl/controls/TScrollBox.h"

#include "vcl/controls/QtControls.h"
#include "vcl/graphics/QtGraphics.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace
{
// Keeps the scrolled area as large as the children: a child's move, resize, show or hide (and
// one joining or leaving) re-sizes it.
class ScrollAreaWatcher : public QObject
{
public:
    explicit ScrollAreaWatcher(TScrollBox& prmBox, QObject* prmParent) : QObject(prmParent), box_(prmBox) {}

protected:
    bool eventFilter(QObject* prmWatched, QEvent* prmEvent) override
    {
        switch (prmEvent->type())
        {
        // Each new child of the content widget gets this filter too, so its own move, resize, show
        // and hide events arrive here.
        case QEvent::ChildAdded:
            if (prmWatched == parent())
            {
                static_cast<QChildEvent*>(prmEvent)->child()->installEventFilter(this);
            }
            box_.UpdateScrollArea();
            break;
        case QEvent::ChildRemoved:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Events on the content widget itself are ignored, except a child leaving. The
            // content's own resize in `UpdateScrollArea` therefore does not trigger another
            // update.
            if (prmWatched != parent() || prmEvent->type() == QEvent::ChildRemoved)
            {
                box_.UpdateScrollArea();
            }
            break;
        default:
            break;
        }
        // The events are never consumed; they still reach their target.
        return false;
    }

private:
    TScrollBox& box_;
};

std::unique_ptr<TControlImpl> MakeScrollBoxImpl()
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The area does not resize the content; its size is set only by `UpdateScrollArea`.
    area->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    area->setWidget(content);
    std::unique_ptr<TControlImpl> impl = MakeControlImpl(area);
    // Child controls are parented to the content widget, so they scroll with it.
    impl->Container = content;
    return impl;
}

QScrollArea* Area(const TScrollBox& prmBox)
{
    return static_cast<QScrollArea*>(ControlWidget(prmBox));
}
} // namespace

TScrollBox::TScrollBox(TComponent* prmOwner) : TWinControl(prmOwner, MakeScrollBoxImpl())
{
    QWidget* content = Impl().Container;
    RegisterControlWidget(this, content);
    watcher_ = new ScrollAreaWatcher(*this, content);
    content->installEventFilter(watcher_);
    SetBounds(0, 0, 185, 41);
    // Applies the initial colour to the content and the viewport.
    ColorChanged();
}

TScrollBox::~TScrollBox()
{
    delete watcher_;
}

TPoint TScrollBox::ChildrenExtent() const
{
    TPoint extent = Point(0, 0);
    for (int i = 0; i < ControlCount(); ++i)
    {
        // Only visible children count, and the extent starts at 0,0, so children at negative
        // positions add nothing.
        const TControl* child = Controls(i);
        if (child->Visible())
        {
            extent.X = std::max(extent.X, child->Left() + child->Width());
            extent.Y = std::max(extent.Y, child->Top() + child->Height());
        }
    }
    return extent;
}

void TScrollBox::UpdateScrollArea()
{
    const TPoint extent = ChildrenExtent();
    QScrollArea* area = Area(*this);
    // The viewport without bars first; a bar that must show takes room from the other direction.
    int viewWidth = Width();
    int viewHeight = Height();
    const int barWidth = area->verticalScrollBar()->sizeHint().width();
    const int barHeight = area->horizontalScrollBar()->sizeHint().height();
    bool horz = extent.X > viewWidth;
    bool vert = extent.Y > viewHeight;
    // Example with view 185×41, bars 17 pixels thick and extent 300×30: the horizontal bar is
    // needed, which leaves 41 - 17 = 24 in height, so the vertical bar is needed too. The view
    // becomes 168×24, the content 300×30, and the ranges 0..132 and 0..6.
    if (horz && !vert)
    {
        vert = extent.Y > viewHeight - barHeight;
    }
    else if (vert && !horz)
    {
        horz = extent.X > viewWidth - barWidth;
    }
    viewWidth -= vert ? barWidth : 0;
    viewHeight -= horz ? barHeight : 0;
    area->setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The content is at least as large as the view, so its background fills the view when the
    // children are small.
    Impl().Container->resize(std::max(extent.X, viewWidth), std::max(extent.Y, viewHeight));
    // The bars' ranges follow the content's size through Qt's own layout of the area.
    area->horizontalScrollBar()->setRange(0, std::max(0, extent.X - viewWidth));
    area->verticalScrollBar()->setRange(0, std::max(0, extent.Y - viewHeight));
}

void TScrollBox::ColorChanged()
{
    TWinControl::ColorChanged();
    QPalette palette = Impl().Container->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    Impl().Container->setPalette(palette);
    // The viewport gets the same palette, so the colour also shows where the content does not
    // reach.
    Area(*this)->viewport()->setPalette(palette);
}

void TScrollBox::Resized()
{
    // The scrolled area is updated before the base class handles the resize.
    UpdateScrollArea();
    TWinControl::Resized();
}
