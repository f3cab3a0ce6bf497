// Buttons with glyphs, entry controls, the image and the page control: states, values and what
// they report.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TBitBtn.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TMemo.h"
#include "vcl/controls/TPageControl.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TRzNumericEdit.h"
#include "vcl/controls/TScrollBox.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/controls/TTabSheet.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TForm.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

TEST(SpeedButton, GroupedButtonsStayDownUnlessAllUpIsAllowed)
{
    TPanel host(nullptr);
    auto* button = new TSpeedButton(&host);
    button->SetParent(&host);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->Click();
    EXPECT_FALSE(button->Down()) << "without a group a button springs back";
    button->GroupIndex = 1;
    button->Click();
    button->Click();
    EXPECT_TRUE(button->Down());
    button->AllowAllUp = true;
    button->Click();
    EXPECT_FALSE(button->Down());
    // Every one of the four clicks fires OnClick, whatever it did to Down.
    EXPECT_EQ(clicks, 4);
}

// The columns of a grabbed button where a pixel is near the colour (dark: the caption's text).
std::vector<int> ColumnsWith(TControl& prmButton, const std::function<bool(QColor)>& prmTest)
{
    // Each column is listed at most once, at the first matching pixel from the top, and columns
    // come in rising x. front and back are therefore the leftmost and rightmost.
    const QImage picture = prmButton.Impl().Widget->grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < picture.width(); ++x)
    {
        for (int y = 0; y < picture.height(); ++y)
        {
            if (prmTest(picture.pixelColor(x, y)))
            {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

bool IsDark(QColor prmColor)
{
    // QColor lightness runs 0..255; below 80 picks the dark caption text and not the grey face.
    return prmColor.lightness() < 80;
}

bool IsRed(QColor prmColor)
{
    return prmColor.red() > 200 && prmColor.green() < 60 && prmColor.blue() < 60;
}

TEST(SpeedButton, DrawsItsCaptionAloneOrBesideTheGlyphOnTheLayoutsSide)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(0, 0, 90, 23);
    form->Show();
    EXPECT_TRUE(ColumnsWith(*button, IsDark).empty()) << "nothing to draw yet";
    button->SetCaption(L"Select All");
    EXPECT_FALSE(ColumnsWith(*button, IsDark).empty()) << "a caption without glyph is drawn";

    // The glyph is drawn on its canvas and then GlyphChanged is called, so the button redraws with
    // the red square.
    button->Glyph().SetSize(12, 12);
    button->Glyph().Canvas().Brush.Color = clRed;
    button->Glyph().Canvas().FillRect(Rect(0, 0, 12, 12));
    button->GlyphChanged();
    for (const TButtonLayout layout : {blGlyphLeft, blGlyphRight})
    {
        button->SetLayout(layout);
        const std::vector<int> text = ColumnsWith(*button, IsDark);
        const std::vector<int> glyph = ColumnsWith(*button, IsRed);
        ASSERT_FALSE(text.empty()) << layout;
        ASSERT_FALSE(glyph.empty()) << layout;
        if (layout == blGlyphLeft)
        {
            // Glyph left: its rightmost red column lies before the text's leftmost dark column;
            // the other branch checks the mirror image.
            EXPECT_LT(glyph.back(), text.front());
        }
        else
        {
            EXPECT_GT(glyph.front(), text.back());
        }
    }
    button->SetCaption(L"");
    EXPECT_FALSE(ColumnsWith(*button, IsRed).empty()) << "the glyph alone";
}

TEST(BitBtn, AClickGivesTheFormItsModalResult)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    auto* button = new TBitBtn(form.get());
    button->SetParent(form.get());
    button->Glyph().SetSize(32, 16);
    button->SetNumGlyphs(2);
    button->ModalResult = mrOk;
    // The click hands mrOk to the form through TakeModalResult, without the form being shown
    // modally.
    button->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST(NumericEdit, ReadsTheTextAndShowsTheValueThroughItsFormat)
{
    TPanel host(nullptr);
    auto* edit = new TRzNumericEdit(&host);
    edit->SetParent(&host);
    const struct
    {
        const wchar_t* text;
        double value;
    } entered[] = {{L"2.7", 2.7}, {L"1,234", 1234}, {L"(1,234)", -1234}, {L"-5", -5}, {L"", 0}};
    for (const auto& c : entered)
    {
        edit->SetText(c.text);
        // "1,234" reads with grouping, parentheses make a negative, and empty text reads as 0.
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.text;
    }
    edit->SetValue(-1234.4);
    EXPECT_EQ(edit->Text(), L"(1,234)");
    edit->SetDisplayFormat(L"0.00");
    // The default display keeps no decimals, so -1234.4 shows as (1,234); the two-decimal format
    // then shows -1234.00.
    EXPECT_EQ(edit->Text(), L"-1234.00");
}

TEST(EntryControls, EditComboAndMemoKeepTheirTexts)
{
    TPanel host(nullptr);
    auto* edit = new TEdit(&host);
    edit->SetParent(&host);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText(L"abc");
    EXPECT_EQ(edit->Text(), L"abc");
    EXPECT_EQ(changes, 1);
    edit->SetMaxLength(2);
    // MaxLength 2 cuts "xyz" to "xy".
    edit->SetText(L"xyz");
    EXPECT_EQ(edit->Text(), L"xy");

    auto* combo = new TComboBox(&host);
    combo->SetParent(&host);
    combo->Items().Add(L"b");
    combo->Items().Add(L"a");
    // Sorting is turned on after the items were added and still reorders them, so "a" comes first.
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()[0], L"a");
    int choices = 0;
    combo->OnChange = [&](TObject*) { ++choices; };
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), L"b");
    EXPECT_EQ(choices, 0) << "a choice made in code is no user's change";
    // Changing the widget directly stands for the user's choice, which does fire OnChange.
    static_cast<QComboBox*>(combo->Impl().Widget.data())->setCurrentIndex(0);
    EXPECT_EQ(choices, 1) << "the user's choice";
    combo->SetText(L"typed");
    // Text that matches no item leaves no item chosen.
    EXPECT_EQ(combo->ItemIndex(), -1);

    auto* memo = new TMemo(&host);
    memo->SetParent(&host);
    memo->Lines().Add(L"one");
    memo->Lines().Add(L"two");
    // Lines are edited directly, so LinesChanged pushes them to the widget; the text joins them
    // with CR LF.
    memo->LinesChanged();
    EXPECT_EQ(memo->Text(), L"one\r\ntwo");
    EXPECT_EQ(memo->DisplayLineCount(), 2);
}

