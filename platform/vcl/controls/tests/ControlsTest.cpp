// Controls: the align rule, handles, hit tests of non-windowed controls, the parent font and the
// look of disabled controls.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TButton.h"
#include "vcl/controls/TCheckBox.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TRzMeter.h"
#include "vcl/controls/TRzStatusPane.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/grids/TStringGrid.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <QImage>

namespace
{
// Bounds are set before the parent and the alignment, so the position given here is the one
// AlignKey orders the child by.
TPanel* Child(TPanel& prmHost, TAlign prmAlign, TRect prmBounds)
{
    auto* panel = new TPanel(&prmHost);
    panel->SetBounds(prmBounds.Left, prmBounds.Top, prmBounds.Width(), prmBounds.Height());
    panel->SetParent(&prmHost);
    panel->SetAlign(prmAlign);
    return panel;
}
} // namespace

TEST(Align, EdgesFirstThenTheClientArea)
{
    TPanel host(nullptr);
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 300, 200);
    // The children arrive client first and top last, yet the placement follows the fixed order
    // top, bottom, left, right, client.
    TPanel* client = Child(host, alClient, Rect(0, 0, 10, 10));
    TPanel* right = Child(host, alRight, Rect(0, 0, 50, 10));
    TPanel* left = Child(host, alLeft, Rect(0, 0, 40, 10));
    TPanel* bottom = Child(host, alBottom, Rect(0, 0, 10, 30));
    TPanel* top = Child(host, alTop, Rect(0, 0, 10, 20));
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 20));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 170, 300, 200));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 40, 170));
    EXPECT_EQ(right->BoundsRect(), Rect(250, 20, 300, 170));
    EXPECT_EQ(client->BoundsRect(), Rect(40, 20, 250, 170));

    // Resizing the parent aligns again; a hidden control takes no space.
    top->Hide();
    host.SetBounds(0, 0, 400, 300);
    // With top hidden the area starts at 0: left spans 0..270 (300 minus bottom's 30), right
    // starts at 350 (400 minus 50), and the client takes 40..350.
    EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 40, 270));
    EXPECT_EQ(client->BoundsRect(), Rect(40, 0, 350, 270));
}

TEST(Align, AChildShownWhileTheParentAlignsIsAlignedToo)
{
    // As a board control shows its scroll bar when a resize gives it more cards than room.
    TPanel host(nullptr);
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 300, 200);
    TPanel* bar = Child(host, alRight, Rect(0, 0, 16, 10));
    bar->Hide();
    TPanel* client = Child(host, alClient, Rect(0, 0, 10, 10));
    client->OnResize = [&](TObject*) { bar->SetVisible(client->Width() < 400); };
    // The first pass gives the client the full 350. Its OnResize shows the bar during that pass
    // (350 < 400), which marks a second pass that puts the bar at 350-16=334.
    host.SetBounds(0, 0, 350, 200);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->BoundsRect(), Rect(334, 0, 350, 200));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 334, 200));
}

TEST(Align, PositionDecidesTheOrderWithinOneAlignment)
{
    TPanel host(nullptr);
    host.SetBevelOuter(bvNone);
    host.SetBounds(0, 0, 300, 20);
    TPanel* a = Child(host, alRight, Rect(0, 0, 10, 20));
    TPanel* b = Child(host, alRight, Rect(100, 0, 120, 20));
    TPanel* c = Child(host, alRight, Rect(200, 0, 230, 20));
    // Each one added is placed by its position against those already aligned: a stays at the edge.
    EXPECT_EQ(a->BoundsRect(), Rect(290, 0, 300, 20));
    EXPECT_EQ(b->BoundsRect(), Rect(270, 0, 290, 20));
    EXPECT_EQ(c->BoundsRect(), Rect(240, 0, 270, 20));

    // "Left := 0" in the order a, b, c moves each to the far left in turn: c, b, a on screen.
    a->SetLeft(0);
    b->SetLeft(0);
    c->SetLeft(0);
    // After the last move c spans 0..30 (key -30) against a at -270 and b at -260, so a goes back
    // to the edge, then b, then c.
    EXPECT_EQ(a->BoundsRect(), Rect(290, 0, 300, 20));
    EXPECT_EQ(b->BoundsRect(), Rect(270, 0, 290, 20));
    EXPECT_EQ(c->BoundsRect(), Rect(240, 0, 270, 20));

    // Along the top the same rule holds with Top.
    TPanel* first = Child(host, alTop, Rect(0, 5, 10, 9));
    TPanel* second = Child(host, alTop, Rect(0, 0, 10, 6));
    EXPECT_EQ(second->Top(), 0);
    // Once first is aligned its Top is 0, the same key as second's. List order would put first
    // first, so the tie can only go to second as the changed child, and first follows at second's
    // height, 6.
    EXPECT_EQ(first->Top(), 6);
}

TEST(Handles, WindowedControlsHaveHandlesTheLookupFinds)
{
    auto* panel = new TPanel(nullptr);
    auto* button = new TButton(nullptr);
    EXPECT_NE(panel->Handle(), button->Handle());
    EXPECT_EQ(FindControl(panel->Handle()), panel);
    EXPECT_EQ(FindControl(button->Handle()), button);
    const int handle = panel->Handle();
    delete panel;
    // Deleting the control takes its handle out of the table, and 0 is never given out.
    EXPECT_EQ(FindControl(handle), nullptr);
    EXPECT_EQ(FindControl(0), nullptr);
    delete button;
}

