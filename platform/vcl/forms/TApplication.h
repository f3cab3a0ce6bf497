#pragma once
// The application: title, main form, the run loop and its single steps, queued calls, and the
// exception boundary. Every call from the toolkit into client code goes through Dispatch, which
// hands an exception to OnException, or to the standard exception box when OnException is not set;
// no exception ever reaches the toolkit.
#include "vcl/controls/ControlTypes.h"
#include "vcl/controls/EventDispatch.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TComponent.h"

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class QWidget;
class TForm;
struct TApplicationImpl;

enum TMessageKind
{
    msgLeftButtonDown
};

// A message as OnMessage sees it, before the control it is for.
struct TMsg
{
    TMessageKind Kind = msgLeftButtonDown;
    int Handle = 0;     // the windowed control it is for, 0 when none
    TPoint ScreenPoint; // where the mouse is
};

using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
// The forms that DisableTaskWindows disabled.
using TTaskWindowList = std::vector<TForm*>;

class TApplication : public TComponent
{
    VCL_CLASS(TApplication, TComponent)

    // Starts the toolkit on the command line; one application per process.
    TApplication(int& prmArgc, char** prmArgv);
    ~TApplication() override;

    String Title;

    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* prmForm) { mainForm_ = prmForm; }
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T> void CreateForm(T*& prmReference)
    {
        prmReference = Forms::Create<T>(this);
        if (mainForm_ == nullptr)
        {
            mainForm_ = prmReference;
        }
    }

    // Shows the main form and handles messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every message waiting, then returns.
    void ProcessMessages();
    // Handles one message, waiting when there is none.
    void HandleMessage();
    // Runs prmCall from the message queue, inside the exception boundary; while a wait is under way
    // (BeginWait), once the last wait has ended.
    void Post(std::function<void()> prmCall);
    // Wakes a HandleMessage that waits for a message; from any thread.
    void Wake();

    // The window thread waits for the work of another thread (a server call) and handles messages
    // meanwhile, until EndWait: the windows go on painting, but the mouse and the keys reach no
    // window that was open when the wait began, no window closes at the window system's request,
    // and posted calls, OnDeactivate and the actions' idle update wait (a wait may begin inside a
    // form's creation). ShowWaitForm shows the form that speaks for the wait, above every other and
    // the one that takes input. Waits nest; the innermost holds.
    void BeginWait();
    void ShowWaitForm(TForm* prmForm);
    void EndWait();
    bool Waiting() const;
    // A wait is under way and the user's input could reach no window now: neither the wait's own
    // form nor a modal window opened during it shows.
    bool HoldsInput() const;
    // The window of the innermost wait's form while it shows, else nullptr.
    QWidget* ShowingWaitForm() const;

    // The exception boundary.
    void Dispatch(const std::function<void()>& prmCall) noexcept;
    void HandleException(const Exception& prmException) noexcept;
    // The standard exception box: the message, with a full stop added unless it ends in one.
    void ShowException(const Exception& prmException);
    int MessageBox(const String& prmText, const String& prmCaption, int prmFlags);

    // Disables every visible form but prmExcept; EnableTaskWindows enables them again.
    TTaskWindowList DisableTaskWindows(TForm* prmExcept);
    void EnableTaskWindows(const TTaskWindowList& prmList);
    void CancelHint();
    // The idle step: every action list decides its actions' state (once after anything happened,
    // when the queue has run empty).
    void UpdateActions();

    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TNotifyEvent OnDeactivate;

    // The toolkit's application calls these; not for client code.
    bool FilterMessage(TMsg& prmMessage);
    // Whether a wait holds the event back from its receiver.
    bool HeldByWait(QObject* prmReceiver, QEvent* prmEvent) const;

private:
    std::unique_ptr<TApplicationImpl> impl_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;
