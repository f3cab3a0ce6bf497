// The client's form chain: per-user persistence, restored geometry, two-phase creation, the modal
// button row, context-help lookup, the uniform font and the closed flag.
#include "framework/KVModal_FRM.h"

#include "testsupport/GuiTestSupport.h"

#include "com/Registry.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TLabel.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

using System::Variant;

namespace
{
// Exercises the client's form class chain. It covers per-user values stored under a key named
// after each form class, window geometry restored from those values and saved on close, the order
// of creation steps, the modal button row, help keywords looked up by screen position, font
// propagation and the closed flag. Each test gets a fresh temporary settings home from the
// fixture, so values do not leak between tests. StyleKey is the settings key of TKVStyleForm;
// tests read and write it directly to prepare or inspect stored geometry.
const String StyleKey = L"\\Software\\Tovani\\Sarvenne\\Plandeck\\2.0\\Client\\TKVStyleForm";

// Creates a form with no owner and hands ownership to a unique_ptr, so the test frees it.
template <class T> std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(Forms::Create<T>(nullptr));
}

class FormChainTest : public ::testing::Test
{
protected:
    TemporaryPlandeckHome home_;
};

// A board-like window: its own control is built by its constructor, and its overrides use it.
class TKVTestBoardForm : public TKVStyleForm
{
    VCL_CLASS(TKVTestBoardForm, TKVStyleForm)

    explicit TKVTestBoardForm(TComponent* AOwner) : TKVStyleForm(AOwner)
    {
        // Created in the constructor so it exists before LoadClassContext and GetDefaultHeight are
        // called.
        Grid = new TPanel(this);
        Grid->SetName(L"Grid");
        Grid->SetHeight(123);
        Grid->SetParent(this);
        OnCreate = Handler(this, &TKVTestBoardForm::FormCreate);
    }

    void LoadClassContext() override
    {
        Steps.push_back(L"LoadClassContext sees Grid " + std::to_wstring(Grid->Height()));
        TKVStyleForm::LoadClassContext();
    }
    // With Grid at 123 pixels the default height is 723, which the creation-order test expects.
    int GetDefaultHeight() override { return 600 + Grid->Height(); }
    void FormCreate(TObject*) { Steps.push_back(L"OnCreate"); }

    TPanel* Grid;
    std::vector<String> Steps;
};

// Counts destructor runs of TKVFailingForm; the test resets it before use.
int FailingFormsFreed = 0;

class TKVFailingForm : public TKVStyleForm
{
    VCL_CLASS(TKVFailingForm, TKVStyleForm)

    explicit TKVFailingForm(TComponent* AOwner) : TKVStyleForm(AOwner) { new TLabel(this); }
    ~TKVFailingForm() override { ++FailingFormsFreed; }
    // Throws during creation after the label child exists, so the test can check that the
    // half-built form is destroyed.
    void LoadClassContext() override { throw Exception(L"no context"); }
};
} // namespace

// Both a missing value and an empty Variant read back as the caller's default, but a stored Null
// stays Null.
TEST_F(FormChainTest, ReadPersistentGivesTheDefaultForAbsentAndEmptyValues)
{
    auto form = Make<TKVBaseForm>();
    EXPECT_EQ(form->ReadPersistent(L"Never", 42).AsInteger(), 42);
    form->WritePersistent(L"Empty", Variant());
    EXPECT_EQ(form->ReadPersistent(L"Empty", 7).AsInteger(), 7);
    form->WritePersistent(L"Nothing", Variant::Null());
    EXPECT_TRUE(form->ReadPersistent(L"Nothing", 7).IsNull());
    form->WritePersistent(L"Ratio", 0.5);
    EXPECT_EQ(form->ReadPersistent(L"Ratio", 7).AsDouble(), 0.5);
}

