// The application: the exception boundary around every call from the toolkit, OnMessage, timers,
// message boxes behind their services, task windows, cursors and the keyboard override.
#include "testsupport/GuiTestSupport.h"

#include "com/MessageQueue.h"

#include "vcl/controls/Keyboard.h"
#include "vcl/controls/TButton.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TTimer.h"
#include "vcl/forms/FormDialogService.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TComCallPump.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/forms/TMessageForm.h"
#include "vcl/forms/TScreen.h"
#include "vcl/forms/UnattendedDialogService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// OnException for the scope of a test.
class CaughtExceptions
{
public:
    // Records the message of each exception that reaches the application's boundary; the handler
    // captures this object, so it must not outlive the test.
    CaughtExceptions()
    {
        Application->OnException = [this](TObject*, Exception* E) { Messages.push_back(E->Message()); };
    }
    // Clears the handler so later tests fall back to the standard message box and no handler keeps
    // a pointer to this destroyed object.
    ~CaughtExceptions() { Application->OnException = nullptr; }
    std::vector<String> Messages;
};

// The caller owns the form; it is shown at 10, 10 with a size of 300 x 200.
std::unique_ptr<TForm> ShownForm()
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->SetBounds(10, 10, 300, 200);
    form->Show();
    return form;
}
} // namespace

// One handler throws a library Exception and another throws std::runtime_error. Both are caught at
// the boundary, and their messages arrive in the order of the clicks.
TEST(Application, AnExceptionInAClickHandlerReachesOnExceptionAndTheLoopGoesOn)
{
    CaughtExceptions caught;
    auto form = ShownForm();
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->OnClick = [](TObject*) { throw EConvertError(L"'x' is not a valid integer value"); };
    auto* panel = new TPanel(form.get());
    panel->SetBounds(100, 0, 50, 50);
    panel->SetParent(form.get());
    panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int)
    { throw std::runtime_error("std error"); };

    ClickAt(*button, 5, 5);
    ClickAt(*panel, 5, 5);
    // A call posted after both throws still runs, so the loop kept dispatching.
    bool later = false;
    Application->Post([&] { later = true; });
    EXPECT_TRUE(WaitUntil([&] { return later; }));
    EXPECT_EQ(caught.Messages, (std::vector<String>{L"'x' is not a valid integer value", L"std error"}));
}

// With no OnException handler, the boundary shows each exception in an error box captioned with
// the application title.
TEST(Application, WithoutOnExceptionTheStandardBoxShowsTheMessage)
{
    ScopedScriptedDialogs dialogs;
    Application->Dispatch([] { throw Exception(L"Connection lost"); });
    Application->Dispatch([] { throw Exception(L"Cannot open registry for persistent property lookup!"); });
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    // A full stop is added after "Connection lost", but the text that ends in "!" is left as it
    // is.
    EXPECT_EQ(dialogs.Messages()[0].Text, L"Connection lost.");
    EXPECT_EQ(dialogs.Messages()[0].Type, mtError);
    EXPECT_EQ(dialogs.Messages()[0].Caption, Application->Title);
    EXPECT_EQ(dialogs.Messages()[1].Text, L"Cannot open registry for persistent property lookup!");

    // A failing handler is shown, and nothing escapes.
    Application->OnException = [](TObject*, Exception*) { throw Exception(L"handler failed"); };
    // The handler's own exception replaces "first" in the box and gets its full stop; Dispatch
    // itself throws nothing.
    Application->Dispatch([] { throw Exception(L"first"); });
    // Cleared before the assertions, so a failing ASSERT cannot leave the throwing handler
    // installed for later tests.
    Application->OnException = nullptr;
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_EQ(dialogs.Messages()[2].Text, L"handler failed.");
}

TEST(Application, OnMessageSeesLeftButtonDownFirst)
{
    auto form = ShownForm();
    auto* panel = new TPanel(form.get());
    panel->SetBounds(20, 20, 50, 50);
    panel->SetParent(form.get());
    int downs = 0;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    std::vector<TMsg> seen;
    bool handle = true;
    // Setting Handled to true swallows the message, so only the second press, made with handle
    // false, reaches OnMouseDown; downs therefore ends at 1.
    Application->OnMessage = [&](TMsg& Msg, bool& Handled)
    {
        seen.push_back(Msg);
        Handled = handle;
    };
    PressAt(*panel, 5, 6);
    handle = false;
    PressAt(*panel, 5, 6);
    Application->OnMessage = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Kind, msgLeftButtonDown);
    EXPECT_EQ(seen[0].Handle, panel->Handle());
    // The message carries the press point in screen coordinates, that is, the panel's client point
    // 5, 6 converted by ClientToScreen.
    EXPECT_EQ(seen[0].ScreenPoint, panel->ClientToScreen(Point(5, 6)));
    EXPECT_EQ(downs, 1);
}

