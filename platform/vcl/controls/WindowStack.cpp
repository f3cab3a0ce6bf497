/*
 * Keeps its own bottom-to-top list of top-level windows and answers hit tests from it. An event
 * filter on the whole application moves a window to the top each time it is shown or activated.
 * TrackWindowStacking must run once qApp exists; until then the list stays empty and TopWindowAt
 * returns nullptr. TopWindowAt picks the last matching window of the highest layer, WidgetAt goes
 * down into that window, and ModalWindowBlocking decides whether the active modal window stands
 * between input and a window. Entries are QPointers, so a window that has been destroyed reads as
 * null and is dropped the next time PutOnTop runs.
 */
#include "vcl/controls/WindowStack.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Bottom first.
std::vector<QPointer<QWidget>>& Stack()
{
    static std::vector<QPointer<QWidget>> stack;
    return stack;
}

void PutOnTop(QWidget* prmWindow)
{
    std::vector<QPointer<QWidget>>& stack = Stack();
    // This drops the earlier entry of this window along with any dead ones, so each window is
    // listed once and the latest shown or activated is last.
    std::erase_if(stack, [prmWindow](const QPointer<QWidget>& w) { return w.isNull() || w == prmWindow; });
    stack.emplace_back(prmWindow);
}

class TStackWatcher : public QObject
{
public:
    bool eventFilter(QObject* prmObject, QEvent* prmEvent) override
    {
        // Only top-level windows count; a child widget's Show event leaves the stack alone.
        if ((prmEvent->type() == QEvent::Show || prmEvent->type() == QEvent::WindowActivate) &&
            prmObject->isWidgetType() && static_cast<QWidget*>(prmObject)->isWindow())
        {
            PutOnTop(static_cast<QWidget*>(prmObject));
        }
        // Returning false lets every event go on to its target unchanged.
        return false;
    }
};

bool TakesInput(const QWidget& prmWindow)
{
    return prmWindow.windowType() != Qt::ToolTip &&
           !prmWindow.windowFlags().testFlag(Qt::WindowTransparentForInput);
}

int Layer(const QWidget& prmWindow)
{
    // Popups are layer 2, stay-on-top windows layer 1 and all others layer 0.
    if (prmWindow.windowType() == Qt::Popup)
    {
        return 2;
    }
    return prmWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? 1 : 0;
}
} // namespace

void TrackWindowStacking()
{
    static std::unique_ptr<TStackWatcher> watcher;
    // The watcher is installed once. A call made before QApplication exists does nothing, and a
    // later call can still install it.
    if (watcher == nullptr && qApp != nullptr)
    {
        watcher = std::make_unique<TStackWatcher>();
        qApp->installEventFilter(watcher.get());
        // What shows already lies beneath what comes, in the order the toolkit has it.
        for (QWidget* window : QApplication::topLevelWidgets())
        {
            if (window->isVisible())
            {
                PutOnTop(window);
            }
        }
    }
}

QWidget* TopWindowAt(const QPoint& prmGlobal)
{
    QWidget* top = nullptr;
    for (const QPointer<QWidget>& window : Stack())
    {
        if (!window.isNull() && window->isVisible() && TakesInput(*window) &&
            window->frameGeometry().contains(prmGlobal) && (top == nullptr || Layer(*window) >= Layer(*top)))
        {
            top = window;
        }
    }
    return top;
}

QWidget* WidgetAt(const QPoint& prmGlobal)
{
    QWidget* window = TopWindowAt(prmGlobal);
    if (window == nullptr)
    {
        return nullptr;
    }
    QWidget* child = window->childAt(window->mapFromGlobal(prmGlobal));
    // childAt gives the deepest child under the point. On the frame or an empty part of the window
    // the window itself is the answer.
    return child != nullptr ? child : window;
}

QWidget* ModalWindowBlocking(const QWidget& prmWindow)
{
    QWidget* modal = QApplication::activeModalWidget();
    // Popups are never held back, even under a modal window.
    if (modal == nullptr || prmWindow.windowType() == Qt::Popup)
    {
        return nullptr;
    }
    // The modal window's own windows take input too.
    for (const QWidget* window = &prmWindow; window != nullptr; window = window->parentWidget())
    {
        if (window == modal)
        {
            return nullptr;
        }
    }
    return modal;
}
