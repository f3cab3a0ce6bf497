// The test agent's input as the user's: clicks through the window system's path (a control without
// a window of its own takes the click its parent's area gets), double clicks, drags with the
// button held, keys and text at the focused control, menu items chosen by caption path; and the
// agent's list of controls and menu items.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/forms/AgentWindowList.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TAgentInput.h"
#include "vcl/forms/TApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
TMenuItem* Item(TComponent* prmOwner, TMenuItem* prmParent, const wchar_t* prmCaption,
                std::vector<std::string>* prmLog)
{
    auto* item = new TMenuItem(prmOwner);
    item->SetCaption(prmCaption);
    const std::string name = StringToUtf8(prmCaption);
    if (prmLog != nullptr)
    {
        item->OnClick = [prmLog, name](TObject*) { prmLog->push_back(name); };
    }
    prmParent->Add(item);
    return item;
}

// A dialog of 200 x 100 at that place with an OK button at 10, 10 that closes it with mrOk.
std::unique_ptr<TForm> OkDialog(int prmLeft, int prmTop, TButton*& prmOk)
{
    std::unique_ptr<TForm> dialog(Forms::Create<TForm>(nullptr));
    dialog->SetBounds(prmLeft, prmTop, 200, 100);
    prmOk = new TButton(dialog.get());
    prmOk->SetParent(dialog.get());
    prmOk->SetBounds(10, 10, 80, 25);
    prmOk->ModalResult = mrOk;
    return dialog;
}

// A window with a tool panel (a speed button on it), a drag source and target, an edit, a popup
// menu on the panel and a main menu.
class AgentInput : public ::testing::Test
{
protected:
    AgentInput() : form(Forms::Create<TForm>(nullptr))
    {
        form->SetName(L"InputFixture");
        form->SetBounds(40, 40, 420, 320);
        tools = new TPanel(form.get());
        tools->SetName(L"Tools");
        tools->SetParent(form.get());
        tools->SetBounds(0, 0, 420, 34);
        tools->OnClick = [this](TObject*) { log.push_back("panel click"); };
        tools->OnDblClick = [this](TObject*) { log.push_back("panel double click"); };
        refresh = new TSpeedButton(form.get());
        refresh->SetName(L"RefreshBtn");
        refresh->SetParent(tools);
        refresh->SetBounds(30, 4, 24, 24);
        refresh->OnClick = [this](TObject*) { log.push_back("refresh"); };
        source = Panel(L"Source", 10);
        target = Panel(L"Target", 210);
        source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int)
        { source->BeginDrag(false); };
        target->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& prmAccept)
        { prmAccept = true; };
        target->OnDragDrop = [this](TObject*, TObject*, int prmX, int prmY)
        { log.push_back("drop " + std::to_string(prmX) + "," + std::to_string(prmY)); };
        edit = new TEdit(form.get());
        edit->SetName(L"Field");
        edit->SetParent(form.get());
        edit->SetBounds(10, 200, 150, 22);
        edit->OnKeyDown = [this](TObject*, WORD& prmKey, TShiftState)
        {
            if (prmKey == VK_RETURN)
            {
                log.push_back("return");
            }
        };

        popup = new TPopupMenu(form.get());
        popup->SetName(L"ToolsPopup");
        Item(form.get(), popup->Items(), L"&View", &log);
        TMenuItem* more = Item(form.get(), popup->Items(), L"More", nullptr);
        Item(form.get(), more, L"Deep", &log);
        Item(form.get(), popup->Items(), L"Off", &log)->SetEnabled(false);
        Item(form.get(), popup->Items(), L"Hidden", &log)->SetVisible(false);
        tools->SetPopupMenu(popup);

        auto* menu = new TMainMenu(form.get());
        menu->SetName(L"MainMenu");
        TMenuItem* file = Item(form.get(), menu->Items(), L"&File", nullptr);
        Item(form.get(), file, L"Change line balance...", &log);
        form->SetMenu(menu);

        form->Show();
        Application->ProcessMessages();
    }

    TPanel* Panel(const wchar_t* prmName, int prmLeft)
    {
        auto* panel = new TPanel(form.get());
        panel->SetName(prmName);
        panel->SetParent(form.get());
        panel->SetBounds(prmLeft, 50, 150, 120);
        return panel;
    }

    void Queue(TWinControl& prmControl, int prmX, int prmY, const std::string& prmEvent)
    {
        String error;
        EXPECT_TRUE(input.Queue(prmControl, prmX, prmY, prmEvent, error))
            << prmEvent << ": " << StringToUtf8(error);
    }

    // From the source's (20, 20) to the target's (30, 40), which is the source's (230, 40): the
    // target stands 200 to the right.
    void DragSourceToTarget()
    {
        Queue(*source, 20, 20, "press");
        for (int step = 1; step <= 4; ++step)
        {
            Queue(*source, 20 + (230 - 20) * step / 4, 20 + (40 - 20) * step / 4, "move");
        }
        Queue(*source, 230, 40, "release");
        Settle();
    }

    // Lets every queued event be handled.
    void Settle()
    {
        EXPECT_TRUE(WaitUntil([this] { return input.Settled(); }));
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> form;
    TPanel* tools;
    TSpeedButton* refresh;
    TPanel* source;
    TPanel* target;
    TEdit* edit;
    TPopupMenu* popup;
    TAgentInput input;
    std::vector<std::string> log;
};
} // namespace