TEST(Application, TimersFireInsideTheBoundary)
{
    CaughtExceptions caught;
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(10);
    // The first tick throws. The boundary catches it and the timer keeps firing, so ticks still
    // reaches 3.
    timer.OnTimer = [&](TObject*)
    {
        if (++ticks == 1)
        {
            throw Exception(L"tick failed");
        }
    };
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    const int stopped = ticks;
    // Lets the loop run its queue and then idle for 50 ms after the timer is disabled; an
    // unchanged count shows that no tick fired after SetEnabled(false).
    bool later = false;
    Application->Post([&] { later = true; });
    WaitUntil([&] { return later; });
    WaitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(caught.Messages, std::vector<String>{L"tick failed"});
}

TEST(Application, AWaitHoldsInputAndPostedCallsButNotItsOwnForm)
{
    const auto counted = [](TForm& prmForm, int& prmDowns)
    {
        auto* panel = new TPanel(&prmForm);
        panel->SetBounds(20, 20, 50, 50);
        panel->SetParent(&prmForm);
        panel->OnMouseDown = [&prmDowns](TObject*, TMouseButton, TShiftState, int, int) { ++prmDowns; };
        return panel;
    };
    auto board = ShownForm();
    int boardDowns = 0;
    TPanel* boardPanel = counted(*board, boardDowns);
    // The wait form is not shown here. It becomes visible only through ShowWaitForm, which lets it
    // take input during the wait.
    std::unique_ptr<TForm> waitForm(Forms::Create<TForm>(nullptr));
    waitForm->SetBounds(40, 40, 200, 100);
    int waitDowns = 0;
    TPanel* waitPanel = counted(*waitForm, waitDowns);
    std::vector<int> posted;

    Application->BeginWait();
    EXPECT_TRUE(Application->Waiting());
    Application->Post([&] { posted.push_back(1); });
    // While the wait lasts, ProcessMessages leaves the posted call queued, and the press on the
    // board, a window open before the wait, is dropped.
    Application->ProcessMessages();
    PressAt(*boardPanel, 5, 5);
    Application->ShowWaitForm(waitForm.get());
    EXPECT_TRUE(waitForm->Visible());
    PressAt(*waitPanel, 5, 5);
    EXPECT_EQ(boardDowns, 0) << "a window open before the wait takes no input";
    EXPECT_EQ(waitDowns, 1);
    EXPECT_TRUE(posted.empty()) << "posted calls wait";
    Application->EndWait();
    EXPECT_FALSE(Application->Waiting());

    // After EndWait the held call runs, and the board takes presses again.
    EXPECT_TRUE(WaitUntil([&] { return !posted.empty(); }));
    PressAt(*boardPanel, 5, 5);
    EXPECT_EQ(boardDowns, 1);
}

