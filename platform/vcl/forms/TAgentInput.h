#pragma once
// What the user's mouse and keyboard do, for the test agent. Events enter where the window system's
// own events enter, so the toolkit treats them as it treats the user's: the child under the point
// takes the mouse, a pressed button keeps it until its release and stays held in every move, two
// quick clicks make a double click, a right press opens the context menu, keys go to the focused
// control through the shortcuts. The events wait in a queue and are handled one at a time, each in
// its own turn of the event loop, so that a click that opens a modal dialog lets the next events
// reach that dialog.
#include "vcl/rtl/VclString.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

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
    // Called when the queue has become empty.
    std::function<void()> OnIdle;

private:
    void Append(std::function<void()> prmStep);
    void HandleNext();

    std::deque<std::function<void()>> queue_;
    bool posted_ = false;
    // The receiver of the posted turns: they go with the object.
    std::unique_ptr<QObject> context_;
};
