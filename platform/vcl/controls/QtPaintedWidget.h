#pragma once
// The widget under the layer's painted controls: each paint draws the control through a canvas into
// a back buffer, inside the exception boundary, and copies the buffer to the screen. So what was
// drawn last can be read back, and a grab of the widget shows the same picture. Only the layer's
// sources include it.
#include "vcl/graphics/TCanvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QtPaintedWidget : public QWidget
{
public:
    using PaintFunction = std::function<void(TCanvas& prmCanvas)>;

    explicit QtPaintedWidget(QWidget* prmParent = nullptr) : QWidget(prmParent) {}
    // For a control whose whole picture is drawn by one function (also a top-level window, with its flags).
    explicit QtPaintedWidget(PaintFunction prmPaint, QWidget* prmParent = nullptr,
                             Qt::WindowFlags prmFlags = {})
        : QWidget(prmParent, prmFlags), Paint(std::move(prmPaint))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Set once by the control that owns the widget.
    PaintFunction Paint;
    TCanvas& Canvas() { return canvas_; }
    // Sizes the back buffer to the widget, so that the canvas can be drawn on outside a paint.
    void PrepareBuffer();

protected:
    void paintEvent(QPaintEvent* prmEvent) override;

private:
    QImage buffer_;
    TCanvas canvas_;
};
