#include "vcl/forms/TAgentInput.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtMenus.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TWinControl.h"
#include "vcl/controls/WindowStack.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TForm.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/NumberText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

#include <vector>

// The toolkit's entries for window-system input (its own test library enters there too): the event
// is handled as one from the window system, at once.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace
{
// A submenu opens on a short timer after its item is pressed; a loaded machine may take its time.
constexpr int SubmenuWaitMs = 10000;

// The one pointer of the program, as the user's: the buttons it holds, and the time of its events.
struct TPointerState
{
    Qt::MouseButtons Held;
    int Clock = 0;
};

TPointerState& Pointer()
{
    static TPointerState state;
    return state;
}

// Where a click starts: far enough from the last one that the toolkit never joins the two into a
// double click, however fast the tool sends them.
int ClickGap()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
}

void SendMouse(QWidget* prmWidget, QPoint prmLocal, QEvent::Type prmType, Qt::MouseButton prmButton,
               int prmAdvance)
{
    // The button goes up even where its window has gone meanwhile, so that it is not held forever.
    TPointerState& pointer = Pointer();
    if (prmType == QEvent::MouseButtonPress)
    {
        pointer.Held |= prmButton;
    }
    else if (prmType == QEvent::MouseButtonRelease)
    {
        pointer.Held &= ~Qt::MouseButtons(prmButton);
    }
    pointer.Clock += prmAdvance;
    QWidget* top = prmWidget != nullptr ? prmWidget->window() : nullptr;
    QWindow* window = top != nullptr ? top->windowHandle() : nullptr;
    if (window == nullptr)
    {
        return;
    }
    // A press activates its window, which comes to the front, as a desktop does it for the user's.
    if (prmType == QEvent::MouseButtonPress && !top->isActiveWindow() && top->windowType() != Qt::Popup)
    {
        top->activateWindow();
    }
    const QPoint inWindow = prmWidget->mapTo(top, prmLocal);
    qt_handleMouseEvent(window, QPointF(inWindow), QPointF(window->mapToGlobal(inWindow)), pointer.Held,
                        prmType == QEvent::MouseMove ? Qt::NoButton : prmButton, prmType,
                        QGuiApplication::keyboardModifiers(), pointer.Clock);
}

void SendKey(QWidget* prmWidget, QEvent::Type prmType, QKeyCombination prmKey, const QString& prmText)
{
    QWidget* top = prmWidget != nullptr ? prmWidget->window() : nullptr;
    QWindow* window = top != nullptr ? top->windowHandle() : nullptr;
    if (window != nullptr)
    {
        qt_handleKeyEvent(window, prmType, prmKey.key(), prmKey.keyboardModifiers(), prmText, false, 1);
    }
}

// A key of its portable name, with its modifiers ("Ctrl+F", "Return", "F5"); false for a text that
// names none. One character is typed rather than pressed, so that its case stays.
bool KeyOfName(const std::string& prmName, QKeyCombination& prmKey)
{
    if (prmName.size() < 2)
    {
        return false;
    }
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(prmName), QKeySequence::PortableText);
    if (sequence.count() != 1)
    {
        return false;
    }
    prmKey = sequence[0];
    return prmKey.key() != Qt::Key_unknown && prmKey.key() != 0;
}

// The text a key types, for the keys that type one.
QString TextOfKey(QKeyCombination prmKey)
{
    const int key = prmKey.key();
    if ((prmKey.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
    {
        return QString();
    }
    switch (key)
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        break;
    }
    return QString();
}

String Unmarked(const String& prmCaption)
{
    return StripAccelerator(prmCaption);
}

std::vector<String> SplitPath(const String& prmPath)
{
    std::vector<String> steps;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t bar = prmPath.find(L'|', start);
        steps.push_back(prmPath.substr(start, bar == String::npos ? String::npos : bar - start));
        if (bar == String::npos)
        {
            return steps;
        }
        start = bar + 1;
    }
}

// The first visible item of that caption (ignoring "&" marks and case).
TMenuItem* VisibleItem(const TMenuItem& prmLevel, const String& prmCaption)
{
    for (int i = 0; i < prmLevel.Count(); ++i)
    {
        TMenuItem* item = prmLevel.Items(i);
        if (item->Visible() && !item->IsLine() &&
            AnsiSameText(Unmarked(item->Caption()), Unmarked(prmCaption)))
        {
            return item;
        }
    }
    return nullptr;
}

