#pragma once
// Support for window tests: scripted message boxes, modal forms answered by class name, waiting
// with a deadline, simulated keys and clicks, windows saved as PNG artifacts, and a temporary
// PLANDECK_HOME.
#include "vcl/controls/TControl.h"
#include "vcl/forms/ScriptedDialogService.h"
#include "vcl/forms/TForm.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QImage;

// Puts a scripted message-box service in place for the scope.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ~ScopedScriptedDialogs();

    ScriptedDialogService& Service() { return *service_; }
    const std::vector<TMessageRequest>& Messages() const { return service_->Messages; }

private:
    ScriptedDialogService* service_; // owned by the dialog layer while the scope lasts
    std::unique_ptr<TDialogService> previous_;
};

// Answers modal forms by their class name: the handler fills the form and sets its modal result.
// A modal form of a class without a handler is recorded in Unexpected and cancelled.
class ModalHooks
{
public:
    ModalHooks();
    ModalHooks(const ModalHooks&) = delete;
    ModalHooks& operator=(const ModalHooks&) = delete;
    ~ModalHooks();

    void On(const String& prmClassName, std::function<void(TForm&)> prmHandler);
    std::vector<String> Unexpected;

private:
    std::map<String, std::function<void(TForm&)>> handlers_;
};

// Handles messages until the condition holds or the time is up; the condition's last answer.
bool WaitUntil(const std::function<bool()>& prmCondition,
               std::chrono::milliseconds prmTimeout = std::chrono::milliseconds(60000));

// A key press and release as the user types it, at the focused widget of the control's window
// (the window itself when nothing there has the focus). Letters, digits and Enter carry their text.
void SendKey(TControl& prmControl, WORD prmKey, TShiftState prmShift = {});
// A left click (press and release) at a point of the control's client area, with the keys held.
void ClickAt(TControl& prmControl, int prmX, int prmY, TShiftState prmShift = {});
// A left-button press alone.
void PressAt(TControl& prmControl, int prmX, int prmY);
// A right click's context-menu request at a point of the control's client area, as the mouse
// makes it (its point is the click's, wherever the cursor is now).
void ContextMenuAt(TControl& prmControl, int prmX, int prmY);
// With the left button held since a press on prmGrabber, which keeps the mouse as the toolkit's
// grab does: a move to, or the release at, a point of prmOver's client area.
void MoveHeldTo(TControl& prmGrabber, TControl& prmOver, int prmX, int prmY);
void ReleaseHeldAt(TControl& prmGrabber, TControl& prmOver, int prmX, int prmY);

// Counts the paint events of every widget of the application while it lasts, by the control each
// one draws ("Parent/Name", the class name for a control without a name).
class PaintCounter
{
public:
    PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    ~PaintCounter();

    int Total() const;
    int Of(const TControl& prmControl) const;
    const std::map<std::string, int>& Counts() const { return counts_; }
    // "name: count" of every control that painted, for failure messages.
    std::string Summary() const;
    void Reset() { counts_.clear(); }
    // The name a control's paints are counted under.
    static std::string NameOf(const TControl& prmControl);

private:
    class Filter;
    std::map<std::string, int> counts_;
    std::unique_ptr<Filter> filter_;
};

// The names of the window's visible speed buttons that would draw nothing: neither caption nor
// glyph.
std::vector<String> FacelessSpeedButtons(const TComponent& prmWindow);
// Those of the names that no control of the window (at any depth) and no component it owns (menus
// and their items among them) carries: what a test tool would not find by name.
std::vector<String> UnnamedOf(const TWinControl& prmWindow, const std::vector<String>& prmNames);

// The width the control's caption takes as a status pane draws it: in its font, with a margin of 3
// pixels on either side.
int CaptionWidth(const TControl& prmControl);

// The control's window as it is drawn now, saved under the build's artifacts folder; the path.
std::string GrabToArtifactPng(TControl& prmControl, const std::string& prmFileName);
// The same at a path of the caller's; its folder is made when missing.
std::string GrabToPng(TControl& prmControl, const std::string& prmPath);

// The pixels of a picture that are clearly of the colour, anti-aliased text's included.
int PixelsNear(const QImage& prmPicture, TColor prmColour);

// A fresh PLANDECK_HOME for the scope; the previous one is restored and the folder removed.
class TemporaryPlandeckHome
{
public:
    TemporaryPlandeckHome();
    TemporaryPlandeckHome(const TemporaryPlandeckHome&) = delete;
    TemporaryPlandeckHome& operator=(const TemporaryPlandeckHome&) = delete;
    ~TemporaryPlandeckHome();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::string previous_;
    bool hadPrevious_ = false;
    std::filesystem::path path_;
};