TEST_F(AgentInput, AClickOnTheParentsAreaReachesTheSpeedButtonThere)
{
    for (const char* event : {"press", "release"})
    {
        Queue(*tools, 42, 16, event);
    }
    for (const char* event : {"press", "release"})
    {
        Queue(*tools, 300, 16, event);
    }
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"refresh", "panel click"}));
}

TEST_F(AgentInput, QuickClicksStayClicksAndADoubleClickIsOne)
{
    for (int i = 0; i < 2; ++i)
    {
        Queue(*tools, 300, 16, "press");
        Queue(*tools, 300, 16, "release");
    }
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"panel click", "panel click"}))
        << "however fast the tool sends them";
    log.clear();
    Queue(*tools, 300, 16, "dblclick");
    Settle();
    EXPECT_EQ(std::count(log.begin(), log.end(), "panel double click"), 1);
}

TEST_F(AgentInput, ADragHoldsTheButtonFromPressToReleaseAndDrops)
{
    DragSourceToTarget();
    EXPECT_EQ(log, (std::vector<std::string>{"drop 30,40"}));
    EXPECT_FALSE(source->Dragging());
}

TEST_F(AgentInput, ADialogThatADropOpensTakesTheClicks)
{
    // A board asks about a dropped card in a modal dialog; the user answers it with the mouse.
    TModalResult answered = mrNone;
    target->OnDragDrop = [&](TObject*, TObject*, int, int)
    {
        TButton* ok = nullptr;
        const std::unique_ptr<TForm> dialog = OkDialog(100, 100, ok);
        TForm::ModalHookForTesting() = [&](TForm&)
        {
            Queue(*ok, 40, 12, "press");
            Queue(*ok, 40, 12, "release");
        };
        answered = dialog->ShowModal();
    };
    Queue(*source, 20, 20, "press");
    Queue(*source, 120, 20, "move");
    Queue(*source, 230, 40, "move");
    Queue(*source, 230, 40, "release");
    const bool done = WaitUntil([&] { return answered != mrNone; });
    TForm::ModalHookForTesting() = nullptr;
    EXPECT_TRUE(done);
    EXPECT_EQ(answered, mrOk) << "the click reached the dialog's button, not the drag";
    EXPECT_FALSE(source->Dragging());
}

TEST_F(AgentInput, KeysAndTextGoToTheFocusedControl)
{
    Queue(*edit, 0, 0, "text AB-12");
    Queue(*edit, 0, 0, "key Backspace");
    Queue(*edit, 0, 0, "key Return");
    Settle();
    EXPECT_EQ(edit->Text(), L"AB-1");
    EXPECT_EQ(log, (std::vector<std::string>{"return"}));

    String error;
    EXPECT_FALSE(input.Queue(*edit, 0, 0, "wave", error));
    EXPECT_NE(error.find(L"wave"), String::npos);
}

