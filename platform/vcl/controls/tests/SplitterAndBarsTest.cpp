// The splitter's percentage and limits, the scroll bar's OnScroll, the tool bar's order, the date
// picker's day, and the checked state of check boxes, radio buttons and spin edits.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TCheckBox.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TRadioButton.h"
#include "vcl/controls/TRzSpinEdit.h"
#include "vcl/controls/TRzSplitter.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TToolBar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(Splitter, KeepsItsPercentageAcrossAResizeAndNeverGoesBelowItsMinimum)
{
    TRzSplitter splitter(nullptr);
    splitter.SetBarSize(4);
    splitter.SetBounds(0, 0, 504, 300);
    splitter.SetUsePercent(true);
    splitter.SetPercentMin(70);
    // Of 504 pixels the 4-pixel bar leaves 500, and 79 % of 500 is 395; the second pane starts
    // after the bar, at 399.
    splitter.SetPercent(79);
    EXPECT_EQ(splitter.Position(), 395);
    EXPECT_EQ(splitter.UpperLeft()->BoundsRect(), Rect(0, 0, 395, 300));
    EXPECT_EQ(splitter.LowerRight()->BoundsRect(), Rect(399, 0, 504, 300));

    // The percentage stays 79 at the new width: 1000 usable pixels give 790, and the second pane
    // starts at 794.
    splitter.SetWidth(1004);
    EXPECT_EQ(splitter.Percent(), 79);
    EXPECT_EQ(splitter.Position(), 790);
    EXPECT_EQ(splitter.LowerRight()->Left(), 794);

    // Dragged or set below the minimum, it stops there.
    splitter.SetPosition(100);
    EXPECT_EQ(splitter.Percent(), 70);
    EXPECT_EQ(splitter.Position(), 700);
    // A percentage below the minimum is held there as well, so the position stays 700.
    splitter.SetPercent(10);
    EXPECT_EQ(splitter.Position(), 700);

    // A hidden second pane gives the first the whole splitter; shown again, the split returns.
    splitter.SetHiddenPane(hpLowerRight);
    EXPECT_FALSE(splitter.LowerRight()->Visible());
    // The bar disappears with the pane, so the first pane gets all 1004 pixels.
    EXPECT_EQ(splitter.UpperLeft()->BoundsRect(), Rect(0, 0, 1004, 300));
    splitter.SetHiddenPane(hpNone);
    // The split comes back at 70 %, 700 pixels.
    EXPECT_EQ(splitter.UpperLeft()->Width(), 700);

    // Stacked panes split the height; 70 % of 296 pixels is 207.2, so the least is 208.
    splitter.SetOrientation(orVertical);
    EXPECT_EQ(splitter.UpperLeft()->BoundsRect(), Rect(0, 0, 1004, 208));
    // The second pane starts after the 208-pixel pane and the 4-pixel bar, at 212.
    EXPECT_EQ(splitter.LowerRight()->Top(), 212);
}

// OnScroll receives each user move with its code and the proposed position by reference, and
// whatever it leaves there becomes the position of both the control and the widget.
TEST(ScrollBar, ThePositionOnScrollLeavesWins)
{
    TScrollBar bar(nullptr);
    bar.SetKind(sbVertical);
    bar.SetParams(1, 1, 20);
    bar.SetPageSize(5);
    std::vector<std::pair<TScrollCode, int>> seen;
    int changes = 0;
    bar.OnChange = [&](TObject*) { ++changes; };
    bar.OnScroll = [&](TObject*, TScrollCode ScrollCode, int& ScrollPos)
    {
        seen.emplace_back(ScrollCode, ScrollPos);
        if (ScrollCode == scPageDown)
        {
            ScrollPos = 3;
        }
    };
    auto* widget = static_cast<QScrollBar*>(ControlWidget(bar));
    // One line step moves the position from 1 to 2.
    widget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.Position(), 2);
    widget->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(widget->value(), 3);
    widget->triggerAction(QAbstractSlider::SliderToMaximum);
    // The page covers positions 16 to 20.
    EXPECT_EQ(bar.Position(), 16);
    // Only the code of the page step is checked, since the handler overwrote its proposed position
    // with 3.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(scLineDown, 2));
    EXPECT_EQ(seen[1].first, scPageDown);
    EXPECT_EQ(seen[2], std::make_pair(scBottom, 16));
    // OnChange fires once for each of the three user moves.
    EXPECT_EQ(changes, 3);

    // Positions set by program stay within the range and fire no OnScroll.
    bar.SetPosition(-5);
    // -5 is pulled up to the minimum, 1.
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ButtonControls, CheckingFiresOnClickAndRadioButtonsExcludeEachOther)
{
    TPanel host(nullptr);
    TCheckBox box(&host);
    box.SetParent(&host);
    int boxClicks = 0;
    box.OnClick = [&](TObject*) { ++boxClicks; };
    // The second SetChecked(true) changes nothing, so OnClick fires only once.
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(boxClicks, 1);

    TRadioButton a(&host);
    TRadioButton b(&host);
    a.SetParent(&host);
    b.SetParent(&host);
    int clicks = 0;
    a.OnClick = b.OnClick = [&](TObject*) { ++clicks; };
    a.SetChecked(true);
    // Checking b unchecks a, its sibling on the same parent; each check counts as a click, and a
    // losing its check does not.
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_EQ(clicks, 2);
    // Unchecking is no click.
    b.SetChecked(false);
    EXPECT_FALSE(b.Checked());
    EXPECT_EQ(clicks, 2);
}

