#include "vcl/controls/QtPaintedWidget.h"

#include "vcl/forms/TApplication.h"
#include "vcl/graphics/QtGraphics.h"

#include <QPainter>

void QtPaintedWidget::PrepareBuffer()
{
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
        VclDispatch([this] { Paint(canvas_); });
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}
