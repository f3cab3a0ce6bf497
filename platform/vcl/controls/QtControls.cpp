/*
 * Links layer controls to their Qt widgets through one static table from widget to control and one
 * shared event filter. RegisterControlWidget fills the table and installs the filter; the filter
 * looks up the control of each watched widget and turns mouse, key, context menu, focus loss and
 * window geometry events into calls on the control's protected handlers through TControlEvents,
 * each inside VclDispatch. The remaining functions translate key codes, modifiers and cursor
 * shapes between Qt and the platform, and fire notify events.
 */
#include "vcl/controls/QtControls.h"

#include "vcl/controls/DragManager.h"
#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TWinControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>

namespace
{
// Entries stay until UnregisterControlWidget removes them; a widget maps to one control, and
// inserting the same widget again replaces its control.
QHash<const QObject*, TControl*>& WidgetControls()
{
    static QHash<const QObject*, TControl*> table;
    return table;
}

// Any other button, NoButton of a plain move included, maps to mbLeft.
TMouseButton ButtonFromQt(Qt::MouseButton prmButton)
{
    switch (prmButton)
    {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// Forwards the toolkit's mouse and key events of a control's widget to the control, inside the
// exception boundary. A key handler that clears the key keeps it from the widget.
class ControlEventFilter : public QObject
{
public:
    bool eventFilter(QObject* prmWatched, QEvent* prmEvent) override
    {
        // The lookup is exact: only widgets in the table are handled, and the filter is installed
        // on those alone.
        TControl* control = WidgetControls().value(prmWatched, nullptr);
        if (control == nullptr)
        {
            return false;
        }
        switch (prmEvent->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(*control, static_cast<QMouseEvent*>(prmEvent));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(*control, static_cast<QKeyEvent*>(prmEvent));
        case QEvent::ContextMenu:
            return ContextMenu(*control, static_cast<QContextMenuEvent*>(prmEvent));
        case QEvent::FocusOut:
            // Focus loss is passed on and never consumed, so the widget still handles it.
            Exit(*control, static_cast<QFocusEvent*>(prmEvent)->reason());
            return false;
        case QEvent::Resize:
        case QEvent::Move:
            // Only top-level windows report their geometry back, and only when it differs from the
            // control's bounds, so bounds the control set itself do not echo back into
            // BoundsFromWidget.
            if (control->Impl().Widget->isWindow())
            {
                const QRect g = control->Impl().Widget->geometry();
                if (g.x() != control->Left() || g.y() != control->Top() || g.width() != control->Width() ||
                    g.height() != control->Height())
                {
                    VclDispatch(
                        [&]
                        { TControlEvents::BoundsFromWidget(*control, g.x(), g.y(), g.width(), g.height()); });
                }
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool Mouse(TControl& prmControl, QMouseEvent* prmEvent)
    {
        // For a press the new button is already among buttons(), so a left press carries ssLeft in
        // its shift state.
        const TShiftState shift = ShiftFromQt(prmEvent->modifiers(), prmEvent->buttons());
        const QPoint p = prmEvent->position().toPoint();
        const TMouseButton button = ButtonFromQt(prmEvent->button());
        TControlImpl& impl = prmControl.Impl();
        switch (prmEvent->type())
        {
        case QEvent::MouseButtonPress:
            NoteMousePress(prmEvent->globalPosition().toPoint());
            // LeftPressed records that a left press began on this control; a release counts as a
            // click only after one.
            impl.LeftPressed = prmEvent->button() == Qt::LeftButton;
            VclDispatch([&] { TControlEvents::MouseDown(prmControl, button, shift, p.x(), p.y()); });
            break;
        case QEvent::MouseButtonDblClick:
            VclDispatch(
                [&]
                {
                    // A double click fires DblClick, then a MouseDown with ssDouble added; Include
                    // works on a copy because shift is const.
                    TControlEvents::DblClick(prmControl);
                    TShiftState doubled = shift;
                    TControlEvents::MouseDown(prmControl, button, doubled.Include(ssDouble), p.x(), p.y());
                });
            break;
        case QEvent::MouseButtonRelease:
        {
            // A click needs a left press here, a left release inside the widget's rect and a
            // widget that does not report clicks itself: pressing inside and releasing outside
            // gives no click.
            const bool click = impl.LeftPressed && prmEvent->button() == Qt::LeftButton &&
                               impl.Widget->rect().contains(p) && !impl.ClicksFromWidget;
            impl.LeftPressed = false;
            // The QPointer notices when the MouseUp handler destroys the widget; Click is then
            // skipped.
            QPointer<QWidget> alive = impl.Widget;
            VclDispatch([&] { TControlEvents::MouseUp(prmControl, button, shift, p.x(), p.y()); });
            if (click && alive)
            {
                VclDispatch([&] { prmControl.Click(); });
            }
            break;
        }
        default:
            VclDispatch([&] { TControlEvents::MouseMove(prmControl, shift, p.x(), p.y()); });
            break;
        }
        // Push buttons and other native controls still need the mouse themselves. Every other
        // control keeps it: on the platform a click belongs to the control under the mouse alone,
        // never to its parents as well.
        return !impl.ClicksFromWidget;
    }

    static bool Key(TControl& prmControl, QKeyEvent* prmEvent)
    {
        // Keys belong to the focused control; one its widget passes on to the parents is not
        // theirs.
        const QWidget* focus = QApplication::focusWidget();
        // With no focus widget at all, the key is still handled here.
        if (focus != nullptr && focus != prmControl.Impl().Widget.data())
        {
            return false;
        }
        // Keys with no virtual code give 0 and skip KeyDown and KeyUp, but still give KeyPress for
        // a single character.
        WORD key = VirtualKeyFromQt(prmEvent->key());
        const TShiftState shift = ShiftFromQt(prmEvent->modifiers());
        bool consumed = false;
        VclDispatch(
            [&]
            {
                if (prmEvent->type() == QEvent::KeyPress)
                {
                    if (key != 0)
                    {
                        TControlEvents::KeyDown(prmControl, key, shift);
                        // A handler clears the key to 0 to consume it; KeyPress is then skipped
                        // and the filter returns true, so the widget never sees the key.
                        consumed = key == 0;
                    }
                    const QString text = prmEvent->text();
                    // Only text of exactly one UTF-16 unit becomes a character; empty text and
                    // surrogate pairs give no KeyPress.
                    if (!consumed && text.size() == 1)
                    {
                        wchar_t c = static_cast<wchar_t>(text.at(0).unicode());
                        TControlEvents::KeyPress(prmControl, c);
                        consumed = c == 0;
                    }
                }
                else if (key != 0)
                {
                    TControlEvents::KeyUp(prmControl, key, shift);
                    consumed = key == 0;
                }
            });
        return consumed;
    }

    // A drop-down of the control, or another window of the desktop, takes the focus for a while:
    // the control is not left.
    static void Exit(TControl& prmControl, Qt::FocusReason prmReason)
    {
        auto* control = dynamic_cast<TWinControl*>(&prmControl);
        // Controls that are not TWinControl get no DoExit.
        if (control == nullptr || prmReason == Qt::PopupFocusReason ||
            prmReason == Qt::ActiveWindowFocusReason)
        {
            return;
        }
        // Nothing is sent while the control or any parent is being destroyed, so DoExit never runs
        // on a control whose owner is going away.
        for (const TControl* c = control; c != nullptr; c = c->Parent())
        {
            if (c->IsDestroying())
            {
                return;
            }
        }
        VclDispatch([control] { control->DoExit(); });
    }

    static bool ContextMenu(TControl& prmControl, QContextMenuEvent* prmEvent)
    {
        // The walk goes from the control up through its parents; the first with an AutoPopup menu
        // shows it at the event's global position and consumes the event, with PopupComponent set
        // to that owner rather than the control clicked.
        for (TControl* c = &prmControl; c != nullptr; c = c->Parent())
        {
            if (c->PopupMenu() != nullptr && c->PopupMenu()->AutoPopup)
            {
                TPopupMenu* menu = c->PopupMenu();
                const QPoint g = prmEvent->globalPos();
                VclDispatch(
                    [&]
                    {
                        menu->PopupComponent = c;
                        menu->Popup(g.x(), g.y());
                    });
                return true;
            }
        }
        return false;
    }
};

ControlEventFilter& Filter()
{
    // One filter serves every control; it is made on first use and never deleted.
    static ControlEventFilter* filter = new ControlEventFilter;
    return *filter;
}
} // namespace

std::unique_ptr<TControlImpl> MakeControlImpl(QWidget* prmWidget)
{
    auto impl = std::make_unique<TControlImpl>();
    impl->Widget = prmWidget;
    // Container starts as the widget itself and is changed afterwards where a form's client area
    // holds the children.
    impl->Container = prmWidget;
    return impl;
}

void RegisterControlWidget(TControl* prmControl, QWidget* prmWidget)
{
    WidgetControls().insert(prmWidget, prmControl);
    // The filter is installed on every registration; installing it again on the same widget gives
    // it no second copy.
    prmWidget->installEventFilter(&Filter());
}

TColor PaintedTextColor(const TControl& prmControl)
{
    const QWidget* widget = ControlWidget(prmControl);
    return widget != nullptr && !widget->isEnabled() ? clGrayText : prmControl.Font().Color;
}

TControl* ControlFromWidget(const QObject* prmWidget)
{
    // Walks up QObject parents, so a widget created inside a registered widget gives the control
    // of the nearest registered ancestor.
    for (const QObject* o = prmWidget; o != nullptr; o = o->parent())
    {
        TControl* control = WidgetControls().value(o, nullptr);
        if (control != nullptr)
        {
            return control;
        }
    }
    return nullptr;
}

void UnregisterControlWidget(QWidget* prmWidget)
{
    WidgetControls().remove(prmWidget);
}

WORD VirtualKeyFromQt(int prmQtKey)
{
    // Letters and digits have the same codes in Qt and as virtual keys, so they pass through:
    // Qt::Key_A gives 0x41, 'A'.
    if ((prmQtKey >= Qt::Key_A && prmQtKey <= Qt::Key_Z) || (prmQtKey >= Qt::Key_0 && prmQtKey <= Qt::Key_9))
    {
        return static_cast<WORD>(prmQtKey);
    }
    if (prmQtKey >= Qt::Key_F1 && prmQtKey <= Qt::Key_F12)
    {
        // F keys map by offset: Key_F5 is four after Key_F1 and gives VK_F1 + 4; keys past F12
        // fall through to the switch and give 0.
        return static_cast<WORD>(VK_F1 + (prmQtKey - Qt::Key_F1));
    }
    switch (prmQtKey)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    // Return and Enter both give VK_RETURN, so Enter comes back from QtKeyFromVirtualKey as
    // Key_Return.
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        // Unmapped keys give 0, which Key treats as no virtual key.
        return 0;
    }
}

int QtKeyFromVirtualKey(WORD prmKey)
{
    // Only uppercase letters match here; other codes go on to the F keys and the table below.
    if ((prmKey >= 'A' && prmKey <= 'Z') || (prmKey >= '0' && prmKey <= '9'))
    {
        return prmKey;
    }
    if (prmKey >= VK_F1 && prmKey < VK_F1 + 12)
    {
        return Qt::Key_F1 + (prmKey - VK_F1);
    }
    // The reverse search reuses VirtualKeyFromQt, so both directions share one mapping. Key_Enter
    // is left out, so VK_RETURN gives Key_Return; the modifier keys are left out too, so VK_SHIFT,
    // VK_CONTROL and VK_MENU give 0.
    for (int qtKey : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up,
                      Qt::Key_Right, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete})
    {
        if (VirtualKeyFromQt(qtKey) == prmKey)
        {
            return qtKey;
        }
    }
    return 0;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers prmModifiers, Qt::MouseButtons prmButtons)
{
    // Buttons come only from mouse events; key events use the default NoButton and so never set
    // ssLeft, ssRight or ssMiddle.
    TShiftState shift;
    if (prmModifiers & Qt::ShiftModifier)
    {
        shift.Include(ssShift);
    }
    if (prmModifiers & Qt::ControlModifier)
    {
        shift.Include(ssCtrl);
    }
    if (prmModifiers & Qt::AltModifier)
    {
        shift.Include(ssAlt);
    }
    if (prmButtons & Qt::LeftButton)
    {
        shift.Include(ssLeft);
    }
    if (prmButtons & Qt::RightButton)
    {
        shift.Include(ssRight);
    }
    if (prmButtons & Qt::MiddleButton)
    {
        shift.Include(ssMiddle);
    }
    return shift;
}

Qt::CursorShape QtCursorShape(TCursor prmCursor)
{
    // Some platform cursors share one Qt shape, as crSizeNS and crVSplit do; any cursor not listed
    // becomes the arrow.
    switch (prmCursor)
    {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNS:
    case crVSplit:
        return Qt::SizeVerCursor;
    case crSizeWE:
    case crHSplit:
        return Qt::SizeHorCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNoDrop:
        return Qt::ForbiddenCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void DispatchNotify(TControl* prmControl, TNotifyEvent& prmEvent)
{
    // The event is captured by reference and tested inside the dispatched call, so the handler
    // assigned at that moment runs and an empty one is skipped.
    VclDispatch(
        [prmControl, &prmEvent]
        {
            if (prmEvent)
            {
                prmEvent(prmControl);
            }
        });
}
