#pragma once
// A scroll bar: a position between Min and Max - PageSize + 1 that the user moves by lines, pages
// or the thumb. OnScroll hears each move with its code and may change the position before it
// applies; positions set by program fire nothing.
#include "vcl/controls/TWinControl.h"

enum TScrollBarKind
{
    sbHorizontal,
    sbVertical
};

enum TScrollCode
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl
{
    VCL_CLASS(TScrollBar, TWinControl)

    explicit TScrollBar(TComponent* prmOwner);

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind prmKind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int Position() const { return position_; }
    void SetMin(int prmMin);
    void SetMax(int prmMax);
    void SetPageSize(int prmPageSize);
    void SetPosition(int prmPosition);
    void SetParams(int prmPosition, int prmMin, int prmMax);

    TScrollEvent OnScroll;

    // A move of the user: OnScroll, then the (possibly changed) position. The toolkit calls it.
    void UserScroll(TScrollCode prmCode, int prmPosition);

private:
    void Apply();

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int pageSize_ = 0;
    int position_ = 0;
};
