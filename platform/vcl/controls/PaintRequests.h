#pragma once
// Paint requests of the layer's controls. A paint never asks for another one: a paint that did
// would make each paint ask for the next, and a window nobody touches would keep a core busy. The
// layer marks each paint it runs; in assertion builds a request for a paint, or a change that
// repaints (bounds, font, colour, caption, visibility), made while one runs is reported on standard
// error, once for each kind of widget. Only the layer's sources include it.
#include <QPointer>
#include <QWidget>

// Marks the paint of a widget for its scope.
class PaintScope
{
public:
    explicit PaintScope(QWidget* prmWidget);
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope();

private:
    QPointer<QWidget> previous_;
};

// The widget whose paint runs now, nullptr outside a paint.
QWidget* PaintingWidget();
// Reports a change of the widget (prmWhat: "a repaint", "its bounds" ...) made during a paint.
void CheckNotPainting(const QWidget* prmWidget, const char* prmWhat);
// The widget paints at the next turn of the event loop.
void RequestPaint(QWidget* prmWidget);
// The widget paints now.
void PaintNow(QWidget* prmWidget);
