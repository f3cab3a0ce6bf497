/*
 * Runs the toolkit application under the VCL model. VclQApplication::notify sees every widget
 * event first and decides whether a wait holds it back, whether a key press becomes a form
 * shortcut or dialog key, and whether a left press goes to OnMessage. IdleStep posts a
 * lowest-priority event after any other activity, and that event runs UpdateActions. TApplication
 * keeps a stack of waits: while it is non-empty, posted calls are set aside, and the last EndWait
 * re-posts them in order and re-arms the idle step. Dispatch is the one exception boundary for
 * every call into client code.
 */
#include "vcl/forms/TApplication.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/WindowStack.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TForm.h"
#include "vcl/forms/TQueuedCall.h"
#include "vcl/forms/TScreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

#include <cstdio>

// The constructor sets this and the destructor clears it; notify and the queued lambdas read it.
TApplication* Application = nullptr;

namespace
{
// Messages pass here once, at the control they are for, before any widget sees them: shortcuts of
// the form's menus and actions, the dialog keys, and OnMessage.
class VclQApplication : public QApplication
{
public:
    VclQApplication(int& prmArgc, char** prmArgv) : QApplication(prmArgc, prmArgv) {}

    bool notify(QObject* prmReceiver, QEvent* prmEvent) override
    {
        // HeldByWait casts the receiver to QWidget, so only widget receivers are passed to it.
        if (Application != nullptr && prmReceiver->isWidgetType())
        {
            // Returning true marks the event handled, so no widget receives it.
            if (Application->HeldByWait(prmReceiver, prmEvent))
            {
                return true;
            }
            if (prmEvent->type() == QEvent::KeyPress && Key(prmReceiver, static_cast<QKeyEvent*>(prmEvent)))
            {
                return true;
            }
            if (prmEvent->type() == QEvent::MouseButtonPress &&
                static_cast<QMouseEvent*>(prmEvent)->button() == Qt::LeftButton &&
                LeftButtonDown(prmReceiver, static_cast<QMouseEvent*>(prmEvent)))
            {
                return true;
            }
        }
        return QApplication::notify(prmReceiver, prmEvent);
    }

private:
    static bool Key(QObject* prmReceiver, QKeyEvent* prmEvent)
    {
        TForm* form = GetParentForm(ControlFromWidget(prmReceiver));
        if (form == nullptr)
        {
            return false;
        }
        const WORD key = VirtualKeyFromQt(prmEvent->key());
        // A modifier pressed alone goes on to the widgets and never becomes a shortcut.
        if (key == 0 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
        {
            return false;
        }
        bool handled = false;
        // Shortcut and dialog-key handlers run inside the exception boundary; if they throw,
        // handled stays false and the key goes on to the widget.
        Application->Dispatch(
            [&]
            {
                handled = form->IsShortCut(ShortCut(key, ShiftFromQt(prmEvent->modifiers())));
                // Dialog keys apply only without modifiers: Ctrl+Enter is tried only as a
                // shortcut.
                if (!handled && prmEvent->modifiers() == Qt::NoModifier)
                {
                    handled = form->DialogKey(key);
                }
            });
        return handled;
    }

    static bool LeftButtonDown(QObject* prmReceiver, QMouseEvent* prmEvent)
    {
        if (!Application->OnMessage)
        {
            return false;
        }
        TMsg message;
        message.Kind = msgLeftButtonDown;
        // Handle comes from the nearest windowed control up the parent chain and stays 0 when
        // there is none.
        for (TControl* c = ControlFromWidget(prmReceiver); c != nullptr; c = c->Parent())
        {
            if (auto* windowed = dynamic_cast<TWinControl*>(c))
            {
                message.Handle = windowed->Handle();
                break;
            }
        }
        const QPoint global = prmEvent->globalPosition().toPoint();
        message.ScreenPoint = Point(global.x(), global.y());
        // If OnMessage sets Handled, the press is swallowed.
        return Application->FilterMessage(message);
    }
};

// The idle step: once after anything happened, when the queue has run empty (a posted message of
// the lowest priority comes after every other), as the platform does its idle work. So a program
// nobody touches never wakes for it. What the step itself causes, and paints, which change no
// action, do not ask for it again.
class IdleStep : public QObject
{
public:
    explicit IdleStep(std::function<void()> prmRun) : run_(std::move(prmRun))
    {
        // A filter on the application object sees the events of every object, so any activity can
        // arm the step.
        QCoreApplication::instance()->installEventFilter(this);
        Arm();
    }

