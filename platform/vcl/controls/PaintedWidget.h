#pragma once
// A widget painted by a layer control through a canvas: every paint draws the whole control into a
// back-buffer image, so a pixel read sees what was drawn last and a grab matches the screen. Only
// sources of the layer include it.
#include "vcl/graphics/TCanvas.h"

#include <QWidget>

#include <functional>

class PaintedWidget : public QWidget
{
public:
    using PaintCall = std::function<void(TCanvas&)>;

    explicit PaintedWidget(PaintCall prmPaint, QWidget* prmParent = nullptr, Qt::WindowFlags prmFlags = {});

protected:
    void paintEvent(QPaintEvent* prmEvent) override;

private:
    PaintCall paint_;
};