TEST(Handles, NonWindowedChildrenAreFoundByPosition)
{
    TPanel host(nullptr);
    host.SetBounds(0, 0, 200, 100);
    auto* label = new TLabel(&host);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 50, 20);
    label->SetParent(&host);
    auto* button = new TButton(&host);
    button->SetBounds(100, 10, 50, 20);
    button->SetParent(&host);
    EXPECT_EQ(host.ControlAtPos(Point(20, 15), false), label);
    EXPECT_EQ(host.ControlAtPos(Point(60, 15), false), nullptr); // the right edge is outside
    // The button is windowed, so it is skipped unless the third argument allows it.
    EXPECT_EQ(host.ControlAtPos(Point(110, 15), false), nullptr);
    EXPECT_EQ(host.ControlAtPos(Point(110, 15), false, true), button);
    label->SetEnabled(false);
    EXPECT_EQ(host.ControlAtPos(Point(20, 15), false), nullptr);
    EXPECT_EQ(host.ControlAtPos(Point(20, 15), true), label);
    label->Hide();
    // A hidden control is never hit, even when disabled controls are allowed.
    EXPECT_EQ(host.ControlAtPos(Point(20, 15), true), nullptr);
}

TEST(Font, ChildrenTakeTheParentsFontUntilTheyHaveTheirOwn)
{
    TPanel host(nullptr);
    auto* follows = new TLabel(&host);
    follows->SetParent(&host);
    auto* own = new TLabel(&host);
    own->SetParent(&host);
    TFont courier;
    courier.Name = L"Courier New";
    // Giving the label a font of its own clears its ParentFont, so the parent's later font passes
    // it by.
    own->SetFont(courier);
    EXPECT_FALSE(own->ParentFont());

    TFont arial;
    arial.Name = L"Arial";
    arial.Size = 12;
    host.SetFont(arial);
    EXPECT_EQ(follows->Font().Name, L"Arial");
    EXPECT_EQ(follows->Font().Size, 12);
    EXPECT_EQ(own->Font().Name, L"Courier New");
    own->SetParentFont(true);
    // Setting ParentFont again takes the parent's font back at once.
    EXPECT_EQ(own->Font().Name, L"Arial");
}

TEST(Controls, AControlCannotBeItsOwnAncestor)
{
    TPanel outer(nullptr);
    auto* inner = new TPanel(&outer);
    inner->SetParent(&outer);
    EXPECT_THROW(outer.SetParent(inner), Exception);
    // The refused SetParent leaves the tree as it was.
    EXPECT_EQ(inner->Parent(), &outer);
}

TEST(Controls, AClickBelongsToTheControlUnderTheMouseAlone)
{
    TPanel host(nullptr);
    host.SetBounds(0, 0, 200, 100);
    auto* label = new TLabel(&host);
    label->SetParent(&host);
    std::vector<std::string> clicks;
    host.OnClick = [&](TObject*) { clicks.push_back("panel"); };
    label->OnClick = [&](TObject*) { clicks.push_back("label"); };
    ClickAt(*label, 2, 2);
    ClickAt(host, 150, 50);
    // The press on the label does not also count as a click on the panel beneath it.
    EXPECT_EQ(clicks, (std::vector<std::string>{"label", "panel"}));
}

TEST(Disabled, EveryKindOfControlDrawsItsTextGreyWhileItOrItsParentIsDisabled)
{
    struct Case
    {
        const char* name;
        std::function<TControl*(TPanel&)> make;
    };
    const auto captioned = [](auto* prmControl)
    {
        prmControl->SetCaption(L"MMMMMM");
        return prmControl;
    };
    const Case cases[] = {
        {"button", [&](TPanel& p) { return captioned(new TButton(&p)); }},
        {"speed button", [&](TPanel& p) { return captioned(new TSpeedButton(&p)); }},
        {"label", [&](TPanel& p) { return captioned(new TLabel(&p)); }},
        {"check box", [&](TPanel& p) { return captioned(new TCheckBox(&p)); }},
        {"panel", [&](TPanel& p) { return captioned(new TPanel(&p)); }},
        {"status pane", [&](TPanel& p) { return captioned(new TRzStatusPane(&p)); }},
        {"edit",
         [](TPanel& p)
         {
             auto* edit = new TEdit(&p);
             edit->SetText(L"MMMMMM");
             return edit;
         }},
        {"meter",
         [](TPanel& p)
         {
             auto* meter = new TRzMeter(&p);
             meter->SetMeterValue(50);
             return meter;
         }},
        {"string grid",
         [](TPanel& p)
         {
             auto* grid = new TStringGrid(&p);
             grid->SetCells(1, 1, L"MMMMMM");
             grid->SetCells(2, 2, L"MMMMMM");
             return grid;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool parentDisabled : {false, true})
        {
            TPanel host(nullptr);
            host.SetBounds(0, 0, 300, 150);
            TControl* control = c.make(host);
            control->SetParent(&host);
            control->SetBounds(10, 10, 200, 100);
            // The font is copied, coloured and set back, so the control draws in blue with a font
            // of its own rather than the host's.
            TFont font = control->Font();
            font.Color = clBlue;
            control->SetFont(font);
            host.Show();
            const auto blue = [control]
            { return PixelsNear(ControlWidget(*control)->grab().toImage(), clBlue); };
            // Blue must show while enabled; otherwise a zero after disabling would prove nothing
            // about grey text.
            ASSERT_GT(blue(), 0) << "enabled, the text is in the font's colour";
            if (parentDisabled)
            {
                // A new host for each case and state, so a disabled state never carries into the
                // next round.
                host.SetEnabled(false);
            }
            else
            {
                control->SetEnabled(false);
            }
            EXPECT_EQ(blue(), 0) << (parentDisabled ? "parent disabled" : "disabled");
        }
    }
}
