/*
 * Splits the control into two panes with a bar between them, keeping the first pane's size,
 * `position_`, within pixel margins and, while `usePercent_` is set, within percentage limits.
 * Every setter funnels into `Clamp` and then `PlacePanes`, which sets the bounds of both panes
 * from `position_`, `barSize_` and `orientation_`. `Resized` re-derives the position for the new
 * size, from `percent_` or by clamping the old pixel value. A left-button drag starts in
 * `MouseDown`, follows the pointer through `SetPosition` in `MouseMove`, and ends in `MouseUp`.
 */
#include "vcl/controls/TRzSplitter.h"

#include <algorithm>
#include <cmath>

TRzSplitter::TRzSplitter(TComponent* prmOwner)
    : TWinControl(prmOwner), upperLeft_(new TRzSplitterPane(this)), lowerRight_(new TRzSplitterPane(this))
{
    upperLeft_->SetParent(this);
    lowerRight_->SetParent(this);
    // The split cursor belongs to the bar alone.
    upperLeft_->SetCursor(crArrow);
    lowerRight_->SetCursor(crArrow);
    SetCursor(crHSplit);
    SetBounds(0, 0, 200, 100);
}

// The room is the length along the split axis minus the bar, never below zero: a width of 200 with
// a 4 pixel bar leaves 196.
int TRzSplitter::Room() const
{
    const int extent = orientation_ == orHorizontal ? Width() : Height();
    return std::max(0, extent - barSize_);
}

// Example with room 196, `marginMin_` 10, `marginMax_` 20, percent limits 25 and 75: the margins
// give 10..176, the percentages give ceil(49)=49..floor(147)=147, so the range is 49..147.
int TRzSplitter::Clamp(int prmPosition) const
{
    const int room = Room();
    int low = marginMin_;
    int high = room - marginMax_;
    if (usePercent_ && room > 0)
    {
        low = std::max(low, static_cast<int>(std::ceil(room * percentMin_ / 100.0)));
        high = std::min(high, static_cast<int>(std::floor(room * percentMax_ / 100.0)));
    }
    // The upper bound is held at zero or more, and the lower bound is cut to it, because
    // `std::clamp` needs low ≤ high. When the margins overlap, the upper bound wins: room 20 with
    // `marginMin_` 30 gives position 20.
    return std::clamp(prmPosition, std::min(low, std::max(0, high)), std::max(0, high));
}

// Rounds the percentage of the room to pixels, then clamps: 50% of 196 gives 98.
int TRzSplitter::PositionOfPercent() const
{
    return Clamp(static_cast<int>(std::lround(Room() * percent_ / 100.0)));
}

void TRzSplitter::SetPosition(int prmPosition)
{
    const int position = Clamp(prmPosition);
    const int room = Room();
    // The percentage is taken from the clamped pixel value, so it follows each drag: position 49
    // in room 196 gives 25%.
    if (usePercent_ && room > 0)
    {
        percent_ =
            std::clamp(static_cast<int>(std::lround(position * 100.0 / room)), percentMin_, percentMax_);
    }
    // `OnChange` fires only when the pixel position really moves, but the panes are placed again
    // in every case.
    const bool changed = position != position_;
    position_ = position;
    PlacePanes();
    if (changed && OnChange)
    {
        OnChange(this);
    }
}

void TRzSplitter::SetUsePercent(bool prmUsePercent)
{
    usePercent_ = prmUsePercent;
    // Switching the mode on moves the split to the stored percentage; switching it off keeps the
    // current pixel position, clamped by the margins alone.
    SetPosition(usePercent_ ? PositionOfPercent() : position_);
}

void TRzSplitter::SetPercent(int prmPercent)
{
    // The percentage is kept within its limits even when it is not in use, so a later switch to
    // `usePercent_` starts from a valid value.
    percent_ = std::clamp(prmPercent, percentMin_, percentMax_);
    if (usePercent_)
    {
        position_ = PositionOfPercent();
        PlacePanes();
    }
}