TEST(EntryControls, LeavingAnEditOrAPickerForAnotherControlIsItsExit)
{
    std::vector<String> exits;
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* picker = new TDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetTop(30);
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetTop(60);
    edit->OnExit = [&](TObject*) { exits.push_back(L"edit"); };
    picker->OnExit = [&](TObject*) { exits.push_back(L"picker"); };
    form->Show();
    // Focus moves through the event loop, so each step waits for its result instead of checking at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return form->Impl().Widget->isActiveWindow(); }));
    edit->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
    picker->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return exits.size() == 1; }));
    other->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return exits.size() == 2; }));
    EXPECT_EQ(exits, (std::vector<String>{L"edit", L"picker"}));
    form.reset();
    // Closing the form hides its children and moves the focus, yet no further OnExit runs.
    EXPECT_EQ(exits.size(), 2u) << "a window on its way out runs no handler";
}

TEST(Image, StretchProportionalAndCentre)
{
    TPanel host(nullptr);
    auto* image = new TImage(&host);
    image->SetParent(&host);
    image->SetBounds(0, 0, 200, 100);
    image->Picture().SetSize(50, 50);
    const struct
    {
        bool stretch, proportional, center;
        TRect expected;
    } cases[] = {
        {false, false, false, Rect(0, 0, 50, 50)},
        {false, false, true, Rect(75, 25, 125, 75)},
        {true, false, false, Rect(0, 0, 200, 100)},
        {true, true, false, Rect(50, 0, 150, 100)},
    };
    for (const auto& c : cases)
    {
        image->Stretch = c.stretch;
        image->Proportional = c.proportional;
        image->Center = c.center;
        const TRect r = image->DestRect();
        EXPECT_EQ(r.Left, c.expected.Left);
        EXPECT_EQ(r.Top, c.expected.Top);
        EXPECT_EQ(r.Right, c.expected.Right);
        EXPECT_EQ(r.Bottom, c.expected.Bottom);
    }
}

} // namespace

