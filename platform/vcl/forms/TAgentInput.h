#pragma once
// What the user's mouse and keyboard do, for the test agent. Events enter where the window system's
// own events enter, so the toolkit treats them as it treats the user's: the child under the point
// takes the mouse, a pressed button keeps it until its release and stays held in every move, two
// quick clicks make a double click, a right press opens the context menu, keys go to the focused
// control through the shortcuts. The events wait in a queue and are handled one at a time, each in
// its own turn of the event loop, so that a click that opens a modal dialog lets the next events
// reach that dialog.
//
// The work of an event goes on after its handler has run: the server calls it makes (the window
// thread waits for them with the event loop turning) and what it posts (a board's reload). The
// input is settled once every event has been handled and the work of each has come back to the
// event loop with no wait under way and nothing it posted left to run, or when that work waits for
// the user: a modal window or a menu it opened shows (not the window of a server call's wait), or
// the window of a form's own modal loop (TForm::SetModal). An event whose turn comes while a
// server call's wait would drop it waits for the end of that wait.
#include "vcl/rtl/VclString.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

class QObject;
class QWidget;
class TControl;
class TWinControl;

// The widget of a control's client area, where its input and its children's places are measured:
// a form's client area below its menu bar, else the control's own widget.
QWidget* ClientAreaOf(const TControl& prmControl);

class TAgentInput
{
public:
    TAgentInput();
    ~TAgentInput();
    TAgentInput(const TAgentInput&) = delete;
    TAgentInput& operator=(const TAgentInput&) = delete;

    // Queues one event of the request language (AgentProtocol MsgInput) at a point of the
    // control's client area; false with the reason when the event is unknown or the control cannot
    // take input now.
    bool Queue(TWinControl& prmControl, int prmX, int prmY, const std::string& prmEvent, String& prmError);
    // Whether a press at a point of the control's client area reaches the control, as the user's
    // would: the point lies inside the client area and on the screen, no other window lies over
    // it, and no modal window holds the control's window back. False with the reason.
    static bool Reaches(const TWinControl& prmControl, int prmX, int prmY, String& prmError);
    // Opens the submenus of a caption path ("File|Change line balance...") one after the other and
    // queues the click on its last item: of the window's main menu, or of the popup menu that is
    // showing when prmWindow is nullptr. False with the reason when an item is missing, hidden or
    // disabled, or a submenu does not open.
    bool ChooseMenuItem(TWinControl* prmWindow, const String& prmPath, String& prmAnswer);

    // Events are waiting to be handled.
    bool Pending() const { return !queue_.empty(); }
    // Nothing waits and the work of the events handled is done, or waits for the user (above).
    bool Settled() const;
    // Called when a request held back may be answered now: the input may have become settled, or
    // a window showed (a server call's wait window among them).
    std::function<void()> OnIdle;

private:
    // The events being handled, the innermost last, each with the modal window and the menu that
    // showed when it began; the first entry stands for the event loop outside them all. Settled:
    // the work of the events handled directly inside it is done.
    struct TLevel
    {
        QPointer<QWidget> Modal;
        QPointer<QWidget> Popup;
        bool Settled = true;
    };

    void Append(std::function<void()> prmStep);
    void HandleNext();
    // Once the event loop turns with no wait under way and what was posted before has run.
    void SettleLater();
    // A window shows while an event is being handled: it may be one that waits for the user.
    void WindowShown();
    bool WaitsForUser(const TLevel& prmLevel) const;

    std::deque<std::function<void()>> queue_;
    bool posted_ = false;
    std::vector<TLevel> levels_{TLevel()};
    // Grows whenever an event begins or ends: a settling posted before is out of date.
    unsigned generation_ = 0;
    // The receiver of the posted turns and the watcher of windows shown: they go with the object.
    std::unique_ptr<QObject> context_;
    // Goes with the object: a settling posted through the application after it is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
