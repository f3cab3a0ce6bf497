// Forms: two-phase creation, the screen, position, constraints, close and close query, the modal
// run, window flags and region, data modules.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TButton.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TDataModule.h"
#include "vcl/forms/TForm.h"
#include "vcl/forms/TScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The order in which construction, Created and OnCreate run; tests clear it before each creation
// they check.
std::vector<std::string> Steps;
// Counts TStepForm destructor runs, so a test can tell whether and when a form was freed.
int FormsFreed = 0;

class TStepForm : public TForm
{
    VCL_CLASS(TStepForm, TForm)

    explicit TStepForm(TComponent* prmOwner) : TForm(prmOwner)
    {
        Steps.push_back("constructor");
        OnCreate = [](TObject*) { Steps.push_back("OnCreate"); };
    }
    ~TStepForm() override { ++FormsFreed; }

protected:
    void Created() override
    {
        // The base Created runs first, so the step recorded below and any throw come after it.
        TForm::Created();
        Steps.push_back("Created " + StringToUtf8(ClassName()));
        if (Fail)
        {
            throw Exception(L"creation failed");
        }
    }

public:
    // Shared by every TStepForm: a test that sets it must reset it before another TStepForm is
    // created.
    static bool Fail;
};
bool TStepForm::Fail = false;

class TStepModule : public TDataModule
{
    VCL_CLASS(TStepModule, TDataModule)

    explicit TStepModule(TComponent* prmOwner) : TDataModule(prmOwner)
    {
        OnCreate = [](TObject*) { Steps.push_back("module OnCreate"); };
    }

protected:
    // Records its step without calling TDataModule::Created, yet TwoPhaseCreation still expects
    // OnCreate after it.
    void Created() override { Steps.push_back("module Created"); }
};

std::unique_ptr<TForm> NewForm()
{
    // Owned by no component, so the returned unique_ptr alone frees the form at the end of the
    // test.
    return std::unique_ptr<TForm>(Forms::Create<TForm>(nullptr));
}
} // namespace

TEST(Form, TwoPhaseCreation)
{
    Steps.clear();
    std::unique_ptr<TStepForm> form(Forms::Create<TStepForm>(nullptr));
    // Constructor first, then Created as the second phase of Forms::Create, then the OnCreate
    // handler.
    EXPECT_EQ(Steps, (std::vector<std::string>{"constructor", "Created TStepForm", "OnCreate"}));

    Steps.clear();
    std::unique_ptr<TStepModule> module(Forms::Create<TStepModule>(nullptr));
    EXPECT_EQ(Steps, (std::vector<std::string>{"module Created", "module OnCreate"}));
}

TEST(Form, AnExceptionInCreatedFreesTheFormAndPropagates)
{
    TComponent owner(nullptr);
    const int forms = Screen->FormCount();
    FormsFreed = 0;
    TStepForm::Fail = true;
    // With an owner given, a failed creation must free the form and take it back out of both the
    // owner and the screen, as the three checks below show.
    EXPECT_THROW(Forms::Create<TStepForm>(&owner), Exception);
    // Reset at once, so later tests creating a TStepForm do not throw.
    TStepForm::Fail = false;
    EXPECT_EQ(FormsFreed, 1);
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(Screen->FormCount(), forms);
}

TEST(Form, ScreenAndCentredPosition)
{
    EXPECT_EQ(Screen->Width(), 1280);
    EXPECT_EQ(Screen->Height(), 1024);
    auto form = NewForm();
    EXPECT_GE(Screen->IndexOfForm(form.get()), 0);
    form->SetBounds(0, 0, 400, 300);
    form->Position = poDesktopCenter;
    form->Show();
    // Centred at the first Show: (1280 - 400) / 2 = 440 and (1024 - 300) / 2 = 362.
    EXPECT_EQ(form->Left(), 440);
    EXPECT_EQ(form->Top(), 362);
    EXPECT_EQ(Screen->ActiveForm(), form.get());
    // Centred at the first showing only.
    form->Hide();
    form->SetLeft(10);
    form->Show();
    EXPECT_EQ(form->Left(), 10);

    // Hiding the active form makes another visible one active.
    auto other = NewForm();
    other->Show();
    EXPECT_EQ(Screen->ActiveForm(), other.get());
    other->Hide();
    EXPECT_EQ(Screen->ActiveForm(), form.get());

    Screen->SetSizeForTesting(800, 600);
    EXPECT_EQ(Screen->Width(), 800);
    // A 0 x 0 test size returns the screen to its default of 1280 x 1024.
    Screen->SetSizeForTesting(0, 0);
    EXPECT_EQ(Screen->Width(), 1280);
}

