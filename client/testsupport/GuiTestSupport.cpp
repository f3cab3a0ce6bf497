/*
 * Helpers for window tests that work on the toolkit widgets behind the controls. The scoped types
 * install something in the constructor and undo it in the destructor: the dialog service, the
 * modal hook, the paint filter and PLANDECK_HOME. Input helpers build Qt events and deliver them
 * with sendEvent, which runs the handlers before returning, so a test can check results right
 * after a click or key. Inspection helpers walk the control and ownership trees, grab pictures and
 * count pixels.
 */
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/TSpeedButton.h"

#include "vcl/controls/QtControls.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/rtl/VclString.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <cstdlib>
#include <set>
#include <stdexcept>

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto service = std::make_unique<ScriptedDialogService>();
    // The raw pointer is taken before ownership moves to the dialog layer, so Service and Messages
    // can still reach the scripted service.
    service_ = service.get();
    // SetDialogService returns the service it replaces; the destructor puts that one back.
    previous_ = SetDialogService(std::move(service));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    SetDialogService(std::move(previous_));
}

ModalHooks::ModalHooks()
{
    // One hook serves every form and captures this, so the ModalHooks object must outlive every
    // modal show of the test. Handlers are looked up only when a form goes modal, so On may be
    // called after construction.
    TForm::ModalHookForTesting() = [this](TForm& prmForm)
    {
        const auto found = handlers_.find(prmForm.ClassName());
        if (found == handlers_.end())
        {
            Unexpected.push_back(prmForm.ClassName());
            // Cancelling keeps an unexpected modal form from waiting for input no test gives.
            prmForm.SetModalResult(mrCancel);
            return;
        }
        found->second(prmForm);
    };
}

ModalHooks::~ModalHooks()
{
    TForm::ModalHookForTesting() = nullptr;
}

void ModalHooks::On(const String& prmClassName, std::function<void(TForm&)> prmHandler)
{
    // A second handler for the same class name replaces the first.
    handlers_[prmClassName] = std::move(prmHandler);
}

class PaintCounter::Filter : public QObject
{
public:
    explicit Filter(std::map<std::string, int>& prmCounts) : counts_(prmCounts) {}

protected:
    bool eventFilter(QObject* prmWatched, QEvent* prmEvent) override
    {
        // The filter is installed on the application, so it sees paint events of every widget.
        if (prmEvent->type() == QEvent::Paint)
        {
            // Widgets with no control behind them are counted under their Qt class name.
            const TControl* control = ControlFromWidget(prmWatched);
            ++counts_[control != nullptr ? PaintCounter::NameOf(*control)
                                         : prmWatched->metaObject()->className()];
        }
        // Returning false lets every paint go on; counting never stops drawing.
        return false;
    }

private:
    std::map<std::string, int>& counts_;
};

// The filter keeps a reference to counts_, which is declared first, so it is built before the
// filter and destroyed after it.
PaintCounter::PaintCounter() : filter_(std::make_unique<Filter>(counts_))
{
    qApp->installEventFilter(filter_.get());
}

PaintCounter::~PaintCounter()
{
    // Removed before filter_ is destroyed, so the application never calls a deleted filter.
    qApp->removeEventFilter(filter_.get());
}

int PaintCounter::Total() const
{
    int total = 0;
    for (const auto& [name, count] : counts_)
    {
        total += count;
    }
    return total;
}

std::string PaintCounter::NameOf(const TControl& prmControl)
{
    auto name = [](const TControl& prmOne)
    { return StringToUtf8(prmOne.Name().empty() ? prmOne.ClassName() : prmOne.Name()); };
    // Only one parent level is used: a control "Grid" on panel "Top" counts as "Top/Grid", and
    // same-named pairs share one count.
    return prmControl.Parent() != nullptr ? name(*prmControl.Parent()) + "/" + name(prmControl)
                                          : name(prmControl);
}

int PaintCounter::Of(const TControl& prmControl) const
{
    const auto found = counts_.find(NameOf(prmControl));
    // Zero for a control that never painted.
    return found != counts_.end() ? found->second : 0;
}

std::string PaintCounter::Summary() const
{
    std::string summary;
    for (const auto& [name, count] : counts_)
    {
        // The map keeps names sorted; counts {"A":2,"B":1} give "A: 2, B: 1".
        summary += (summary.empty() ? "" : ", ") + name + ": " + std::to_string(count);
    }
    return summary;
}

