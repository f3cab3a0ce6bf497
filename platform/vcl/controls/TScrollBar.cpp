/*
 * Wraps the toolkit's scroll bar, holding `min_`, `max_`, `pageSize_` and `position_` itself and
 * pushing them to the widget through `Apply`. User actions on the widget come back through
 * `Scroll`, where `OnScroll` may change the proposed position before `SetPosition` clamps it and
 * fires `OnChange`. The `applying_` flag marks the time `Apply` writes to the widget, so that
 * actions reported then do not enter `Scroll`.
 */
#include "vcl/controls/TScrollBar.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"

#include <QScrollBar>

#include <algorithm>

namespace
{
QScrollBar* Bar(const TScrollBar& prmBar)
{
    return static_cast<QScrollBar*>(prmBar.Impl().Widget.data());
}

// Step and page actions and the jumps to either end have their own codes; any other action counts
// as tracking.
TScrollCode CodeFromAction(int prmAction)
{
    switch (prmAction)
    {
    case QAbstractSlider::SliderSingleStepAdd:
        return scLineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return scLineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return scPageDown;
    case QAbstractSlider::SliderPageStepSub:
        return scPageUp;
    case QAbstractSlider::SliderToMinimum:
        return scTop;
    case QAbstractSlider::SliderToMaximum:
        return scBottom;
    default:
        return scTrack;
    }
}
} // namespace

TScrollBar::TScrollBar(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new QScrollBar(Qt::Horizontal)))
{
    Impl().ClicksFromWidget = true;
    QScrollBar* bar = Bar(*this);
    // The toolkit has already moved the thumb when it reports the action; what OnScroll leaves
    // replaces that move before it applies.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                     [this, bar](int prmAction)
                     {
                         // `SliderNoAction` and any action reported while `Apply` writes the
                         // widget are not user moves.
                         if (prmAction == QAbstractSlider::SliderNoAction || applying_)
                         {
                             return;
                         }
                         const int proposed = bar->sliderPosition();
                         VclDispatch([&] { Scroll(CodeFromAction(prmAction), proposed); });
                         // The widget is put back to the position that came out of `OnScroll` and
                         // the clamp, which may differ from where the toolkit moved the thumb.
                         bar->setSliderPosition(position_);
                     });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [this] { VclDispatch([this] { Scroll(scPosition, position_); }); });
    SetBounds(0, 0, 121, 17);
    Apply();
}

void TScrollBar::SetKind(TScrollBarKind prmKind)
{
    if (prmKind == kind_)
    {
        return;
    }
    kind_ = prmKind;
    Bar(*this)->setOrientation(prmKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Width and height are swapped, so a 121×17 horizontal bar becomes a 17×121 vertical one.
    SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::SetMin(int prmMin)
{
    // Max is raised to the new minimum when needed, so min ≤ max holds.
    SetParams(position_, prmMin, std::max(prmMin, max_));
}

void TScrollBar::SetMax(int prmMax)
{
    // Min is lowered to the new maximum when needed.
    SetParams(position_, std::min(min_, prmMax), prmMax);
}

void TScrollBar::SetPageSize(int prmPageSize)
{
    pageSize_ = std::max(0, prmPageSize);
    // The position is clamped again against the new last position. `Apply` still runs, because
    // `SetPosition` returns early when the position is unchanged.
    SetPosition(position_);
    Apply();
}

void TScrollBar::SetParams(int prmPosition, int prmMin, int prmMax)
{
    min_ = prmMin;
    max_ = std::max(prmMin, prmMax);
    SetPosition(prmPosition);
    Apply();
}

int TScrollBar::LastPosition() const
{
    // With min 0, max 100 and page 10, the last position is 100 - 10 + 1 = 91. A page of 0 counts
    // as 1, which gives 100, and the result never drops below min.
    return std::max(min_, max_ - std::max(pageSize_, 1) + 1);
}

void TScrollBar::SetPosition(int prmPosition)
{
    const int position = std::clamp(prmPosition, min_, LastPosition());
    // An unchanged position neither writes to the widget nor fires `OnChange`.
    if (position == position_)
    {
        return;
    }
    position_ = position;
    Apply();
    if (OnChange)
    {
        OnChange(this);
    }
}

void TScrollBar::Scroll(TScrollCode prmScrollCode, int prmScrollPos)
{
    int position = prmScrollPos;
    if (OnScroll)
    {
        // The handler receives the position by reference; whatever it leaves there is what
        // applies.
        OnScroll(this, prmScrollCode, position);
    }
    SetPosition(position);
}

void TScrollBar::Apply()
{
    QScrollBar* bar = Bar(*this);
    applying_ = true;
    // The widget's range ends at the last thumb position, not at max. The page step is at least
    // `LargeChange`.
    bar->setRange(min_, LastPosition());
    bar->setPageStep(std::max(pageSize_, LargeChange));
    bar->setSingleStep(SmallChange);
    bar->setValue(position_);
    applying_ = false;
}
