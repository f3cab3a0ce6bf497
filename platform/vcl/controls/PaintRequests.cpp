/*
 * Keeps the widget whose paint runs now in a static QPointer that PaintScope sets and restores, so
 * nested scopes unwind in order and a deleted widget reads as nullptr. RequestPaint and PaintNow
 * pass through CheckNotPainting, which in assertion builds prints each distinct report line once
 * to standard error.
 */
#include "vcl/controls/PaintRequests.h"

#include "vcl/controls/QtControls.h"
#include "vcl/rtl/VclString.h"

#include <set>
#include <string>

#include <cstdio>

namespace
{
QPointer<QWidget>& Painting()
{
    static QPointer<QWidget> widget;
    return widget;
}

// The layer's class of the control on the widget, else the widget's own.
[[maybe_unused]] std::string KindOf(const QWidget* prmWidget)
{
    const TControl* control = ControlFromWidget(prmWidget);
    return control != nullptr ? StringToUtf8(control->ClassName()) : prmWidget->metaObject()->className();
}
} // namespace

// The widget painting before this scope is saved and put back by the destructor, so a paint nested
// in another leaves the outer one marked.
PaintScope::PaintScope(QWidget* prmWidget) : previous_(Painting())
{
    Painting() = prmWidget;
}

PaintScope::~PaintScope()
{
    Painting() = previous_;
}

QWidget* PaintingWidget()
{
    return Painting().data();
}

void CheckNotPainting([[maybe_unused]] const QWidget* prmWidget, [[maybe_unused]] const char* prmWhat)
{
#ifndef NDEBUG
    const QWidget* painting = PaintingWidget();
    if (painting == nullptr)
    {
        return;
    }
    // Reports are keyed by the whole line, so one pair of kinds with one change prints once for
    // the whole process.
    static std::set<std::string> reported;
    const std::string line = "a paint of " + KindOf(painting) + " changed " + prmWhat + " of " +
                             KindOf(prmWidget) + ": it paints again";
    if (reported.insert(line).second)
    {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
#endif
}

void RequestPaint(QWidget* prmWidget)
{
    CheckNotPainting(prmWidget, "the picture");
    prmWidget->update();
}

void PaintNow(QWidget* prmWidget)
{
    CheckNotPainting(prmWidget, "the picture");
    prmWidget->repaint();
}