namespace
{

TEST(PageControl, TabsPagesAndTheActivePage)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    auto* pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    auto* first = new TTabSheet(form.get());
    first->SetCaption(L"First");
    first->SetPageControl(pages);
    auto* second = new TTabSheet(form.get());
    second->SetCaption(L"Second");
    second->SetPageControl(pages);
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(second->PageIndex(), 1);
    // The first sheet added is the active page until another is chosen.
    EXPECT_EQ(pages->ActivePage(), first);
    pages->SetActivePage(second);
    EXPECT_EQ(pages->ActivePage(), second);
    first->SetTabVisible(false);
    EXPECT_FALSE(first->TabVisible());
    delete second;
    // Deleting a sheet takes it out of the page count.
    EXPECT_EQ(pages->PageCount(), 1);
}

} // namespace

namespace
{

TEST(ScrollBox, ScrollsOverTheChildrenAddedAtRunTime)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 10, 200, 100);
    form->Show();
    EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());

    // Rows of labels, 30 apart, as the answer list of a question adds them.
    std::vector<TLabel*> rows;
    for (int i = 0; i < 8; ++i)
    {
        auto* row = new TLabel(box);
        row->SetParent(box);
        row->SetBounds(16, i * 30, 150, 30);
        rows.push_back(row);
    }
    EXPECT_EQ(box->ControlCount(), 8);
    // Eight rows 30 apart end at 240, which is more than the view's 100, so the vertical bar
    // shows.
    EXPECT_EQ(box->VertScrollBar().Range(), 240);
    EXPECT_TRUE(box->VertScrollBar().IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
    EXPECT_EQ(box->VertScrollBar().Position(), 0);

    box->VertScrollBar().SetPosition(60);
    EXPECT_EQ(box->VertScrollBar().Position(), 60);
    EXPECT_EQ(rows.back()->Top(), 210); // children keep their place in the area
    box->VertScrollBar().SetPosition(1000);
    // The furthest it can go is 240 - 100 = 140.
    EXPECT_EQ(box->VertScrollBar().Position(), 140); // clamped: the last row's bottom at the view's

    // A wide child brings the other bar, which takes room from the view.
    rows[0]->SetWidth(400);
    EXPECT_TRUE(box->HorzScrollBar().IsScrollBarVisible());
    // The wide row starts at 16 and is 400 wide, so the range is 416.
    EXPECT_EQ(box->HorzScrollBar().Range(), 416);

    // Freeing the children (clearing a question) leaves nothing to scroll.
    for (TLabel* row : rows)
    {
        delete row;
    }
    EXPECT_EQ(box->ControlCount(), 0);
    EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
    // With no children left both bars go away and the position returns to 0.
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
}

TEST(Image, ATransparentPictureLeavesItsTransparentColourOut)
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 100, 100);
    auto* host = new TPanel(form.get());
    host->SetParent(form.get());
    host->SetBevelOuter(bvNone);
    host->SetBounds(0, 0, 100, 100);
    host->SetColor(clRed);
    auto* image = new TImage(form.get());
    image->SetParent(host);
    image->SetBounds(10, 10, 20, 20);
    TBitmap& picture = image->Picture();
    picture.SetSize(20, 20);
    picture.Canvas().Brush.Color = clWhite;
    picture.Canvas().FillRect(Rect(0, 0, 20, 20));
    picture.Canvas().Brush.Color = clBlue;
    picture.Canvas().FillRect(Rect(5, 5, 15, 15));
    form->Show();
    for (const bool transparent : {false, true})
    {
        picture.SetTransparentColor(clWhite);
        picture.Transparent = transparent;
        image->PictureChanged();
        const QImage drawn = host->Impl().Widget->grab().toImage();
        // Host pixel 11,11 is the picture's 1,1, which is white. Made transparent, the white
        // leaves the red panel showing.
        EXPECT_EQ(drawn.pixelColor(11, 11), transparent ? QColor(255, 0, 0) : QColor(255, 255, 255));
        // Host pixel 20,20 is the picture's 10,10, inside the blue square, and stays blue either
        // way.
        EXPECT_EQ(drawn.pixelColor(20, 20), QColor(0, 0, 255));
    }
}

} // namespace