TEST_F(AgentInput, PopupItemsAreChosenByTheirCaptionPath)
{
    String answer;
    EXPECT_FALSE(input.ChooseMenuItem(nullptr, L"View", answer));
    EXPECT_EQ(answer, L"No popup menu is showing");

    const auto open = [this]
    {
        Queue(*tools, 300, 16, "rightpress");
        Queue(*tools, 300, 16, "rightrelease");
        Settle();
        return popup->IsShowing();
    };
    ASSERT_TRUE(open());
    EXPECT_TRUE(input.ChooseMenuItem(nullptr, L"more|deep", answer)) << StringToUtf8(answer);
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"Deep"}));
    EXPECT_FALSE(popup->IsShowing());

    struct Refused
    {
        const wchar_t* Path;
        const wchar_t* Answer;
    };
    for (const Refused& refused :
         {Refused{L"Off", L"The item \"Off\" of ToolsPopup is disabled"},
          Refused{L"Hidden", L"No item \"Hidden\" in ToolsPopup (its items: View; More; Off)"},
          Refused{L"More", L"The item \"More\" of ToolsPopup opens a submenu; name one of its items"},
          Refused{L"View|Deep", L"The item \"View\" of ToolsPopup has no submenu"}})
    {
        ASSERT_TRUE(open()) << StringToUtf8(refused.Path);
        EXPECT_FALSE(input.ChooseMenuItem(nullptr, refused.Path, answer));
        EXPECT_EQ(answer, refused.Answer);
        EXPECT_FALSE(popup->IsShowing()) << "closed as the user's Esc would";
    }
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"Deep"}));
}

TEST_F(AgentInput, MainMenuItemsOpenTheirSubmenuFirst)
{
    String answer;
    EXPECT_TRUE(input.ChooseMenuItem(form.get(), L"File|Change line balance...", answer))
        << StringToUtf8(answer);
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"Change line balance..."}));
    EXPECT_FALSE(input.ChooseMenuItem(tools, L"File", answer));
    EXPECT_EQ(answer, L"The window Tools has no main menu");
}

TEST_F(AgentInput, TheListNamesControlsWithoutAWindowThroughTheirParentAndShowsMenuItems)
{
    const std::string list = StringToUtf8(AgentWindowList());
    const std::string panel = std::to_string(tools->Handle());
    // Handle, parent, class, name, caption, visible, index, then the place in the window's client area.
    EXPECT_NE(list.find(panel + ":0\t" + panel + "\tTSpeedButton\tRefreshBtn\t\t1\t0\t30\t4\t24\t24\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find(std::to_string(target->Handle()) + "\t" + std::to_string(form->Handle()) +
                        "\tTPanel\tTarget\t\t1\t2\t210\t50\t150\t120\n"),
              std::string::npos)
        << list;
    const std::string window = std::to_string(form->Handle());
    for (const std::string& line :
         {"menu\t" + window + "\tTMainMenu\tMainMenu\tFile|Change line balance...\t1\t1\n",
          "popup\t" + window + "\tTPopupMenu\tToolsPopup\tMore|Deep\t1\t1\n",
          "popup\t" + window + "\tTPopupMenu\tToolsPopup\tOff\t1\t0\n",
          "popup\t" + window + "\tTPopupMenu\tToolsPopup\tHidden\t0\t1\n"})
    {
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
    }
}

namespace
{
// A window over the left part of the fixture's, shown after it.
std::unique_ptr<TForm> Cover()
{
    std::unique_ptr<TForm> cover(Forms::Create<TForm>(nullptr));
    cover->SetCaption(L"Cover window");
    cover->SetBounds(40, 40, 200, 250);
    cover->Show();
    Application->ProcessMessages();
    return cover;
}
} // namespace

