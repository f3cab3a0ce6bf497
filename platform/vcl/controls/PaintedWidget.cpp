/*
 * Each paint makes a fresh white image of the widget's size, lets the paint function draw on a
 * canvas bound to it through VclDispatch, then copies it to the widget; a zero width or height
 * skips painting.
 */
#include "vcl/controls/PaintedWidget.h"

#include "vcl/forms/TApplication.h"
#include "vcl/graphics/QtGraphics.h"

#include <QPainter>

PaintedWidget::PaintedWidget(PaintCall prmPaint, QWidget* prmParent, Qt::WindowFlags prmFlags)
    : QWidget(prmParent, prmFlags), paint_(std::move(prmPaint))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintedWidget::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
    {
        return;
    }
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
        TCanvas canvas;
        BindCanvas(canvas, &buffer);
        VclDispatch([&] { paint_(canvas); });
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}