String VisibleCaptions(const TMenuItem& prmLevel)
{
    String captions;
    for (int i = 0; i < prmLevel.Count(); ++i)
    {
        const TMenuItem* item = prmLevel.Items(i);
        if (item->Visible() && !item->IsLine())
        {
            captions += (captions.empty() ? L"" : L"; ") + Unmarked(item->Caption());
        }
    }
    return captions;
}

QRect ActionRect(QWidget* prmContainer, QAction* prmAction)
{
    if (auto* bar = qobject_cast<QMenuBar*>(prmContainer))
    {
        return bar->actionGeometry(prmAction);
    }
    if (auto* menu = qobject_cast<QMenu*>(prmContainer))
    {
        return menu->actionGeometry(prmAction);
    }
    return QRect();
}

void CollectPopups(const TComponent& prmOwner, std::vector<TPopupMenu*>& prmPopups)
{
    for (int i = 0; i < prmOwner.ComponentCount(); ++i)
    {
        TComponent* component = prmOwner.Components(i);
        if (auto* popup = dynamic_cast<TPopupMenu*>(component))
        {
            prmPopups.push_back(popup);
        }
        CollectPopups(*component, prmPopups);
    }
}

TPopupMenu* ShowingPopup()
{
    std::vector<TPopupMenu*> popups;
    for (int i = 0; Screen != nullptr && i < Screen->FormCount(); ++i)
    {
        CollectPopups(*Screen->Forms(i), popups);
    }
    for (TPopupMenu* popup : popups)
    {
        if (popup->IsShowing())
        {
            return popup;
        }
    }
    return nullptr;
}

// Handles events until the condition holds; false when it still does not after the wait.
bool WaitFor(const std::function<bool()>& prmCondition)
{
    QElapsedTimer waited;
    waited.start();
    while (!prmCondition())
    {
        if (waited.elapsed() > SubmenuWaitMs)
        {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

String NameOf(const TControl& prmControl)
{
    return prmControl.Name().empty() ? prmControl.ClassName() : prmControl.Name();
}

String PointText(QPoint prmPoint)
{
    return IntToStr(prmPoint.x()) + L", " + IntToStr(prmPoint.y());
}

// A window as the list names it, by class, caption and handle; one of the toolkit's own by what it is.
String WindowText(const QWidget& prmWindow)
{
    if (const auto* control = dynamic_cast<const TWinControl*>(ControlFromWidget(&prmWindow)))
    {
        return L"the window " + control->ClassName() + L" \"" + control->Caption() + L"\" (handle " +
               IntToStr(control->Handle()) + L")";
    }
    if (qobject_cast<const QMenu*>(&prmWindow) != nullptr)
    {
        return L"a menu";
    }
    return L"the window " + Utf8ToString(prmWindow.metaObject()->className()) + L" \"" +
           prmWindow.windowTitle().toStdWString() + L"\"";
}

// The window that holds the others back for the user's answer: the window system's modal window,
// else a form that runs a modal loop of its own and shows its window now (one that shows it only
// while it needs the user).
QWidget* ShowingModalWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
    {
        return modal;
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        const auto* form = dynamic_cast<const TForm*>(ControlFromWidget(widget));
        if (form != nullptr && form->IsModal() && widget->isVisible() && ControlWidget(*form) == widget)
        {
            return widget;
        }
    }
    return nullptr;
}

// Why input at a point of the client area would not reach the control's window: it lies under
// another window, outside every window, or a modal window holds the control's window back. Empty
// when it reaches it.
String CoverOf(const TWinControl& prmControl, const QWidget& prmClient, QPoint prmLocal)
{
    const QWidget* window = prmClient.window();
    const QWidget* modal = ModalWindowBlocking(*window);
    if (modal == nullptr && !window->isEnabled())
    {
        // A form's own modal loop disables the windows it holds back.
        const QWidget* own = ShowingModalWindow();
        modal = own != window ? own : nullptr;
    }
    if (modal != nullptr)
    {
        return L"The window of " + NameOf(prmControl) + L" waits for " + WindowText(*modal) +
               L", which is modal";
    }
    const QPoint global = prmClient.mapToGlobal(prmLocal);
    const QWidget* top = TopWindowAt(global);
    if (top == nullptr)
    {
        return L"The point " + PointText(prmLocal) + L" of " + NameOf(prmControl) +
               L" lies outside its window";
    }
    if (top != window)
    {
        return L"The point " + PointText(prmLocal) + L" of " + NameOf(prmControl) + L" lies under " +
               WindowText(*top);
    }
    return String();
}

// Closes what a walk that failed has opened, as the user's Esc would.
void CloseMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
    {
        popup->close();
    }
}
} // namespace