TEST_F(AgentInput, APressWhereAnotherWindowLiesIsRefusedNamingThatWindow)
{
    const auto cover = Cover();
    const String under =
        L"lies under the window TForm \"Cover window\" (handle " + std::to_wstring(cover->Handle()) + L")";
    String error;
    for (const char* event : {"press", "rightpress", "dblclick"})
    {
        EXPECT_FALSE(input.Queue(*tools, 300 - 200, 16, event, error)) << event;
        EXPECT_EQ(error, L"The point 100, 16 of Tools " + under) << event;
    }
    EXPECT_FALSE(input.Queue(*source, 0, 0, "key Return", error)) << "its centre lies under the cover";
    EXPECT_NE(error.find(L" of Source " + under), String::npos) << StringToUtf8(error);
    EXPECT_FALSE(input.Pending()) << "nothing of a refused command waits";

    // Beside the cover the press goes, and brings the window to the front as the user's does: then
    // the point the cover hid takes presses too.
    Queue(*tools, 300, 16, "press");
    Queue(*tools, 300, 16, "release");
    Settle();
    Queue(*tools, 100, 16, "press");
    Queue(*tools, 100, 16, "release");
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"panel click", "panel click"}));
}

TEST_F(AgentInput, ADropLandsOnTheWindowShownLastEvenWhereTheToolkitStacksByAge)
{
    // Made after the fixture, the cover lies on top wherever the toolkit keeps windows by the
    // order they were made; brought to the front, the fixture lies over it for the user.
    const auto cover = Cover();
    cover->SetBounds(200, 40, 300, 200);
    form->BringToFront();
    Application->ProcessMessages();
    DragSourceToTarget();
    EXPECT_EQ(log, (std::vector<std::string>{"drop 30,40"}));
}

TEST_F(AgentInput, APressOutsideTheControlOrOffTheScreenIsRefused)
{
    struct Case
    {
        int X;
        int Y;
        const wchar_t* Error;
    };
    for (const Case& refused : {Case{-1, 5, L"The point -1, 5 is outside Tools (420 x 34)"},
                                Case{420, 5, L"The point 420, 5 is outside Tools (420 x 34)"},
                                Case{5, 34, L"The point 5, 34 is outside Tools (420 x 34)"},
                                Case{2147483647, 5, L"The point 2147483647, 5 is outside Tools (420 x 34)"}})
    {
        String error;
        EXPECT_FALSE(input.Queue(*tools, refused.X, refused.Y, "press", error));
        EXPECT_EQ(error, refused.Error);
    }
    // Partly beyond the screen's right edge (the screen is 1280 wide).
    form->SetLeft(1000);
    Application->ProcessMessages();
    String error;
    EXPECT_FALSE(TAgentInput::Reaches(*tools, 400, 16, error));
    EXPECT_EQ(error.rfind(L"The point 400, 16 of Tools lies off the screen (at ", 0), 0u)
        << StringToUtf8(error);
    EXPECT_TRUE(TAgentInput::Reaches(*tools, 100, 16, error)) << StringToUtf8(error);
    EXPECT_FALSE(input.Pending());
}

TEST_F(AgentInput, AModalWindowHoldsTheOthersBack)
{
    TButton* ok = nullptr;
    const std::unique_ptr<TForm> dialog = OkDialog(600, 600, ok);
    dialog->SetCaption(L"Question");
    String held;
    TForm::ModalHookForTesting() = [&](TForm&)
    {
        String error;
        EXPECT_FALSE(input.Queue(*tools, 300, 16, "press", error));
        held = error;
        EXPECT_FALSE(input.Queue(*edit, 0, 0, "text x", error));
        Queue(*ok, 40, 12, "press");
        Queue(*ok, 40, 12, "release");
    };
    const TModalResult answered = dialog->ShowModal();
    TForm::ModalHookForTesting() = nullptr;
    EXPECT_EQ(answered, mrOk);
    EXPECT_EQ(held, L"The window of Tools waits for the window TForm \"Question\" (handle " +
                        std::to_wstring(dialog->Handle()) + L"), which is modal");
    EXPECT_TRUE(log.empty());
}