    void Arm()
    {
        // pending_ allows at most one queued step at a time, and running_ keeps events caused by
        // the step itself from arming another.
        if (!pending_ && !running_)
        {
            pending_ = true;
            QCoreApplication::postEvent(this, new QEvent(StepType()), Qt::LowEventPriority);
        }
    }

protected:
    bool eventFilter(QObject* prmReceiver, QEvent* prmEvent) override
    {
        const QEvent::Type type = prmEvent->type();
        // Without these exclusions the step's own event would arm the next one, and the step would
        // loop forever.
        if (prmReceiver != this && type != QEvent::Paint && type != QEvent::UpdateRequest)
        {
            Arm();
        }
        return false;
    }

    bool event(QEvent* prmEvent) override
    {
        if (prmEvent->type() != StepType())
        {
            return QObject::event(prmEvent);
        }
        pending_ = false;
        running_ = true;
        run_();
        running_ = false;
        return true;
    }

private:
    static QEvent::Type StepType()
    {
        // The type is registered once per process and reused.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::function<void()> run_;
    bool pending_ = false;
    bool running_ = false;
};
} // namespace

// One wait of the window thread: the modal window that showed when it began, and its own form.
struct TWait
{
    QPointer<QWidget> ModalAtStart;
    QPointer<QWidget> Form;
};

struct TApplicationImpl
{
    std::unique_ptr<QApplication> OwnApplication;
    std::unique_ptr<IdleStep> Idle;
    // The back entry is the innermost wait, and it alone decides what is held.
    std::vector<TWait> Waits;
    // Posted while a wait was under way, in order.
    std::vector<std::function<void()>> Deferred;
};

TApplication::TApplication(int& prmArgc, char** prmArgv)
    : TComponent(nullptr), impl_(std::make_unique<TApplicationImpl>())
{
    if (Application != nullptr)
    {
        throw Exception(L"The application exists already");
    }
    // When a QCoreApplication already exists it is reused; VclQApplication, and with it the
    // filtering in notify, is only present when this constructor creates it.
    if (QCoreApplication::instance() == nullptr)
    {
        impl_->OwnApplication = std::make_unique<VclQApplication>(prmArgc, prmArgv);
    }
    Application = this;
    SetEventDispatcher([](const std::function<void()>& prmCall) noexcept { Application->Dispatch(prmCall); });
    Screen = new TScreen(this);
    TrackWindowStacking();
    // The actions are not updated while the window thread waits: the end of the wait asks for it.
    impl_->Idle = std::make_unique<IdleStep>(
        [this]
        {
            // A step that falls during a wait is dropped; EndWait re-arms it once the last wait
            // ends.
            if (impl_->Waits.empty())
            {
                Dispatch([this] { UpdateActions(); });
            }
        });
    // Idle is the context object, so the connection ends when Idle is destroyed, and the
    // destructor destroys Idle first.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, impl_->Idle.get(),
                     [this](Qt::ApplicationState prmState)
                     {
                         if (prmState != Qt::ApplicationActive && OnDeactivate)
                         {
                             // OnDeactivate is checked again when the call runs, since it may have
                             // been cleared while the call was queued.
                             const auto deactivate = [this]
                             {
                                 if (OnDeactivate)
                                 {
                                     OnDeactivate(this);
                                 }
                             };
                             // A wait may have begun inside a form's creation: the forms are told
                             // after it, with every one whole.
                             if (impl_->Waits.empty())
                             {
                                 Dispatch(deactivate);
                             }
                             else
                             {
                                 Post(deactivate);
                             }
                         }
                     });
}

TApplication::~TApplication()
{
    impl_->Idle.reset();
    // Forms and components go while the toolkit is still there.
    while (Screen != nullptr && Screen->FormCount() > 0)
    {
        // Each deletion must remove the form from Screen's list, or this loop never ends.
        delete Screen->Forms(Screen->FormCount() - 1);
    }
    while (ComponentCount() > 0)
    {
        delete Components(ComponentCount() - 1);
    }
    // Application is cleared before the toolkit application goes, so notify does no VCL work
    // during its teardown.
    Application = nullptr;
    SetEventDispatcher(nullptr);
    impl_->OwnApplication.reset();
}

void TApplication::Run()
{
    if (mainForm_ != nullptr)
    {
        mainForm_->Show();
    }
    while (!terminated_)
    {
        HandleMessage();
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    // The posted event wakes a HandleMessage blocked waiting for events, so Run sees the flag.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
}

void TApplication::ProcessMessages()
{
    // Events posted just before the call are delivered first, then everything pending is
    // processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::Post(std::function<void()> prmCall)
{
    QueueCall(qApp,
              [this, call = std::move(prmCall)]() mutable
              {
                  // The wait is checked when the call runs, not when it is posted, so a call
                  // posted before a wait but reached during one is also deferred.
                  if (!impl_->Waits.empty())
                  {
                      impl_->Deferred.push_back(std::move(call));
                      return;
                  }
                  Dispatch(call);
              });
}

void TApplication::Wake()
{
    // An empty call is enough to end a blocking wait for events.
    QueueCall(qApp, [] {});
}

void TApplication::BeginWait()
{
    // The modal window active at the start is recorded, so a modal window opened later can be told
    // apart from it.
    impl_->Waits.push_back(TWait{QApplication::activeModalWidget(), nullptr});
}

void TApplication::ShowWaitForm(TForm* prmForm)
{
    if (impl_->Waits.empty() || prmForm == nullptr)
    {
        return;
    }
    QWidget* widget = ControlWidget(*prmForm);
    impl_->Waits.back().Form = widget;
    // Above a modal dialog the wait may have begun from, which would otherwise block it.
    widget->setWindowModality(Qt::ApplicationModal);
    prmForm->Show();
}

void TApplication::EndWait()
{
    if (impl_->Waits.empty())
    {
        return;
    }
    impl_->Waits.pop_back();
    if (impl_->Waits.empty())
    {
        if (impl_->Idle != nullptr)
        {
            impl_->Idle->Arm();
        }
        // Deferred is emptied before the calls are re-posted, so the list is not changed while it
        // is being iterated. The calls run later from the queue in their original order.
        std::vector<std::function<void()>> deferred;
        deferred.swap(impl_->Deferred);
        for (std::function<void()>& call : deferred)
        {
            Post(std::move(call));
        }
    }
}

bool TApplication::Waiting() const
{
    return !impl_->Waits.empty();
}

bool TApplication::HoldsInput() const
{
    if (impl_->Waits.empty())
    {
        return false;
    }
    const TWait& wait = impl_->Waits.back();
    const QWidget* modal = QApplication::activeModalWidget();
    // Example: with the wait form visible, or a message box opened during the wait, this returns
    // false; with neither showing, it returns true.
    return !(wait.Form != nullptr && wait.Form->isVisible()) &&
           !(modal != nullptr && modal != wait.ModalAtStart);
}

QWidget* TApplication::ShowingWaitForm() const
{
    if (impl_->Waits.empty())
    {
        return nullptr;
    }
    QWidget* form = impl_->Waits.back().Form;
    return form != nullptr && form->isVisible() ? form : nullptr;
}

bool TApplication::HeldByWait(QObject* prmReceiver, QEvent* prmEvent) const
{
    if (impl_->Waits.empty())
    {
        return false;
    }
    switch (prmEvent->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        break;
    // Only a close that comes from the window system is held; a close the program asks for goes
    // through.
    case QEvent::Close:
        if (!prmEvent->spontaneous())
        {
            return false; // the program's own close
        }
        break;
    default:
        return false;
    }
    const QWidget* window = static_cast<QWidget*>(prmReceiver)->window();
    const TWait& wait = impl_->Waits.back();
    // Input for the wait's own form always passes.
    if (window == wait.Form)
    {
        return false;
    }
    // A modal window that opened during the wait (a message box) is answered as ever.
    const QWidget* modal = QApplication::activeModalWidget();
    // A message box opened during the wait is the active modal window and gets its input. The
    // dialog that was modal when the wait began stays held.
    return !(modal != nullptr && window == modal && modal != wait.ModalAtStart);
}

void TApplication::Dispatch(const std::function<void()>& prmCall) noexcept
{
    try
    {
        // Exception is caught before std::exception, so its message is passed on unchanged; any
        // other exception type gets a generic message.
        prmCall();
    }
    catch (const Exception& e)
    {
        HandleException(e);
    }
    catch (const std::exception& e)
    {
        HandleException(Exception(Utf8ToString(e.what())));
    }
    catch (...)
    {
        HandleException(Exception(L"Unknown exception"));
    }
}

void TApplication::HandleException(const Exception& prmException) noexcept
{
    try
    {
        if (OnException)
        {
            // The handler's signature takes a non-const pointer, although the exception is not
            // changed here.
            OnException(this, const_cast<Exception*>(&prmException));
        }
        else
        {
            ShowException(prmException);
        }
    }
    catch (const std::exception& e)
    {
        // The handler itself failed: the box shows it, and nothing more is tried.
        try
        {
            // If the handler throws, the box shows that error instead; if the box also fails, the
            // text goes to stderr.
            ShowException(Exception(Utf8ToString(e.what())));
        }
        catch (...)
        {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    catch (...)
    {
        std::fprintf(stderr, "unknown exception in the exception handler\n");
    }
}

void TApplication::ShowException(const Exception& prmException)
{
    String text = prmException.Message();
    // Only a last character above '.' gets a full stop: "Failed" becomes "Failed.", while text
    // ending in '.', '!' or ')' is left as it is.
    if (!text.empty() && text.back() > L'.')
    {
        text += L'.';
    }
    MessageBox(text, Title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& prmText, const String& prmCaption, int prmFlags)
{
    return ::MessageBox(prmText, prmCaption, prmFlags);
}

TTaskWindowList TApplication::DisableTaskWindows(TForm* prmExcept)
{
    TTaskWindowList list;
    for (int i = 0; i < Screen->FormCount(); ++i)
    {
        TForm* form = Screen->Forms(i);
        // Only forms that are visible and enabled are disabled and recorded, so EnableTaskWindows
        // re-enables just those.
        if (form != prmExcept && form->Visible() && form->Enabled())
        {
            form->SetEnabled(false);
            list.push_back(form);
        }
    }
    return list;
}

void TApplication::EnableTaskWindows(const TTaskWindowList& prmList)
{
    for (TForm* form : prmList)
    {
        // Forms destroyed since then are no longer on Screen and are skipped.
        if (Screen->IndexOfForm(form) >= 0)
        {
            form->SetEnabled(true);
        }
    }
}

void TApplication::CancelHint()
{
    QToolTip::hideText();
}

void TApplication::UpdateActions()
{
    // The lists are copied first, so lists created or destroyed during an update do not disturb
    // the loop.
    const std::vector<TActionList*> lists = TActionList::All();
    for (TActionList* list : lists)
    {
        list->UpdateActions();
    }
}

bool TApplication::FilterMessage(TMsg& prmMessage)
{
    bool handled = false;
    // If OnMessage throws, the boundary handles it and handled stays false, so the press goes on
    // to the widget.
    Dispatch([&] { OnMessage(prmMessage, handled); });
    return handled;
}
