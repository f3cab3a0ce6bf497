#include "vcl/forms/TApplication.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TActionList.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TForm.h"
#include "vcl/forms/TScreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <cstdio>

TApplication* Application = nullptr;

namespace
{
// Messages pass here once, at the control they are for, before any widget sees them: shortcuts of
// the form's menus and actions, the dialog keys, and OnMessage. Every message but the idle tick's
// own arms the idle tick.
class VclQApplication : public QApplication
{
public:
    VclQApplication(int& prmArgc, char** prmArgv) : QApplication(prmArgc, prmArgv) {}

    QTimer* IdleTick = nullptr;

    bool notify(QObject* prmReceiver, QEvent* prmEvent) override
    {
        if (IdleTick != nullptr && prmReceiver != IdleTick && !IdleTick->isActive())
        {
            IdleTick->start();
        }
        if (Application != nullptr && prmReceiver->isWidgetType())
        {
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
        if (key == 0 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
        {
            return false;
        }
        bool handled = false;
        Application->Dispatch(
            [&]
            {
                handled = form->IsShortCut(ShortCut(key, ShiftFromQt(prmEvent->modifiers())));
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
        return Application->FilterMessage(message);
    }
};
} // namespace

struct TApplicationImpl
{
    std::unique_ptr<QApplication> OwnApplication;
    QTimer IdleTick;
};

TApplication::TApplication(int& prmArgc, char** prmArgv)
    : TComponent(nullptr), impl_(std::make_unique<TApplicationImpl>())
{
    if (Application != nullptr)
    {
        throw Exception(L"The application exists already");
    }
    if (QCoreApplication::instance() == nullptr)
    {
        impl_->OwnApplication = std::make_unique<VclQApplication>(prmArgc, prmArgv);
    }
    Application = this;
    Screen = new TScreen(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &impl_->IdleTick,
                     [this](Qt::ApplicationState prmState)
                     {
                         if (prmState != Qt::ApplicationActive && OnDeactivate)
                         {
                             Dispatch([this] { OnDeactivate(this); });
                         }
                     });
    QObject::connect(&impl_->IdleTick, &QTimer::timeout, &impl_->IdleTick,
                     [this] { Dispatch([this] { UpdateActions(); }); });
    impl_->IdleTick.setInterval(100);
    // Once after something happened, as the platform updates actions when its queue runs empty: a
    // program nobody touches does not wake for them. Under a toolkit application of another's, at
    // a steady pace.
    if (impl_->OwnApplication != nullptr)
    {
        impl_->IdleTick.setSingleShot(true);
        static_cast<VclQApplication*>(impl_->OwnApplication.get())->IdleTick = &impl_->IdleTick;
    }
    impl_->IdleTick.start();
}

TApplication::~TApplication()
{
    impl_->IdleTick.stop();
    if (impl_->OwnApplication != nullptr)
    {
        static_cast<VclQApplication*>(impl_->OwnApplication.get())->IdleTick = nullptr;
    }
    // Forms and components go while the toolkit is still there.
    while (Screen != nullptr && Screen->FormCount() > 0)
    {
        delete Screen->Forms(Screen->FormCount() - 1);
    }
    while (ComponentCount() > 0)
    {
        delete Components(ComponentCount() - 1);
    }
    Application = nullptr;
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
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::Post(std::function<void()> prmCall)
{
    QMetaObject::invokeMethod(
        qApp, [this, call = std::move(prmCall)] { Dispatch(call); }, Qt::QueuedConnection);
}

void TApplication::Dispatch(const std::function<void()>& prmCall) noexcept
{
    try
    {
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
    const std::vector<TActionList*> lists = TActionList::All();
    for (TActionList* list : lists)
    {
        list->UpdateActions();
    }
}

bool TApplication::FilterMessage(TMsg& prmMessage)
{
    bool handled = false;
    Dispatch([&] { OnMessage(prmMessage, handled); });
    return handled;
}

void VclDispatch(const std::function<void()>& prmCall) noexcept
{
    if (Application != nullptr)
    {
        Application->Dispatch(prmCall);
        return;
    }
    try
    {
        prmCall();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "unknown exception\n");
    }
}