QWidget* ClientAreaOf(const TControl& prmControl)
{
    QWidget* container = prmControl.Impl().Container;
    return container != nullptr ? container : ControlWidget(prmControl);
}

namespace
{
// Tells its owner of every window shown anywhere in the program.
class TShowWatch : public QObject
{
public:
    explicit TShowWatch(std::function<void()> prmShown) : shown_(std::move(prmShown))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* prmWatched, QEvent* prmEvent) override
    {
        if (prmEvent->type() == QEvent::Show && prmWatched->isWidgetType() &&
            static_cast<QWidget*>(prmWatched)->isWindow())
        {
            shown_();
        }
        return false;
    }

private:
    std::function<void()> shown_;
};
} // namespace

TAgentInput::TAgentInput() : context_(std::make_unique<TShowWatch>([this] { WindowShown(); })) {}

TAgentInput::~TAgentInput() = default;

namespace
{
// The control's client area when it shows, else nullptr and the reason.
QWidget* ShowingClientArea(const TWinControl& prmControl, String& prmError)
{
    QWidget* client = ClientAreaOf(prmControl);
    if (client == nullptr || client->window()->windowHandle() == nullptr || !prmControl.Showing())
    {
        prmError = L"The control " + prmControl.Name() + L" is not showing";
        return nullptr;
    }
    return client;
}
} // namespace

bool TAgentInput::Reaches(const TWinControl& prmControl, int prmX, int prmY, String& prmError)
{
    const QWidget* client = ShowingClientArea(prmControl, prmError);
    if (client == nullptr)
    {
        return false;
    }
    const QPoint local(prmX, prmY);
    if (!client->rect().contains(local))
    {
        prmError = L"The point " + PointText(local) + L" is outside " + NameOf(prmControl) + L" (" +
                   IntToStr(client->width()) + L" x " + IntToStr(client->height()) + L")";
        return false;
    }
    const QPoint global = client->mapToGlobal(local);
    if (QGuiApplication::screenAt(global) == nullptr)
    {
        const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
        prmError = L"The point " + PointText(local) + L" of " + NameOf(prmControl) +
                   L" lies off the screen (at " + PointText(global) + L"; the screen is " +
                   IntToStr(screen.width()) + L" x " + IntToStr(screen.height()) + L")";
        return false;
    }
    prmError = CoverOf(prmControl, *client, local);
    return prmError.empty();
}