// The work of a click goes on after its handler: the wait for a server call, with the loop
// turning, and the reload it posts. The input settles, and tells so, only after both; a modal
// window the work opens settles it while the window waits for the user.
TEST_F(AgentInput, InputSettlesAfterItsWaitAndWhatItPostedOrWhileAModalWindowWaitsForTheUser)
{
    int told = 0;
    input.OnIdle = [&] { ++told; };
    const auto turnOnce = []
    {
        bool turned = false;
        QMetaObject::invokeMethod(
            qApp, [&turned] { turned = true; }, Qt::QueuedConnection);
        WaitUntil([&turned] { return turned; });
    };
    std::unique_ptr<TForm> dialog;
    refresh->OnClick = [&](TObject*)
    {
        Application->BeginWait();
        turnOnce();
        log.push_back(input.Settled() ? "settled in the wait" : "wait");
        Application->EndWait();
        if (dialog)
        {
            dialog->ShowModal();
        }
        Application->Post([&] { log.push_back(input.Settled() ? "settled in the reload" : "reload"); });
    };
    Queue(*tools, 42, 16, "press");
    Queue(*tools, 42, 16, "release");
    EXPECT_TRUE(WaitUntil([&] { return told > 0; }));
    EXPECT_TRUE(input.Settled());
    EXPECT_EQ(log, (std::vector<std::string>{"wait", "reload"}));

    log.clear();
    told = 0;
    TButton* ok = nullptr;
    dialog = OkDialog(600, 600, ok);
    TForm::ModalHookForTesting() = [&](TForm&)
    {
        EXPECT_TRUE(WaitUntil([&] { return told > 0; })) << "told while the dialog waits";
        EXPECT_TRUE(input.Settled());
        told = 0;
        Queue(*ok, 40, 12, "press");
        Queue(*ok, 40, 12, "release");
        EXPECT_FALSE(input.Settled());
    };
    Queue(*tools, 42, 16, "press");
    Queue(*tools, 42, 16, "release");
    EXPECT_TRUE(WaitUntil([&] { return told > 0 && !log.empty() && input.Settled(); }));
    TForm::ModalHookForTesting() = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"wait", "reload"})) << "the dialog answered, the reload ran";
}

// A form that runs a modal loop of its own and shows its window only while it asks the user: the
// input settles, and tells so, while the window shows, not while it is hidden, and the windows the
// loop disabled refuse input naming it. A click that comes while the loop waits for a server call,
// which would drop it, reaches the window once the wait is over.
TEST_F(AgentInput, AWindowOfItsOwnModalLoopSettlesTheInputWhileItAsksAndGetsClicksAfterAWait)
{
    TButton* ok = nullptr;
    const std::unique_ptr<TForm> asking = OkDialog(600, 600, ok);
    int told = 0;
    input.OnIdle = [&] { ++told; };
    String held;
    refresh->OnClick = [&](TObject*)
    {
        const TTaskWindowList disabled = Application->DisableTaskWindows(asking.get());
        asking->SetModal(true);
        asking->SetModalResult(mrNone);
        Application->ProcessMessages();
        log.push_back(input.Settled() ? "settled while hidden" : "hidden");
        told = 0;
        asking->Show();
        EXPECT_TRUE(WaitUntil([&] { return told > 0; }, std::chrono::seconds(5)))
            << "told once the window shows";
        log.push_back(input.Settled() ? "settled while it asks" : "asks");
        EXPECT_FALSE(input.Queue(*tools, 300, 16, "press", held));

        Queue(*ok, 40, 12, "press");
        Queue(*ok, 40, 12, "release");
        Application->BeginWait();
        WaitUntil([&] { return asking->ModalResult() != mrNone; }, std::chrono::milliseconds(300));
        log.push_back(asking->ModalResult() == mrNone ? "held in the wait" : "clicked in the wait");
        Application->EndWait();
        WaitUntil([&] { return asking->ModalResult() != mrNone; }, std::chrono::seconds(5));
        log.push_back(asking->ModalResult() == mrOk ? "clicked" : "dropped");
        asking->Hide();
        asking->SetModal(false);
        Application->EnableTaskWindows(disabled);
    };
    Queue(*tools, 42, 16, "press");
    Queue(*tools, 42, 16, "release");
    Settle();
    EXPECT_EQ(log,
              (std::vector<std::string>{"hidden", "settled while it asks", "held in the wait", "clicked"}));
    EXPECT_EQ(held, L"The window of Tools waits for the window TForm \"\" (handle " +
                        std::to_wstring(asking->Handle()) + L"), which is modal");
}