void TRzSplitter::SetPercentMin(int prmPercent)
{
    // The minimum is kept at or below the maximum, and the current percentage is pulled into the
    // new range.
    percentMin_ = std::clamp(prmPercent, 0, percentMax_);
    SetPercent(percent_);
}

void TRzSplitter::SetPercentMax(int prmPercent)
{
    // The maximum is kept at or above the minimum, and no higher than 100.
    percentMax_ = std::clamp(prmPercent, percentMin_, 100);
    SetPercent(percent_);
}

void TRzSplitter::SetMarginMin(int prmMargin)
{
    marginMin_ = std::max(0, prmMargin);
    // The new margin takes effect by clamping the current position again.
    SetPosition(position_);
}

void TRzSplitter::SetMarginMax(int prmMargin)
{
    marginMax_ = std::max(0, prmMargin);
    SetPosition(position_);
}

void TRzSplitter::SetOrientation(TOrientation prmOrientation)
{
    orientation_ = prmOrientation;
    // The bar's cursor follows the axis; `Resized` then recomputes the position against the other
    // dimension.
    SetCursor(orientation_ == orHorizontal ? crHSplit : crVSplit);
    Resized();
}

void TRzSplitter::SetBarSize(int prmBarSize)
{
    barSize_ = std::max(0, prmBarSize);
    Resized();
}

void TRzSplitter::SetHiddenPane(THiddenPane prmPane)
{
    hiddenPane_ = prmPane;
    // With `hpNone`, both panes are visible; otherwise only the other pane is.
    upperLeft_->SetVisible(prmPane != hpUpperLeft);
    lowerRight_->SetVisible(prmPane != hpLowerRight);
    PlacePanes();
}

void TRzSplitter::Resized()
{
    // The percentage decides the split of the new size; without it the first pane keeps its size.
    position_ = usePercent_ ? PositionOfPercent() : Clamp(position_);
    // The panes are placed before the base class handles the resize.
    PlacePanes();
    TWinControl::Resized();
}

void TRzSplitter::PlacePanes()
{
    const int w = Width();
    const int h = Height();
    // A hidden pane keeps its old bounds; the visible pane takes the whole client area and no bar
    // is left.
    if (hiddenPane_ == hpUpperLeft)
    {
        lowerRight_->SetBounds(0, 0, w, h);
        return;
    }
    if (hiddenPane_ == hpLowerRight)
    {
        upperLeft_->SetBounds(0, 0, w, h);
        return;
    }
    // The second pane starts after the bar. Width 200, position 98 and bar 4 give the first pane
    // 0..98 and the second pane x = 102, width 98. The gap is the splitter's own surface, so the
    // mouse handlers below receive clicks on the bar.
    const int second = position_ + barSize_;
    if (orientation_ == orHorizontal)
    {
        upperLeft_->SetBounds(0, 0, position_, h);
        lowerRight_->SetBounds(second, 0, std::max(0, w - second), h);
    }
    else
    {
        upperLeft_->SetBounds(0, 0, w, position_);
        lowerRight_->SetBounds(0, second, w, std::max(0, h - second));
    }
}

void TRzSplitter::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // Only the left button starts a drag, and only while both panes show.
    dragging_ = prmButton == mbLeft && hiddenPane_ == hpNone;
    TWinControl::MouseDown(prmButton, prmShift, prmX, prmY);
}

void TRzSplitter::MouseMove(TShiftState prmShift, int prmX, int prmY)
{
    if (dragging_)
    {
        // Subtracting half the bar keeps the bar centred under the pointer: x = 120 with a 4 pixel
        // bar gives position 118.
        SetPosition((orientation_ == orHorizontal ? prmX : prmY) - barSize_ / 2);
    }
    TWinControl::MouseMove(prmShift, prmX, prmY);
}

void TRzSplitter::MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    // Any button release ends the drag.
    dragging_ = false;
    TWinControl::MouseUp(prmButton, prmShift, prmX, prmY);
}
