#pragma once
// The layer's own bridge between its controls and Qt widgets. Only sources of the layer and the
// tests' support include it; client code never does.
#include "vcl/controls/TControl.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

struct TControlImpl
{
    QPointer<QWidget> Widget; // owned
    // Where the widgets of child controls go: the widget itself, or a form's client area.
    QWidget* Container = nullptr;
    // The widget reports clicks itself (a push button); the filter does not make them from the mouse.
    bool ClicksFromWidget = false;
    bool LeftPressed = false;
};

// A control's parts on a widget; the widget gets the layer's event filter.
std::unique_ptr<TControlImpl> MakeControlImpl(QWidget* prmWidget);

inline QWidget* ControlWidget(const TControl& prmControl)
{
    return prmControl.Impl().Widget.data();
}

// The widgets whose events reach a control: its own, and a form's client area.
void RegisterControlWidget(TControl* prmControl, QWidget* prmWidget);
void UnregisterControlWidget(QWidget* prmWidget);

// The layer control a widget belongs to (its own, or the nearest one above it); nullptr for none.
TControl* ControlFromWidget(const QObject* prmWidget);

// The colour a control that paints itself draws its text in: its font's, or the platform's grey
// while it or one of its parents is disabled, as the toolkit's own controls draw theirs.
TColor PaintedTextColor(const TControl& prmControl);

// Key and modifier codes between the toolkit and the platform.
WORD VirtualKeyFromQt(int prmQtKey);
int QtKeyFromVirtualKey(WORD prmKey);
TShiftState ShiftFromQt(Qt::KeyboardModifiers prmModifiers, Qt::MouseButtons prmButtons = Qt::NoButton);
Qt::CursorShape QtCursorShape(TCursor prmCursor);

// Lets the layer's event filter call the protected handlers of a control.
struct TControlEvents
{
    static void MouseDown(TControl& c, TMouseButton b, TShiftState s, int x, int y)
    {
        c.MouseDown(b, s, x, y);
    }
    static void MouseUp(TControl& c, TMouseButton b, TShiftState s, int x, int y) { c.MouseUp(b, s, x, y); }
    static void MouseMove(TControl& c, TShiftState s, int x, int y) { c.MouseMove(s, x, y); }
    static void DblClick(TControl& c) { c.DblClick(); }
    static void KeyDown(TControl& c, WORD& k, TShiftState s) { c.KeyDown(k, s); }
    static void KeyUp(TControl& c, WORD& k, TShiftState s) { c.KeyUp(k, s); }
    static void KeyPress(TControl& c, wchar_t& k) { c.KeyPress(k); }
    static void BoundsFromWidget(TControl& c, int l, int t, int w, int h) { c.BoundsFromWidget(l, t, w, h); }
    static void DoStartDrag(TControl& c, TDragObject*& o) { c.DoStartDrag(o); }
    static void DragOver(TControl& c, TObject* s, int x, int y, TDragState d, bool& a)
    {
        c.DragOver(s, x, y, d, a);
    }
    static void DoEndDrag(TControl& c, TObject* t, int x, int y) { c.DoEndDrag(t, x, y); }
};

// Fires a control's notify event (OnChange and the like) whenever the widget's signal comes,
// through the application's exception boundary.
void DispatchNotify(TControl* prmControl, TNotifyEvent& prmEvent);
template <class Widget, class Signal>
void ConnectNotify(Widget* prmWidget, Signal prmSignal, TControl* prmControl, TNotifyEvent& prmEvent)
{
    QObject::connect(prmWidget, prmSignal, prmWidget,
                     [prmControl, &prmEvent] { DispatchNotify(prmControl, prmEvent); });
}
