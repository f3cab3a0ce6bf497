#pragma once
// A scroll bar. Max is the last position the page can cover, so the thumb's position runs from Min
// to Max - PageSize + 1. Every move by the user first reaches OnScroll with its scroll code and the
// new position, which the handler may change; the position it leaves is the one that applies.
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
    void SetParams(int prmPosition, int prmMin, int prmMax);
    // Kept between Min and the last position; fires OnChange when it changes.
    void SetPosition(int prmPosition);
    int SmallChange = 1;
    int LargeChange = 1;

    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

    // A move of the user: OnScroll sees the code and the proposed position, then the position
    // applies. The toolkit's actions come here too.
    void Scroll(TScrollCode prmScrollCode, int prmScrollPos);

private:
    int LastPosition() const;
    void Apply();

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int pageSize_ = 0;
    int position_ = 0;
    bool applying_ = false;
};