// Stored names get the prefix "User_", and the values carry a kind prefix: "i_" for integers and
// "s_" for strings.
TEST_F(FormChainTest, ValuesLandUnderTheClassKey)
{
    auto form = Make<TKVTestBoardForm>();
    EXPECT_EQ(form->GetSettingsKey(),
              L"\\Software\\Tovani\\Sarvenne\\Plandeck\\2.0\\Client\\TKVTestBoardForm");
    form->WritePersistent(L"Splitter", 250);
    form->WritePersistent(L"FilterBy", String(L"Cell 7"));
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, form->GetSettingsKey(), L"User_Splitter"), L"i_250");
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, form->GetSettingsKey(), L"User_FilterBy"), L"s_Cell 7");
    // An unsupported kind changes nothing.
    EXPECT_THROW(form->WritePersistent(L"Splitter", Variant::Int64(1)), Exception);
    EXPECT_EQ(form->ReadPersistent(L"Splitter", 0).AsInteger(), 250);
}

// When the settings store cannot be opened, creating any style form throws and leaves no form
// registered with the screen.
TEST_F(FormChainTest, AStoreThatCannotBeWrittenAbortsCreation)
{
    // PLANDECK_HOME below a plain file: no hive can be created there.
    const std::string blocker = (home_.Path() / "file").string();
    // A regular file where a folder is needed makes every path below it impossible to create.
    std::ofstream(blocker) << "x";
    setenv("PLANDECK_HOME", (blocker + "/home").c_str(), 1);
    const int forms = Screen->FormCount();
    try
    {
        Forms::Create<TKVStyleForm>(nullptr);
        ADD_FAILURE() << "the window was created";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), L"Cannot open registry for persistent property lookup!");
    }
    EXPECT_EQ(Screen->FormCount(), forms);
}

// Stored values are applied one at a time against a 1000 x 800 screen. A value below the 700 x 500
// minimum is ignored; height or width beyond the screen is cut to the screen size. A left or top
// position is used when it lies between 0 and the screen size inclusive, and otherwise ignored.
TEST_F(FormChainTest, GeometryIsRestoredWithinTheScreenAndTheMinimumSize)
{
    Screen->SetSizeForTesting(1000, 800);
    struct Case
    {
        const char* Name;
        const wchar_t* Value;
        const wchar_t* Text;
        int Height, Width, Left, Top;
    };
    // The designed place of a new window: 700 x 500 at 0, 0.
    const Case cases[] = {
        {"nothing stored", L"WindowHeight", L"v_empty", 500, 700, 0, 0},
        {"height below the minimum", L"WindowHeight", L"i_499", 500, 700, 0, 0},
        {"height above the screen", L"WindowHeight", L"i_900", 800, 700, 0, 0},
        {"height applied", L"WindowHeight", L"i_640", 640, 700, 0, 0},
        {"width below the minimum", L"WindowWidth", L"i_650", 500, 700, 0, 0},
        {"width above the screen", L"WindowWidth", L"i_1200", 500, 1000, 0, 0},
        {"left -5 ignored", L"WindowLeft", L"i_-5", 500, 700, 0, 0},
        {"left at the screen width", L"WindowLeft", L"i_1000", 500, 700, 1000, 0},
        {"left beyond the screen", L"WindowLeft", L"i_1001", 500, 700, 0, 0},
        {"top at the screen height", L"WindowTop", L"i_800", 500, 700, 0, 800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The class key is cleared before each case, so only the one stored value affects the new
        // window.
        Registry::DeleteTree(HKEY_CURRENT_USER, StyleKey);
        Registry::SetValue(HKEY_CURRENT_USER, StyleKey, String(L"User_") + c.Value, c.Text);
        auto form = Make<TKVStyleForm>();
        EXPECT_EQ(form->Height(), c.Height);
        EXPECT_EQ(form->Width(), c.Width);
        EXPECT_EQ(form->Left(), c.Left);
        EXPECT_EQ(form->Top(), c.Top);
    }
    // Restores the screen size for later tests.
    Screen->SetSizeForTesting(0, 0);
}

// CloseQuery stores the current bounds, and the next form of the same class opens at exactly those
// bounds: 20 + 800 and 30 + 600 give the right and bottom edges 820 and 630.
TEST_F(FormChainTest, TheCloseQuerySavesTheGeometry)
{
    auto form = Make<TKVStyleForm>();
    form->SetBounds(20, 30, 800, 600);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, StyleKey, L"User_WindowHeight"), L"i_600");
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, StyleKey, L"User_WindowWidth"), L"i_800");
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, StyleKey, L"User_WindowLeft"), L"i_20");
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, StyleKey, L"User_WindowTop"), L"i_30");
    // The next window of the class comes back there, not centred.
    auto again = Make<TKVStyleForm>();
    again->Show();
    EXPECT_EQ(again->BoundsRect(), Rect(20, 30, 820, 630));
}