TEST(Dialogs, MessageBoxFlagsAndDefaults)
{
    ScopedScriptedDialogs dialogs;
    // MB_YESNO gives the buttons Yes and No, and MB_DEFBUTTON2 makes the second one, No, the
    // default. With no scripted answer the service returns that default, so the result is IDNO;
    // MB_ICONSTOP becomes mtError.
    EXPECT_EQ(Application->MessageBox(L"Save?", L"Board", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Application->MessageBox(L"Gone", L"Board", MB_OK | MB_ICONSTOP), IDOK);
    // With no scripted answers these return mrAbort for Abort/Retry and mrYes for No/Yes.
    EXPECT_EQ(MessageDlg(L"Retry?", mtWarning, {mbAbort, mbRetry}), mrAbort);
    EXPECT_EQ(MessageDlg(L"Sure?", mtConfirmation, {mbNo, mbYes}), mrYes);
    // A queued answer takes the place of the default for the next box.
    dialogs.Service().Answers.push_back(mrCancel);
    EXPECT_EQ(MessageDlg(L"Go?", mtConfirmation, {mbOK, mbCancel}), mrCancel);
    ShowMessage(L"Done");

    const auto& m = dialogs.Messages();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(m[0].DefaultButton, mbNo);
    EXPECT_EQ(m[0].Type, mtConfirmation);
    EXPECT_EQ(m[0].Caption, L"Board");
    EXPECT_EQ(m[1].Type, mtError);
    EXPECT_EQ(m[2].Caption, L"Warning");
    EXPECT_EQ(m[5].Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(m[5].Caption, Application->Title);

    String value = L"old";
    dialogs.Service().InputAnswers.push_back(String(L"new"));
    // An empty answer stands for Cancel: InputQuery returns false and the value stays "new".
    dialogs.Service().InputAnswers.push_back(std::nullopt);
    EXPECT_TRUE(InputQuery(L"Remark", L"Text:", value));
    EXPECT_EQ(value, L"new");
    EXPECT_FALSE(InputQuery(L"Remark", L"Text:", value));
    EXPECT_EQ(value, L"new");
}

TEST(Dialogs, UnattendedAnswersWithTheDefaultAndTraces)
{
    std::vector<String> trace;
    SetDialogTraceSink([&](const String& prmLine) { trace.push_back(prmLine); });
    std::unique_ptr<TDialogService> previous = SetDialogService(std::make_unique<UnattendedDialogService>());
    EXPECT_EQ(MessageDlg(L"Delete?", mtConfirmation, {mbYes, mbNo}), mrYes);
    // MB_RETRYCANCEL with MB_DEFBUTTON2 makes Cancel the default, so the unattended service
    // answers IDCANCEL. The confirmation box above takes the caption "Confirm".
    EXPECT_EQ(Application->MessageBox(L"Retry?", L"Plandeck", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The previous service and the sink are restored before the assertion, so a failure cannot
    // leave the unattended service in place for later tests.
    SetDialogService(std::move(previous));
    SetDialogTraceSink(nullptr);
    EXPECT_EQ(trace,
              (std::vector<String>{L"Message box [Confirm]: Delete?", L"Message box [Plandeck]: Retry?"}));
}

TEST(Dialogs, TheEnvironmentChoosesTheUnattendedService)
{
    // Clearing the service makes DialogService() choose one itself, here by the
    // PLANDECK_UNATTENDED variable.
    std::unique_ptr<TDialogService> previous = SetDialogService(nullptr);
    setenv("PLANDECK_UNATTENDED", "1", 1);
    EXPECT_NE(dynamic_cast<UnattendedDialogService*>(&DialogService()), nullptr);
    unsetenv("PLANDECK_UNATTENDED");
    // Cleared again, so the service is chosen afresh now that the variable is unset.
    SetDialogService(nullptr);
    EXPECT_EQ(dynamic_cast<UnattendedDialogService*>(&DialogService()), nullptr);
    SetDialogService(std::move(previous));
}

TEST(Dialogs, MessageWindowsWaitForTheButtonPressedAndAnswerWithIt)
{
    ScriptedDialogService others;
    others.InputAnswers.push_back(String(L"typed"));
    // Message boxes become TMessageForm windows, and the input query is passed on to the scripted
    // service `others`.
    std::unique_ptr<TDialogService> previous = SetDialogService(std::make_unique<FormDialogService>(others));
    struct Case
    {
        TMsgDlgButtons Buttons;
        const wchar_t* Pressed; // nullptr: the window is closed without a button
        TModalResult Answer;
        std::vector<String> Controls;
    };
    // The message comes first, then the buttons in a fixed order, so {mbNo, mbYes} still lists Yes
    // before No. Closing without a button answers mrYes for Yes/No and mrCancel for OK/Cancel.
    const Case cases[] = {
        {{mbYes, mbNo, mbCancel}, L"No", mrNo, {L"Message", L"Yes", L"No", L"Cancel"}},
        {{mbYes, mbNo, mbCancel}, L"Cancel", mrCancel, {L"Message", L"Yes", L"No", L"Cancel"}},
        {{mbAbort, mbRetry, mbIgnore}, L"Ignore", mrIgnore, {L"Message", L"Abort", L"Retry", L"Ignore"}},
        {{mbNo, mbYes}, nullptr, mrYes, {L"Message", L"Yes", L"No"}},
        {{mbOK, mbCancel}, nullptr, mrCancel, {L"Message", L"OK", L"Cancel"}},
    };
    for (const Case& box : cases)
    {
        std::vector<String> controls;
        String defaultButton;
        // Runs once the box goes modal: it records the controls and the default button, then ends
        // the box with a press or a close.
        TForm::ModalHookForTesting() = [&](TForm& prmForm)
        {
            auto& form = dynamic_cast<TMessageForm&>(prmForm);
            EXPECT_EQ(form.Caption(), L"Confirm");
            EXPECT_EQ(form.Message->Caption(), L"Delete L-BRK100/3?");
            for (int i = 0; i < form.ControlCount(); ++i)
            {
                controls.push_back(form.Controls(i)->Name());
                if (auto* button = dynamic_cast<TButton*>(form.Controls(i));
                    button != nullptr && button->Default())
                {
                    defaultButton = button->Name();
                }
            }
            if (box.Pressed != nullptr)
            {
                dynamic_cast<TButton*>(form.FindComponent(box.Pressed))->Click();
            }
            else
            {
                form.Close();
            }
        };
        EXPECT_EQ(MessageDlg(L"Delete L-BRK100/3?", mtConfirmation, box.Buttons), box.Answer);
        EXPECT_EQ(controls, box.Controls);
        // The default is OK when that button is present, otherwise Yes, otherwise Abort.
        EXPECT_EQ(defaultButton, box.Buttons.Contains(mbOK)    ? L"OK"
                                 : box.Buttons.Contains(mbYes) ? L"Yes"
                                                               : L"Abort");
    }
    TForm::ModalHookForTesting() = nullptr;

    // An unattended run writes each box out as well; the input query stays with the other service.
    std::vector<String> trace;
    SetDialogTraceSink([&](const String& prmLine) { trace.push_back(prmLine); });
    setenv("PLANDECK_UNATTENDED", "1", 1);
    // Ends the shown box at once, so ShowMessage returns while the variable is set; the box is
    // still shown as a form and is also written to the trace.
    TForm::ModalHookForTesting() = [](TForm& prmForm) { prmForm.SetModalResult(mrOk); };
    ShowMessage(L"Saved");
    TForm::ModalHookForTesting() = nullptr;
    unsetenv("PLANDECK_UNATTENDED");
    SetDialogTraceSink(nullptr);
    EXPECT_EQ(trace, std::vector<String>{L"Message box [" + Application->Title + L"]: Saved"});
    String value = L"old";
    // The query skips the form service and gets "typed" from `others`.
    EXPECT_TRUE(InputQuery(L"Remark", L"Text:", value));
    EXPECT_EQ(value, L"typed");
    SetDialogService(std::move(previous));
}

TEST(Application, TaskWindowsCursorAndKeyboard)
{
    auto first = ShownForm();
    auto second = ShownForm();
    // Every other form is disabled except the one given, and the returned list lets
    // EnableTaskWindows re-enable exactly those forms.
    const TTaskWindowList disabled = Application->DisableTaskWindows(second.get());
    EXPECT_FALSE(first->Enabled());
    EXPECT_TRUE(second->Enabled());
    Application->EnableTaskWindows(disabled);
    EXPECT_TRUE(first->Enabled());

    try
    {
        // The scope's destructor runs as the exception unwinds, so the cursor goes back to
        // crDefault.
        TCursorScope busy(crHourGlass);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        throw Exception(L"interrupted");
    }
    catch (const Exception&)
    {
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);

    SetKeyboardStateForTesting(TShiftState{ssShift});
    EXPECT_TRUE(IsShiftDown());
    // An empty optional drops the override and returns to the real keyboard state.
    SetKeyboardStateForTesting(std::nullopt);
    EXPECT_FALSE(IsShiftDown());
}

TEST(ComCallPump, QueuedCallsRunOnThisThreadAndTheirExceptionsReachTheHandler)
{
    // The pump must exist while the calls are posted and run, since it is what dispatches them on
    // this thread.
    TComCallPump pump;
    std::vector<int> ran;
    ASSERT_TRUE(PostThreadTask(GetCurrentThreadId(), [&] { ran.push_back(1); }));
    ASSERT_TRUE(PostThreadTask(GetCurrentThreadId(), [] { throw Exception(L"inside a call"); }));
    ASSERT_TRUE(PostThreadTask(GetCurrentThreadId(), [&] { ran.push_back(3); }));
    // A call that arrives on another thread, as the network's do, wakes the loop by itself.
    const uint32_t gui = GetCurrentThreadId();
    // join makes sure the post from the other thread has finished before waiting starts, so call 4
    // is queued after 1, 2 and 3.
    std::thread([&] { PostThreadTask(gui, [&] { ran.push_back(4); }); }).join();
    std::vector<String> caught;
    // Installed after posting, which still works because the calls run only while WaitUntil turns
    // the loop. The throwing second call reaches this handler, and calls 3 and 4 still run.
    Application->OnException = [&](TObject*, Exception* prmError) { caught.push_back(prmError->Message()); };
    EXPECT_TRUE(WaitUntil([&] { return ran.size() == 3; }));
    Application->OnException = nullptr;
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(caught, std::vector<String>{L"inside a call"});
}
