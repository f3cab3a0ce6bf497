/*
 * Runs one in-process drag at a time from a single static DragState. DragBegin arms it from the
 * point NoteMousePress recorded and installs an application-wide event filter. The filter starts
 * the drag once the mouse passes the threshold, feeds each later move to Over for enter, move and
 * leave notices and the cursor, drops on release and cancels on Escape. Drop and cancel both go
 * through End, which tells the source, then Reset, which clears the state and the override cursor.
 * Control handlers all run through VclDispatch.
 */
#include "vcl/controls/DragManager.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TDragObjectEx.h"
#include "vcl/controls/WindowStack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

namespace
{
// A non-null Source means a drag is armed; Started means the threshold was passed or the drag was
// immediate.
struct DragState
{
    TControl* Source = nullptr;
    QPoint Start;
    int Threshold = DefaultDragThreshold;
    bool Started = false;
    TDragObject* Object = nullptr;
    // The object made by the layer when the source gave none.
    std::unique_ptr<TDragObject> Default;
    TControl* Target = nullptr;
    bool Accepted = false;
    bool CursorSet = false;
    // The target's drop handler runs: the mouse is the user's again (a dialog it opens takes the
    // clicks), though the drag ends only when the handler returns.
    bool Dropping = false;
};

DragState& State()
{
    static DragState state;
    return state;
}

QPoint& LastPress()
{
    static QPoint point;
    return point;
}

// The Source argument of the drag events.
TObject* SourceArgument()
{
    DragState& s = State();
    // When the layer made the object itself, handlers get the source control instead, so they
    // never see the default object.
    if (s.Default != nullptr)
    {
        return s.Source;
    }
    return s.Object;
}

TControl* TargetAt(const QPoint& prmGlobal)
{
    // The window on top as the user sees them, also where the platform keeps no stacking.
    QWidget* widget = WidgetAt(prmGlobal);
    return widget != nullptr ? ControlFromWidget(widget) : nullptr;
}

QPoint LocalPoint(const TControl& prmControl, const QPoint& prmGlobal)
{
    return ControlWidget(prmControl)->mapFromGlobal(prmGlobal);
}

void SetDragCursor(TCursor prmCursor)
{
    DragState& s = State();
    const QCursor cursor(QtCursorShape(prmCursor));
    // Qt keeps override cursors on a stack: one push per drag, with later changes replacing the
    // top, so the single restore in Reset removes it.
    if (s.CursorSet)
    {
        QApplication::changeOverrideCursor(cursor);
    }
    else
    {
        QApplication::setOverrideCursor(cursor);
        s.CursorSet = true;
    }
}

void Reset()
{
    DragState& s = State();
    if (s.CursorSet)
    {
        QApplication::restoreOverrideCursor();
    }
    // The default object is freed when Default is reset below; of a source's own objects, only
    // TDragObjectEx ones are deleted here.
    if (s.Object != nullptr && s.Default == nullptr &&
        s.Object->InheritsFrom(TDragObjectEx::StaticClassInfo()))
    {
        delete s.Object;
    }
    s = DragState();
}

void Over(const QPoint& prmGlobal)
{
    DragState& s = State();
    TControl* target = TargetAt(prmGlobal);
    TDragState dragState = dsDragMove;
    // When the target changes, the old one hears dsDragLeave and the new one dsDragEnter; staying
    // over the same control gives dsDragMove.
    if (target != s.Target)
    {
        if (s.Target != nullptr)
        {
            TControl* left = s.Target;
            const QPoint p = LocalPoint(*left, prmGlobal);
            bool ignored = false;
            VclDispatch(
                [&]
                { TControlEvents::DragOver(*left, SourceArgument(), p.x(), p.y(), dsDragLeave, ignored); });
        }
        s.Target = target;
        dragState = dsDragEnter;
    }
    s.Accepted = false;
    if (s.Target != nullptr)
    {
        TControl* over = s.Target;
        const QPoint p = LocalPoint(*over, prmGlobal);
        bool accept = false;
        VclDispatch([&]
                    { TControlEvents::DragOver(*over, SourceArgument(), p.x(), p.y(), dragState, accept); });
        // If the handler led to the target being forgotten, s.Target no longer equals over and the
        // drag is not accepted.
        s.Accepted = accept && s.Target == over;
    }
    const QPoint p = s.Target != nullptr ? LocalPoint(*s.Target, prmGlobal) : prmGlobal;
    // Coordinates are local to the target, or screen coordinates over no control; with no object
    // the cursor is crDrag or crNoDrop.
    SetDragCursor(s.Object != nullptr ? s.Object->GetDragCursor(s.Accepted, p.x(), p.y())
                                      : (s.Accepted ? crDrag : crNoDrop));
}

// The source hears the end; then the drag object goes, if it is the layer's to free.
void End(TControl* prmTarget, const QPoint& prmGlobal)
{
    DragState& s = State();
    if (s.Source != nullptr)
    {
        TControl* source = s.Source;
        source->Impl().LeftPressed = false;
        // The point is local to the target, or (0, 0) for a cancelled or refused drop.
        const QPoint p = prmTarget != nullptr ? LocalPoint(*prmTarget, prmGlobal) : QPoint();
        VclDispatch([&] { TControlEvents::DoEndDrag(*source, prmTarget, p.x(), p.y()); });
    }
    Reset();
}

void Start(const QPoint& prmGlobal)
{
    DragState& s = State();
    s.Started = true;
    TControl* source = s.Source;
    TDragObject* object = nullptr;
    bool started = false;
    VclDispatch(
        [&]
        {
            TControlEvents::DoStartDrag(*source, object);
            started = true;
        });
    if (!started || s.Source != source)
    {
        // The source refused with an exception (already reported), or went away.
        Reset();
        return;
    }
    if (object == nullptr)
    {
        s.Default = std::make_unique<TDragObject>();
        object = s.Default.get();
    }
    s.Object = object;
    // Over runs at once, so the control under the start point hears dsDragEnter and the cursor is
    // set before any further move.
    Over(prmGlobal);
}

void Drop(const QPoint& prmGlobal)
{
    DragState& s = State();
    // This refreshes the target and acceptance at the release point, so a drop goes only where the
    // last DragOver accepted.
    Over(prmGlobal);
    TControl* target = s.Accepted ? s.Target : nullptr;
    if (target != nullptr)
    {
        const QPoint p = LocalPoint(*target, prmGlobal);
        s.Dropping = true;
        VclDispatch([&] { target->DragDrop(SourceArgument(), p.x(), p.y()); });
        // A target freed by its own drop handler takes no part in the end.
        target = s.Target;
    }
    End(target, prmGlobal);
}

class DragFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* prmEvent) override
    {
        DragState& s = State();
        if (s.Source == nullptr || s.Dropping)
        {
            return false;
        }
        switch (prmEvent->type())
        {
        case QEvent::MouseMove:
        {
            auto* mouse = static_cast<QMouseEvent*>(prmEvent);
            const QPoint global = mouse->globalPosition().toPoint();
            if (!s.Started)
            {
                // The button went up where the filter did not see it: nothing is armed any more.
                if (!mouse->buttons().testFlag(Qt::LeftButton))
                {
                    Reset();
                    return false;
                }
                const QPoint moved = global - s.Start;
                // Either axis reaching the threshold starts the drag. With threshold 3, a move of
                // (2, 2) stays armed and a move of (3, 0) starts it.
                if (std::abs(moved.x()) < s.Threshold && std::abs(moved.y()) < s.Threshold)
                {
                    return false;
                }
                Start(global);
                // Returning true swallows the move, so controls see no mouse moves until the drag
                // ends.
                return true;
            }
            Over(global);
            return true;
        }
        case QEvent::MouseButtonRelease:
        {
            auto* mouse = static_cast<QMouseEvent*>(prmEvent);
            if (mouse->button() != Qt::LeftButton)
            {
                // Other buttons are swallowed only while the drag is running.
                return s.Started;
            }
            if (!s.Started)
            {
                Reset();
                // A release before the threshold disarms the drag, and the release passes on so
                // the control still gets its click.
                return false;
            }
            Drop(mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::KeyPress:
            if (s.Started && static_cast<QKeyEvent*>(prmEvent)->key() == Qt::Key_Escape)
            {
                CancelDrag();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

void InstallFilter()
{
    static DragFilter* filter = nullptr;
    // The filter is installed once, and only when an application object exists; otherwise a later
    // DragBegin tries again.
    if (filter == nullptr && qApp != nullptr)
    {
        filter = new DragFilter;
        qApp->installEventFilter(filter);
    }
}
} // namespace

void NoteMousePress(const QPoint& prmGlobal)
{
    LastPress() = prmGlobal;
}

void DragBegin(TControl& prmSource, bool prmImmediate, int prmThreshold)
{
    DragState& s = State();
    // A second DragBegin while a drag is armed or running is ignored.
    if (s.Source != nullptr)
    {
        return;
    }
    InstallFilter();
    s.Source = &prmSource;
    s.Start = LastPress();
    // A negative threshold means DefaultDragThreshold. An immediate drag starts at the press point
    // without waiting for a move.
    s.Threshold = prmThreshold < 0 ? DefaultDragThreshold : prmThreshold;
    if (prmImmediate)
    {
        Start(s.Start);
    }
}

bool DragIsSource(const TControl& prmControl)
{
    // An armed drag that has not yet passed its threshold does not count.
    return State().Source == &prmControl && State().Started;
}

void DragForget(const TControl& prmControl)
{
    DragState& s = State();
    // A freed target is dropped without hearing dsDragLeave; a freed source resets the drag
    // without OnEndDrag.
    if (s.Target == &prmControl)
    {
        s.Target = nullptr;
        s.Accepted = false;
    }
    if (s.Source == &prmControl)
    {
        Reset();
    }
}

void CancelDrag()
{
    DragState& s = State();
    if (s.Source == nullptr)
    {
        return;
    }
    // The drag was only armed, so it is cleared silently, since the source never heard a start.
    if (!s.Started)
    {
        Reset();
        return;
    }
    End(nullptr, QPoint());
}

bool DragActive()
{
    return State().Source != nullptr && State().Started;
}
