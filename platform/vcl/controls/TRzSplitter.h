#pragma once
// A splitter with two panes and a bar between them that the user drags. With orHorizontal the panes
// stand left and right, with orVertical above each other. Position is the first pane's size in
// pixels; with UsePercent the split is kept as a percentage of the room the panes share, so it
// survives a resize, and stays between PercentMin and PercentMax. Either pane can be hidden: the
// other one then fills the splitter and the bar goes.
#include "vcl/controls/TRzSplitterPane.h"

enum TOrientation
{
    orHorizontal,
    orVertical
};

enum THiddenPane
{
    hpNone,
    hpUpperLeft,
    hpLowerRight
};

class TRzSplitter : public TWinControl
{
    VCL_CLASS(TRzSplitter, TWinControl)

    explicit TRzSplitter(TComponent* prmOwner);

    TRzSplitterPane* UpperLeft() const { return upperLeft_; }
    TRzSplitterPane* LowerRight() const { return lowerRight_; }

    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation prmOrientation);
    int BarSize() const { return barSize_; }
    void SetBarSize(int prmBarSize);

    int Position() const { return position_; }
    // Within the margins and, with UsePercent, the percentage limits; the percentage follows.
    void SetPosition(int prmPosition);
    bool UsePercent() const { return usePercent_; }
    void SetUsePercent(bool prmUsePercent);
    int Percent() const { return percent_; }
    void SetPercent(int prmPercent);
    int PercentMin() const { return percentMin_; }
    int PercentMax() const { return percentMax_; }
    void SetPercentMin(int prmPercent);
    void SetPercentMax(int prmPercent);
    // The least size in pixels of each pane.
    void SetMarginMin(int prmMargin);
    void SetMarginMax(int prmMargin);

    THiddenPane HiddenPane() const { return hiddenPane_; }
    void SetHiddenPane(THiddenPane prmPane);

    TNotifyEvent OnChange;

protected:
    void Resized() override;
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void MouseMove(TShiftState prmShift, int prmX, int prmY) override;
    void MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;

private:
    // The room the two panes share.
    int Room() const;
    int Clamp(int prmPosition) const;
    int PositionOfPercent() const;
    void PlacePanes();

    TRzSplitterPane* upperLeft_;
    TRzSplitterPane* lowerRight_;
    TOrientation orientation_ = orHorizontal;
    int barSize_ = 4;
    int position_ = 100;
    bool usePercent_ = false;
    int percent_ = 50;
    int percentMin_ = 0;
    int percentMax_ = 100;
    int marginMin_ = 0;
    int marginMax_ = 0;
    THiddenPane hiddenPane_ = hpNone;
    bool dragging_ = false;
};