bool TAgentInput::Queue(TWinControl& prmControl, int prmX, int prmY, const std::string& prmEvent,
                        String& prmError)
{
    QPointer<QWidget> widget = ShowingClientArea(prmControl, prmError);
    if (widget == nullptr)
    {
        return false;
    }
    const QPoint point(prmX, prmY);
    struct TMouse
    {
        const char* Name;
        QEvent::Type Type;
        Qt::MouseButton Button;
    };
    static const TMouse mice[] = {
        {"press", QEvent::MouseButtonPress, Qt::LeftButton},
        {"release", QEvent::MouseButtonRelease, Qt::LeftButton},
        {"move", QEvent::MouseMove, Qt::NoButton},
        {"rightpress", QEvent::MouseButtonPress, Qt::RightButton},
        {"rightrelease", QEvent::MouseButtonRelease, Qt::RightButton},
    };
    for (const TMouse& mouse : mice)
    {
        if (prmEvent == mouse.Name)
        {
            // A press starts where the user could press; the rest follows the pointer.
            if (mouse.Type == QEvent::MouseButtonPress && !Reaches(prmControl, prmX, prmY, prmError))
            {
                return false;
            }
            const int advance = mouse.Type == QEvent::MouseButtonPress ? ClickGap() : 1;
            Append([widget, point, mouse, advance]
                   { SendMouse(widget, point, mouse.Type, mouse.Button, advance); });
            return true;
        }
    }
    if (prmEvent == "dblclick")
    {
        if (!Reaches(prmControl, prmX, prmY, prmError))
        {
            return false;
        }
        int advance = ClickGap();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            Append([widget, point, type, advance]
                   { SendMouse(widget, point, type, Qt::LeftButton, advance); });
            advance = 1;
        }
        return true;
    }
    const bool key = prmEvent.rfind("key ", 0) == 0;
    const bool text = prmEvent.rfind("text ", 0) == 0;
    if (!key && !text)
    {
        prmError = L"Not an input event: " + Utf8ToString(prmEvent);
        return false;
    }
    // As the user's click into it would, the control takes the focus before its keys: so it must
    // show where the user could click.
    prmError = CoverOf(prmControl, *widget, widget->rect().center());
    if (!prmError.empty())
    {
        return false;
    }
    QPointer<QWidget> own = ControlWidget(prmControl);
    const bool window = own != nullptr && own->isWindow();
    Append(
        [own, window]
        {
            if (own == nullptr)
            {
                return;
            }
            own->window()->activateWindow();
            if (!window)
            {
                own->setFocus(Qt::MouseFocusReason);
            }
        });
    const std::string argument = prmEvent.substr(key ? 4 : 5);
    QKeyCombination combination;
    if (key && KeyOfName(argument, combination))
    {
        const QString typed = TextOfKey(combination);
        Append([own, combination, typed] { SendKey(own, QEvent::KeyPress, combination, typed); });
        Append([own, combination, typed] { SendKey(own, QEvent::KeyRelease, combination, typed); });
        return true;
    }
    for (const QChar ch : QString::fromStdString(argument))
    {
        const QKeyCombination typed(Qt::NoModifier, static_cast<Qt::Key>(ch.toUpper().unicode()));
        const QString one(ch);
        Append([own, typed, one] { SendKey(own, QEvent::KeyPress, typed, one); });
        Append([own, typed, one] { SendKey(own, QEvent::KeyRelease, typed, one); });
    }
    return true;
}

bool TAgentInput::ChooseMenuItem(TWinControl* prmWindow, const String& prmPath, String& prmAnswer)
{
    const TMenuItem* level = nullptr;
    QPointer<QWidget> container;
    String menuName;
    if (prmWindow != nullptr)
    {
        auto* form = dynamic_cast<TForm*>(prmWindow);
        if (form == nullptr || form->Menu() == nullptr)
        {
            prmAnswer = L"The window " + prmWindow->Name() + L" has no main menu";
            return false;
        }
        level = form->Menu()->Items();
        menuName = form->Menu()->Name();
    }
    else
    {
        TPopupMenu* popup = ShowingPopup();
        if (popup == nullptr)
        {
            prmAnswer = L"No popup menu is showing";
            return false;
        }
        level = popup->Items();
        menuName = popup->Name();
    }
    container = level->Impl().Container.data();
    if (container == nullptr || !container->isVisible())
    {
        prmAnswer = L"The menu " + menuName + L" is not showing";
        return false;
    }
    const std::vector<String> steps = SplitPath(prmPath);
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        TMenuItem* item = VisibleItem(*level, steps[i]);
        if (item == nullptr)
        {
            prmAnswer = L"No item \"" + steps[i] + L"\" in " + menuName + L" (its items: " +
                        VisibleCaptions(*level) + L")";
            CloseMenus();
            return false;
        }
        if (!item->Enabled())
        {
            prmAnswer = L"The item \"" + steps[i] + L"\" of " + menuName + L" is disabled";
            CloseMenus();
            return false;
        }
        const QRect place = ActionRect(container, item->Impl().Action.data());
        if (place.isEmpty())
        {
            prmAnswer = L"The item \"" + steps[i] + L"\" of " + menuName + L" is not shown";
            CloseMenus();
            return false;
        }
        const bool last = i + 1 == steps.size();
        if (last != (item->Count() == 0))
        {
            prmAnswer = L"The item \"" + steps[i] + L"\" of " + menuName +
                        (last ? L" opens a submenu; name one of its items" : L" has no submenu");
            CloseMenus();
            return false;
        }
        const QPoint centre = place.center();
        if (last)
        {
            // Clicked once the answer is out: its dialog may run for as long as the user takes.
            Append([container, centre]
                   { SendMouse(container, centre, QEvent::MouseButtonPress, Qt::LeftButton, ClickGap()); });
            Append([container, centre]
                   { SendMouse(container, centre, QEvent::MouseButtonRelease, Qt::LeftButton, 1); });
            prmAnswer = L"Chose " + prmPath;
            return true;
        }
        SendMouse(container, centre, QEvent::MouseButtonPress, Qt::LeftButton, ClickGap());
        SendMouse(container, centre, QEvent::MouseButtonRelease, Qt::LeftButton, 1);
        QPointer<QWidget> submenu = item->Impl().Container.data();
        if (!WaitFor([submenu] { return submenu != nullptr && submenu->isVisible(); }))
        {
            prmAnswer = L"The submenu of \"" + steps[i] + L"\" did not open";
            CloseMenus();
            return false;
        }
        level = item;
        container = submenu;
        menuName = Unmarked(item->Caption());
    }
    return false;
}

