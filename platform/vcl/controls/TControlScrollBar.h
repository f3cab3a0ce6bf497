#pragma once
// One scroll bar of a scroll box: the range is the extent of the box's children, the position the
// offset of the view into it.
#include "vcl/controls/TScrollBar.h"

class TScrollBox;

class TControlScrollBar
{
public:
    TControlScrollBar(TScrollBox& prmBox, TScrollBarKind prmKind) : box_(prmBox), kind_(prmKind) {}

    TScrollBarKind Kind() const { return kind_; }
    // The extent of the children along this bar: the right or bottom edge of the farthest one.
    int Range() const;
    // 0 .. Range - the client extent; a position out of it is clamped.
    int Position() const;
    void SetPosition(int prmPosition);
    // Whether the bar shows: only while the children reach beyond the view.
    bool IsScrollBarVisible() const;

private:
    TScrollBox& box_;
    TScrollBarKind kind_;
};