TEST(Form, ConstraintsLimitTheSize)
{
    auto form = NewForm();
    // 200 and 100 act as the minimum width and height and 500 as the maximum width; the maximum
    // height of 0 leaves the height unbounded, so 900 is kept.
    form->SetConstraints({200, 100, 500, 0});
    form->SetBounds(0, 0, 50, 50);
    EXPECT_EQ(form->Width(), 200);
    EXPECT_EQ(form->Height(), 100);
    form->SetBounds(0, 0, 900, 900);
    EXPECT_EQ(form->Width(), 500);
    EXPECT_EQ(form->Height(), 900);
}

TEST(Form, CloseAsksTheCloseQueryAndOnCloseDecides)
{
    auto form = NewForm();
    form->Show();
    int asked = 0;
    form->OnCloseQuery = [&](TObject*, bool& CanClose)
    {
        ++asked;
        // The first query refuses and every later one agrees, so the first Close leaves the form
        // shown and the second hides it.
        CanClose = asked > 1;
    };
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->Close();
    EXPECT_FALSE(form->Visible());

    // caFree: freed from the queue, after the handler.
    Steps.clear();
    FormsFreed = 0;
    // Held by a raw pointer because caFree has the form free itself.
    TStepForm* freed = Forms::Create<TStepForm>(nullptr);
    freed->Show();
    freed->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    freed->Close();
    // Not freed inside Close: FormsFreed is still 0 until the queued free runs, which WaitUntil
    // waits for.
    EXPECT_EQ(FormsFreed, 0);
    EXPECT_TRUE(WaitUntil([] { return FormsFreed == 1; }));
}

TEST(Form, ShowModalEndsWithTheModalResultItsCloseQueryAgreesTo)
{
    auto form = NewForm();
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->ModalResult = mrYes;
    ModalHooks hooks;
    hooks.On(L"TForm",
             [&](TForm&)
             {
                 // The hook runs while the modal loop is active, as the IsModal check inside it
                 // shows.
                 EXPECT_TRUE(form->IsModal());
                 // Clicking a button whose ModalResult is mrYes ends the modal run with that
                 // value.
                 ClickAt(*button, 5, 5);
             });
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->IsModal());

    // A refused close query keeps the loop running until a later result is accepted.
    int asked = 0;
    form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > 1; };
    hooks.On(L"TForm",
             [&](TForm& f)
             {
                 f.SetModalResult(mrOk);
                 // mrOk is set first and refused by the first query (asked 1); the posted mrAbort
                 // is accepted by the second (asked 2), so ShowModal returns mrAbort.
                 Application->Post([&f] { f.SetModalResult(mrAbort); });
             });
    EXPECT_EQ(form->ShowModal(), mrAbort);
    EXPECT_EQ(asked, 2);

    // Close gives mrCancel; a visible form cannot go modal.
    form->OnCloseQuery = nullptr;
    hooks.On(L"TForm", [](TForm& f) { f.Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    form->Show();
    // The form was just shown, so ShowModal throws instead of starting a loop.
    EXPECT_THROW(form->ShowModal(), Exception);
    EXPECT_TRUE(hooks.Unexpected.empty());
}

TEST(Form, WindowFlagsAndRegion)
{
    auto form = NewForm();
    QWidget* window = ControlWidget(*form);
    form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    form->SetBorderStyle(bsNone);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    form->SetCaption(L"Ünïcode caption");
    EXPECT_EQ(window->windowTitle().toStdWString(), L"Ünïcode caption");

    form->SetBounds(0, 0, 100, 100);
    // A triangle with corners (0,0), (100,0) and (0,100): (10,10) lies inside, and (90,90) lies
    // beyond the long side x + y = 100.
    form->SetWindowRegion({Point(0, 0), Point(100, 0), Point(0, 100)});
    EXPECT_TRUE(window->mask().contains(QPoint(10, 10)));
    EXPECT_FALSE(window->mask().contains(QPoint(90, 90)));
    // An empty point list removes the region and leaves no mask.
    form->SetWindowRegion({});
    EXPECT_TRUE(window->mask().isEmpty());
}