void TAgentInput::Append(std::function<void()> prmStep)
{
    queue_.push_back(std::move(prmStep));
    if (!posted_)
    {
        posted_ = true;
        QMetaObject::invokeMethod(
            context_.get(), [this] { HandleNext(); }, Qt::QueuedConnection);
    }
}

void TAgentInput::HandleNext()
{
    posted_ = false;
    if (queue_.empty())
    {
        return;
    }
    if (Application != nullptr && Application->HoldsInput())
    {
        // A server call's wait would drop the event (a window that waits for the user polls the
        // server now and then): it goes once the wait is over.
        posted_ = true;
        Application->Post(
            [this, alive = std::weak_ptr<bool>(alive_)]
            {
                if (!alive.expired())
                {
                    HandleNext();
                }
            });
        return;
    }
    std::function<void()> step = std::move(queue_.front());
    queue_.pop_front();
    if (!queue_.empty())
    {
        // Posted before the step runs: a modal loop it opens handles the rest.
        posted_ = true;
        QMetaObject::invokeMethod(
            context_.get(), [this] { HandleNext(); }, Qt::QueuedConnection);
    }
    levels_.back().Settled = false;
    {
        // The step's level, also when it throws.
        struct TStepLevel
        {
            TAgentInput& Input;
            explicit TStepLevel(TAgentInput& prmInput) : Input(prmInput)
            {
                Input.levels_.push_back(
                    TLevel{ShowingModalWindow(), QApplication::activePopupWidget(), true});
                ++Input.generation_;
            }
            ~TStepLevel()
            {
                Input.levels_.pop_back();
                ++Input.generation_;
            }
        } level(*this);
        step();
    }
    if (queue_.empty())
    {
        SettleLater();
    }
}

bool TAgentInput::Settled() const
{
    return queue_.empty() && levels_.back().Settled && (levels_.size() == 1 || WaitsForUser(levels_.back()));
}

bool TAgentInput::WaitsForUser(const TLevel& prmLevel) const
{
    const QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr && popup != prmLevel.Popup)
    {
        return true;
    }
    // While a server call is out its wait window is the modal one; the work goes on behind it.
    const QWidget* modal = ShowingModalWindow();
    return modal != nullptr && modal != prmLevel.Modal && !(Application != nullptr && Application->Waiting());
}

void TAgentInput::SettleLater()
{
    const auto settle = [this, generation = generation_, depth = levels_.size()]
    {
        // An event that began or ended since has work of its own.
        if (generation != generation_ || depth != levels_.size() || !queue_.empty())
        {
            return;
        }
        levels_.back().Settled = true;
        if (OnIdle && Settled())
        {
            OnIdle();
        }
    };
    if (Application == nullptr)
    {
        settle();
        return;
    }
    // A posted call runs only once no wait is under way, after what the step posted before.
    Application->Post(
        [settle, alive = std::weak_ptr<bool>(alive_)]
        {
            if (!alive.expired())
            {
                settle();
            }
        });
}

void TAgentInput::WindowShown()
{
    if (!OnIdle)
    {
        return;
    }
    // Told once the window has become what it is (modal, a menu, a wait's window).
    QMetaObject::invokeMethod(
        context_.get(),
        [this]
        {
            if (OnIdle)
            {
                OnIdle();
            }
        },
        Qt::QueuedConnection);
}