TEST(SpinEdit, ValueStaysWithinItsLimits)
{
    TRzSpinEdit spin(nullptr);
    spin.SetMin(1);
    spin.SetMax(100);
    spin.SetValue(1);
    int changes = 0;
    spin.OnChange = [&](TObject*) { ++changes; };
    // 250 is cut to the maximum of 100; lowering the maximum to 3 drags the value down with it; 0
    // is raised to the minimum of 1. Each of the three clamped changes fires OnChange.
    spin.SetValue(250);
    EXPECT_EQ(spin.Value(), 100);
    spin.SetMax(3);
    EXPECT_EQ(spin.Value(), 3);
    spin.SetValue(0);
    EXPECT_EQ(spin.Value(), 1);
    EXPECT_EQ(changes, 3);
}

TEST(ToolBar, ChildrenStandLeftToRightWithSeparatorsBetween)
{
    TToolBar bar(nullptr);
    bar.Indent = 2;
    TPanel* first = new TPanel(&bar);
    first->SetBounds(0, 0, 23, 22);
    first->SetParent(&bar);
    bar.AddSeparator();
    TPanel* hidden = new TPanel(&bar);
    hidden->SetParent(&bar);
    hidden->Hide();
    TPanel* second = new TPanel(&bar);
    second->SetBounds(0, 0, 30, 22);
    second->SetParent(&bar);
    // With Indent 2, the first panel stands at 2 and ends at 25, where the separator goes. The
    // hidden panel takes no room, so the second panel follows right after the separator.
    bar.Arrange();
    EXPECT_EQ(first->Left(), 2);
    ASSERT_EQ(bar.SeparatorPositions().size(), 1u);
    EXPECT_EQ(bar.SeparatorPositions()[0], 25);
    EXPECT_EQ(second->Left(), 25 + TToolBar::SeparatorWidth);
}

TEST(DateTimePicker, KeepsTheWholeDayAndTellsEachChangeOnce)
{
    TDateTimePicker picker(nullptr);
    int changes = 0;
    picker.OnChange = [&](TObject*) { ++changes; };
    // The time part .75 is dropped, and 45000.25 names the same day, so only the first call counts
    // as a change.
    picker.SetDate(45000.75);
    EXPECT_EQ(picker.Date(), 45000);
    picker.SetDate(45000.25);
    EXPECT_EQ(changes, 1);
    int closeUps = 0;
    picker.OnCloseUp = [&](TObject*) { ++closeUps; };
    // CloseUp sets the day and fires OnChange and OnCloseUp once each.
    picker.CloseUp(45001);
    EXPECT_EQ(picker.Date(), 45001);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(closeUps, 1);
}

// The calendar is made on the first click (or key) in the field, and a date taken from it then
// is a close-up with that date.
TEST(DateTimePicker, ADateTakenFromTheCalendarClosesUp)
{
    TDateTimePicker picker(nullptr);
    QWidget* field = picker.Impl().Widget.data();
    EXPECT_EQ(field->findChild<QCalendarWidget*>(), nullptr) << "no calendar before the user asks";
    int closeUps = 0;
    picker.OnCloseUp = [&](TObject*) { ++closeUps; };
    // The press lands inside the field, with its global position mapped from the field's own
    // coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    auto* calendar = field->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    // Emitting clicked stands for the user picking a day; that day must become Date in the same
    // day numbering that SetDate uses.
    emit calendar->clicked(QDate(2023, 3, 15));
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(picker.Date(), 45000);
}