bool WaitUntil(const std::function<bool()>& prmCondition, std::chrono::milliseconds prmTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + prmTimeout;
    // A condition already true returns at once, without processing events.
    while (!prmCondition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // One last check after the deadline, so a condition met during the final round still
            // counts.
            return prmCondition();
        }
        // Processes pending events for at most 20 ms per round before checking again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

namespace
{
QWidget* KeyTarget(TControl& prmControl)
{
    QWidget* window = ControlWidget(prmControl)->window();
    QWidget* focus = QApplication::focusWidget();
    // A focus widget in another window is ignored, and the key goes to this control's window.
    return focus != nullptr && focus->window() == window ? focus : window;
}

Qt::KeyboardModifiers Modifiers(TShiftState prmShift)
{
    Qt::KeyboardModifiers modifiers;
    if (prmShift.Contains(ssShift))
    {
        modifiers |= Qt::ShiftModifier;
    }
    if (prmShift.Contains(ssCtrl))
    {
        modifiers |= Qt::ControlModifier;
    }
    if (prmShift.Contains(ssAlt))
    {
        modifiers |= Qt::AltModifier;
    }
    return modifiers;
}

void SendMouse(TControl& prmControl, QEvent::Type prmType, int prmX, int prmY, TShiftState prmShift = {})
{
    QWidget* widget = ControlWidget(prmControl);
    const QPointF local(prmX, prmY);
    const QPointF global = widget->mapToGlobal(local.toPoint());
    // A press reports the left button as held; a release reports none held, as after letting go.
    const Qt::MouseButtons buttons = prmType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(prmType, local, local, global, Qt::LeftButton, buttons, Modifiers(prmShift));
    QApplication::sendEvent(widget, &event);
}
} // namespace

void SendKey(TControl& prmControl, WORD prmKey, TShiftState prmShift)
{
    QWidget* target = KeyTarget(prmControl);
    const int key = QtKeyFromVirtualKey(prmKey);
    const Qt::KeyboardModifiers modifiers = Modifiers(prmShift);
    QString text;
    // Only unmodified letters and digits carry text, letters in lower case: 'A' sends text "a".
    // Enter carries "\r" with or without modifiers.
    if (modifiers == Qt::NoModifier && prmKey >= 'A' && prmKey <= 'Z')
    {
        text = QString(QChar(prmKey)).toLower();
    }
    else if (modifiers == Qt::NoModifier && prmKey >= '0' && prmKey <= '9')
    {
        text = QString(QChar(prmKey));
    }
    else if (prmKey == VK_RETURN)
    {
        text = QStringLiteral("\r");
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // Press and release go to the same target, so a handler sees a complete keystroke.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

int CaptionWidth(const TControl& prmControl)
{
    // The 1x1 bitmap only gives a canvas to measure text in the control's font.
    TBitmap measure(1, 1);
    measure.Canvas().Font.Assign(prmControl.Font());
    return measure.Canvas().TextWidth(prmControl.Caption()) + 6;
}

void ClickAt(TControl& prmControl, int prmX, int prmY, TShiftState prmShift)
{
    // Both events use the same point and modifiers, so the control sees a click without movement.
    SendMouse(prmControl, QEvent::MouseButtonPress, prmX, prmY, prmShift);
    SendMouse(prmControl, QEvent::MouseButtonRelease, prmX, prmY, prmShift);
}

void PressAt(TControl& prmControl, int prmX, int prmY)
{
    SendMouse(prmControl, QEvent::MouseButtonPress, prmX, prmY);
}

void ContextMenuAt(TControl& prmControl, int prmX, int prmY)
{
    QWidget* widget = ControlWidget(prmControl);
    const QPoint local(prmX, prmY);
    // The global point comes from the given point, not from where the cursor is.
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
}

namespace
{
// Delivers to the grabber a point given in prmOver's coordinates, converted through screen
// coordinates. A move reports no changing button with left held; a release reports left changing
// with none held.
void SendHeld(TControl& prmGrabber, TControl& prmOver, QEvent::Type prmType, int prmX, int prmY)
{
    QWidget* grabber = ControlWidget(prmGrabber);
    const QPoint global = ControlWidget(prmOver)->mapToGlobal(QPoint(prmX, prmY));
    const QPointF local = grabber->mapFromGlobal(global);
    const Qt::MouseButton button = prmType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = prmType == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(prmType, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grabber, &event);
}
} // namespace

void MoveHeldTo(TControl& prmGrabber, TControl& prmOver, int prmX, int prmY)
{
    SendHeld(prmGrabber, prmOver, QEvent::MouseMove, prmX, prmY);
}

void ReleaseHeldAt(TControl& prmGrabber, TControl& prmOver, int prmX, int prmY)
{
    SendHeld(prmGrabber, prmOver, QEvent::MouseButtonRelease, prmX, prmY);
}

std::string GrabToArtifactPng(TControl& prmControl, const std::string& prmFileName)
{
    // Joined under the PLANDECK_ARTIFACTS_DIR folder.
    return GrabToPng(prmControl, (std::filesystem::path(PLANDECK_ARTIFACTS_DIR) / prmFileName).string());
}

std::string GrabToPng(TControl& prmControl, const std::string& prmPath)
{
    // Does nothing when the folder already exists.
    std::filesystem::create_directories(std::filesystem::path(prmPath).parent_path());
    QWidget* widget = ControlWidget(prmControl);
    // grab renders the widget with its children into a pixmap; a failed save throws with the path.
    if (!widget->grab().save(QString::fromStdString(prmPath), "PNG"))
    {
        throw std::runtime_error("cannot write " + prmPath);
    }
    return prmPath;
}

std::vector<String> FacelessSpeedButtons(const TComponent& prmWindow)
{
    std::vector<String> faceless;
    for (int i = 0; i < prmWindow.ComponentCount(); ++i)
    {
        auto* button = dynamic_cast<TSpeedButton*>(prmWindow.Components(i));
        // Invisible buttons are skipped; a caption or a non-empty glyph each give a face.
        if (button != nullptr && button->Visible() && button->Caption().empty() && button->Glyph().Empty())
        {
            // Named by Name, or by Hint when unnamed.
            faceless.push_back(button->Name().empty() ? button->Hint() : button->Name());
        }
    }
    return faceless;
}

namespace
{
// Walks the parent tree of controls. CollectOwned walks the ownership tree, which also reaches
// components that are not controls; both are needed because a control's owner and parent can
// differ.
void CollectNames(const TWinControl& prmControl, std::set<String>& prmNames)
{
    for (int i = 0; i < prmControl.ControlCount(); ++i)
    {
        const TControl* child = prmControl.Controls(i);
        prmNames.insert(child->Name());
        if (const auto* windowed = dynamic_cast<const TWinControl*>(child))
        {
            CollectNames(*windowed, prmNames);
        }
    }
}

void CollectOwned(const TComponent& prmOwner, std::set<String>& prmNames)
{
    for (int i = 0; i < prmOwner.ComponentCount(); ++i)
    {
        prmNames.insert(prmOwner.Components(i)->Name());
        CollectOwned(*prmOwner.Components(i), prmNames);
    }
}
} // namespace

std::vector<String> UnnamedOf(const TWinControl& prmWindow, const std::vector<String>& prmNames)
{
    std::set<String> names;
    CollectNames(prmWindow, names);
    CollectOwned(prmWindow, names);
    std::vector<String> missing;
    for (const String& name : prmNames)
    {
        // Keeps the order of prmNames; a name missing and listed twice is reported twice.
        if (names.count(name) == 0)
        {
            missing.push_back(name);
        }
    }
    return missing;
}

TemporaryPlandeckHome::TemporaryPlandeckHome()
{
    // Remembers whether the variable was set at all, so the destructor can unset it rather than
    // set it empty.
    if (const char* previous = std::getenv("PLANDECK_HOME"))
    {
        previous_ = previous;
        hadPrevious_ = true;
    }
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then holds
    // its real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    setenv("PLANDECK_HOME", pattern.c_str(), 1);
}

TemporaryPlandeckHome::~TemporaryPlandeckHome()
{
    if (hadPrevious_)
    {
        setenv("PLANDECK_HOME", previous_.c_str(), 1);
    }
    else
    {
        unsetenv("PLANDECK_HOME");
    }
    // Removal errors are ignored, so the destructor does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int PixelsNear(const QImage& prmPicture, TColor prmColour)
{
    const QColor colour = ToQColor(prmColour);
    int count = 0;
    for (int y = 0; y < prmPicture.height(); ++y)
    {
        for (int x = 0; x < prmPicture.width(); ++x)
        {
            const QColor c = prmPicture.pixelColor(x, y);
            // Each channel must be within 59 of the colour's: for pure red, a pixel of 200,40,30
            // counts and one of 190,0,0 does not (off by 65).
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60)
            {
                ++count;
            }
        }
    }
    return count;
}
