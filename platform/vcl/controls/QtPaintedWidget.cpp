/*
 * Keeps a static list of painted widgets whose BeforePaint step waits, and one application-wide
 * filter that runs that list when an UpdateRequest or Expose event comes outside any paint.
 * Schedule queues the widget and asks for a paint; Now runs the step and paints at once. Each
 * paint sizes the back buffer, draws through Paint inside a PaintScope and VclDispatch, and copies
 * the buffer to the widget.
 */
#include "vcl/controls/QtPaintedWidget.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/PaintRequests.h"
#include "vcl/graphics/QtGraphics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>

#include <vector>

namespace
{
std::vector<QPointer<QtPaintedWidget>>& Waiting()
{
    static std::vector<QPointer<QtPaintedWidget>> widgets;
    return widgets;
}
} // namespace

// Before a window paints (the paint an update asks for, or a window's first showing), the steps of
// the widgets that wait run, each once. A step that asks for a drawing again waits again; a few
// rounds settle that.
class BeforePaintFilter : public QObject
{
public:
    static void Install()
    {
        static BeforePaintFilter* filter = nullptr;
        // Installed once, and only once an application object exists; until then the call does
        // nothing and the next Schedule tries again.
        if (filter == nullptr && QCoreApplication::instance() != nullptr)
        {
            filter = new BeforePaintFilter(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
    }

    static void RunWaiting()
    {
        // At most four rounds run; widgets still queued after that wait for the next update or
        // expose event.
        for (int round = 0; round < 4 && !Waiting().empty(); ++round)
        {
            // The list is moved out and cleared before any step runs, so a step that calls
            // Schedule queues into a fresh list for the next round; clear leaves the moved-from
            // vector empty.
            const std::vector<QPointer<QtPaintedWidget>> widgets = std::move(Waiting());
            Waiting().clear();
            for (const QPointer<QtPaintedWidget>& widget : widgets)
            {
                // Deleted widgets read as nullptr and are skipped, and a cleared waiting_ skips a
                // widget whose Now already ran its step.
                if (widget != nullptr && widget->waiting_)
                {
                    widget->RunBeforePaint();
                }
            }
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* prmEvent) override
    {
        if ((prmEvent->type() == QEvent::UpdateRequest || prmEvent->type() == QEvent::Expose) &&
            !Waiting().empty() && PaintingWidget() == nullptr)
        {
            RunWaiting();
        }
        // The filter only looks: it never consumes an event.
        return false;
    }

private:
    using QObject::QObject;
};

QtPaintedWidget::QtPaintedWidget(QWidget* prmParent) : QWidget(prmParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QtPaintedWidget::QtPaintedWidget(PaintFunction prmPaint, QWidget* prmParent, Qt::WindowFlags prmFlags)
    : QWidget(prmParent, prmFlags), Paint(std::move(prmPaint))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtPaintedWidget::Schedule()
{
    // A widget is queued once however often Schedule is called, while the paint is requested every
    // time.
    if (BeforePaint && !waiting_)
    {
        waiting_ = true;
        Waiting().emplace_back(this);
        BeforePaintFilter::Install();
    }
    RequestPaint(this);
}

void QtPaintedWidget::Now()
{
    RunBeforePaint();
    PaintNow(this);
}

void QtPaintedWidget::RunBeforePaint()
{
    // Cleared first, so a step that calls Schedule again is queued anew.
    waiting_ = false;
    if (BeforePaint)
    {
        VclDispatch(BeforePaint);
    }
}

void QtPaintedWidget::PrepareBuffer()
{
    // A zero size is raised to 1, so a 0 by 30 widget gets a 1 by 30 buffer and the image is never
    // null. The buffer is replaced and cleared white only when the size changes; otherwise it
    // keeps what was drawn last.
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (buffer_.size() != size)
    {
        buffer_ = QImage(size, QImage::Format_RGB32);
        buffer_.fill(Qt::white);
    }
    BindCanvas(canvas_, &buffer_);
}

void QtPaintedWidget::paintEvent(QPaintEvent*)
{
    PrepareBuffer();
    if (Paint)
    {
        const PaintScope painting(this);
        VclDispatch([this] { Paint(canvas_); });
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}
