#pragma once
// The widget under the layer's painted controls: each paint draws the control through a canvas into
// a back buffer, inside the exception boundary, and copies the buffer to the screen. So what was
// drawn last can be read back, and a grab of the widget shows the same picture. The buffer covers
// the whole widget, so nothing under it paints with it. Only the layer's sources include it.
#include "vcl/graphics/TCanvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QtPaintedWidget : public QWidget
{
public:
    using PaintFunction = std::function<void(TCanvas& prmCanvas)>;

    explicit QtPaintedWidget(QWidget* prmParent = nullptr);
    // For a control whose whole picture is drawn by one function (also a top-level window, with its flags).
    explicit QtPaintedWidget(PaintFunction prmPaint, QWidget* prmParent = nullptr,
                             Qt::WindowFlags prmFlags = {});

    // Set once by the control that owns the widget.
    PaintFunction Paint;
    // Set by a control that gets itself ready for drawing (a layout that waits for the next
    // drawing): it runs outside any paint, right before a window paints after Schedule or Now, so
    // that what it changes is drawn by that paint and asks for no other.
    std::function<void()> BeforePaint;
    // The widget paints at the next turn of the event loop, BeforePaint first.
    void Schedule();
    // The widget paints now, BeforePaint first.
    void Now();

    TCanvas& Canvas() { return canvas_; }
    // Sizes the back buffer to the widget, so that the canvas can be drawn on outside a paint.
    void PrepareBuffer();

protected:
    void paintEvent(QPaintEvent* prmEvent) override;

private:
    friend class BeforePaintFilter;
    void RunBeforePaint();

    QImage buffer_;
    TCanvas canvas_;
    bool waiting_ = false;
};