// The framework calls LoadClassContext after the derived constructor has finished, so Grid is 123
// tall at that point; OnCreate runs last.
TEST_F(FormChainTest, OverridesRunAfterTheDerivedControlsExistAndOnCreateLast)
{
    auto form = Make<TKVTestBoardForm>();
    EXPECT_EQ(form->Steps, (std::vector<String>{L"LoadClassContext sees Grid 123", L"OnCreate"}));
    EXPECT_EQ(form->Height(), 723);
}

// An exception thrown during creation destroys the form exactly once and removes it from the
// screen's list before reaching the caller.
TEST_F(FormChainTest, AnExceptionInCreatedFreesTheForm)
{
    const int forms = Screen->FormCount();
    FailingFormsFreed = 0;
    EXPECT_THROW(Forms::Create<TKVFailingForm>(nullptr), Exception);
    EXPECT_EQ(FailingFormsFreed, 1);
    EXPECT_EQ(Screen->FormCount(), forms);
}

// Buttons are always shown in a fixed order (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to
// All, Yes to All, Help), whatever order the set lists them in. They are right-aligned in a bottom
// row 31 pixels high.
TEST_F(FormChainTest, ModalButtonRow)
{
    struct Case
    {
        TMsgDlgButtons Set;
        std::vector<String> Shown; // left to right
        TMsgDlgBtn Pressed;
        TModalResult Result;
    };
    const Case cases[] = {
        {{mbOK}, {L"OKPanel"}, mbOK, mrOk},
        {{mbCancel, mbOK}, {L"OKPanel", L"CancelPanel"}, mbCancel, mrCancel},
        {{mbNo, mbCancel, mbYes}, {L"YesPanel", L"NoPanel", L"CancelPanel"}, mbNo, mrNo},
        {{mbIgnore, mbAbort, mbRetry}, {L"AbortPanel", L"RetryPanel", L"IgnorePanel"}, mbRetry, mrRetry},
        {{mbYesToAll, mbAll, mbNoToAll},
         {L"AllPanel", L"NoToAllPanel", L"YesToAllPanel"},
         mbYesToAll,
         mrYesToAll},
        {{mbHelp, mbOK}, {L"OKPanel", L"HelpPanel"}, mbOK, mrOk},
    };
    auto form = Make<TKVModalForm>();
    ModalHooks hooks;
    for (const Case& c : cases)
    {
        form->Buttons = c.Set;
        std::vector<String> shown;
        // The hook runs while the form is shown modally; registering it again replaces the
        // previous case's handler.
        hooks.On(L"TKVModalForm",
                 [&](TForm&)
                 {
                     std::vector<TPanel*> visible;
                     for (int i = 0; i < MsgDlgBtnCount; ++i)
                     {
                         if (form->ButtonPanels(static_cast<TMsgDlgBtn>(i))->Visible())
                         {
                             visible.push_back(form->ButtonPanels(static_cast<TMsgDlgBtn>(i)));
                         }
                     }
                     std::sort(visible.begin(), visible.end(),
                               [](TPanel* a, TPanel* b) { return a->Left() < b->Left(); });
                     for (TPanel* p : visible)
                     {
                         shown.push_back(p->Name());
                     }
                     // Right-aligned along the bottom, without gaps.
                     EXPECT_EQ(visible.back()->BoundsRect().Right, form->ButtonPanel->ClientWidth());
                     EXPECT_EQ(form->ButtonPanel->Top() + 31, form->ClientHeight());
                     if (c.Set.Contains(mbHelp))
                     {
                         // Help ends nothing.
                         ClickAt(*form->ButtonOf(mbHelp), 10, 10);
                         EXPECT_EQ(form->ModalResult(), mrNone);
                     }
                     ClickAt(*form->ButtonOf(c.Pressed), 10, 10);
                 });
        // Execute returns the modal result of the pressed button and hides the form afterwards.
        EXPECT_EQ(form->Execute(), c.Result);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_FALSE(form->Visible());
    }
    // No modal window other than the hooked one appeared.
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST_F(FormChainTest, ModalButtonsCaptionsResultsAndTheDefaultButton)
{
    auto form = Make<TKVModalForm>();
    const wchar_t* captions[] = {L"Yes",    L"No",  L"&OK",       L"&Cancel",    L"Abort", L"Retry",
                                 L"Ignore", L"All", L"No to All", L"Yes to All", L"Help"};
    // The results follow the order of the captions; Help has result 0, so pressing it does not
    // close the dialog.
    const TModalResult results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    for (int i = 0; i < MsgDlgBtnCount; ++i)
    {
        const TButton* button = form->ButtonOf(static_cast<TMsgDlgBtn>(i));
        EXPECT_EQ(button->Caption(), captions[i]);
        EXPECT_EQ(button->ModalResult, results[i]);
        EXPECT_EQ(button->Default(), i == mbOK);
        EXPECT_EQ(button->Width(), 75);
        EXPECT_EQ(button->Height(), 25);
        // Each button is 75 pixels wide on a panel of 83 pixels, which leaves 8 pixels of spacing
        // per button.
        EXPECT_EQ(form->ButtonPanels(static_cast<TMsgDlgBtn>(i))->Width(), 83);
    }

    // Enter presses the default button.
    form->Buttons = {mbOK, mbCancel};
    ModalHooks hooks;
    hooks.On(L"TKVModalForm", [&](TForm& f) { SendKey(f, VK_RETURN); });
    // Enter presses OK because it is the only default button.
    EXPECT_EQ(form->Execute(), mrOk);
    // Closing the window cancels.
    hooks.On(L"TKVModalForm", [&](TForm& f) { f.Close(); });
    // Closing the window without a button yields mrCancel.
    EXPECT_EQ(form->Execute(), mrCancel);
}

TEST_F(FormChainTest, AllElevenButtonsPicture)
{
    auto form = Make<TKVModalForm>();
    form->SetCaption(L"All eleven buttons");
    // Eleven panels of 83 pixels plus a 20-pixel margin make 933 pixels, so the whole row fits and
    // the left edge of Yes stays at or above 0.
    form->SetWidth(11 * 83 + 20);
    for (int i = 0; i < MsgDlgBtnCount; ++i)
    {
        form->Buttons.Include(static_cast<TMsgDlgBtn>(i));
    }
    ModalHooks hooks;
    std::string path;
    hooks.On(L"TKVModalForm",
             [&](TForm& f)
             {
                 for (int i = 1; i < MsgDlgBtnCount; ++i)
                 {
                     EXPECT_LT(form->ButtonPanels(static_cast<TMsgDlgBtn>(i - 1))->Left(),
                               form->ButtonPanels(static_cast<TMsgDlgBtn>(i))->Left());
                 }
                 EXPECT_GE(form->ButtonPanels(mbYes)->Left(), 0);
                 // Saves a picture for people to look at; setting the modal result afterwards ends
                 // Execute.
                 path = GrabToArtifactPng(f, "modal-buttons.png");
                 f.SetModalResult(mrOk);
             });
    EXPECT_EQ(form->Execute(), mrOk);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The keyword comes from the visible control under the point, searching nested controls. Where
// visible controls overlap, the one created later wins, and hidden controls are skipped.
TEST_F(FormChainTest, HelpContextAtPosition)
{
    auto form = Make<TKVForm>();
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    auto control = [&](TWinControl* parent, TRect r, const wchar_t* keyword)
    {
        auto* label = new TLabel(form.get());
        label->SetAutoSize(false);
        label->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        label->HelpKeyword = keyword;
        label->SetParent(parent);
        return label;
    };
    control(form.get(), Rect(0, 0, 100, 100), L"first");
    auto* panel = new TPanel(form.get());
    panel->SetBounds(50, 50, 100, 100);
    panel->HelpKeyword = L"panel";
    panel->SetParent(form.get());
    control(panel, Rect(10, 10, 30, 30), L"nested");
    control(form.get(), Rect(0, 0, 400, 300), L"hidden")->Hide();

    auto at = [&](int x, int y)
    { return form->GetHelpContextAtPos(form.get(), form->ClientToScreen(Point(x, y))); };
    EXPECT_EQ(at(20, 20), L"first");
    // Overlapping: the later one in ownership order.
    EXPECT_EQ(at(55, 55), L"panel");
    // Inside the panel, where it is shown.
    EXPECT_EQ(at(65, 65), L"nested");
    EXPECT_EQ(at(140, 140), L"panel");
    // Only the hidden label covers this point, so there is no keyword.
    EXPECT_EQ(at(300, 250), L"");
    EXPECT_EQ(form->GetHelpSessionID(), L"");
}

// Setting the form's font passes the new name to labels and panels that have their own font, but
// they keep their own size and style. A control that inherits its font takes the whole font, and
// buttons keep their own font.
TEST_F(FormChainTest, FontChangeGivesLabelsAndPanelsTheWindowsFontName)
{
    auto form = Make<TKVIntlForm>();
    auto* inherited = new TLabel(form.get());
    inherited->SetParent(form.get());
    TFont own;
    own.Name = L"Courier New";
    own.Size = 14;
    own.Style = {fsBold};
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetFont(own);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetFont(own);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetFont(own);

    TFont font;
    font.Name = L"Arial";
    font.Size = 10;
    form->SetFont(font);

    EXPECT_EQ(inherited->Font().Name, L"Arial");
    EXPECT_EQ(inherited->Font().Size, 10);
    for (TControl* c : {static_cast<TControl*>(label), static_cast<TControl*>(panel)})
    {
        EXPECT_EQ(c->Font().Name, L"Arial");
        EXPECT_EQ(c->Font().Size, 14);
        EXPECT_TRUE(c->Font().Style.Contains(fsBold));
        EXPECT_FALSE(c->ParentFont());
    }
    EXPECT_EQ(button->Font().Name, L"Courier New");
}

// Close sets the flag, and it stays set even when a later close query is refused.
TEST_F(FormChainTest, IsClosedStaysTrueOnceAClose)
{
    auto form = Make<TKVBaseForm>();
    EXPECT_FALSE(form->IsClosed());
    form->Show();
    form->Close();
    EXPECT_TRUE(form->IsClosed());
    EXPECT_FALSE(form->Visible());
    // A later refusal does not take it back.
    form->Show();
    form->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_TRUE(form->IsClosed());
    EXPECT_TRUE(form->Visible());
    // The dirty flag starts false and reports exactly what SetDirty stored.
    EXPECT_FALSE(form->GetDirty());
    form->SetDirty(true);
    EXPECT_TRUE(form->GetDirty());
}
